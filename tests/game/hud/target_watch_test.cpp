// The HUD's walk over the targets from frame to frame (hud::visit_targets)
// against a plain search of the scene, while targets come, go, change tag,
// go inactive and lose or gain their hit points between the frames.
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "game/enemies/DamageManager.h"
#include "game/hud/TargetWatch.h"
#include "game/startup/GameProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Each round makes one change, steps the engine a frame, searches the scene from scratch and then
// lets hud::visit_targets walk it; the two lists of visits must match, order included. The entries
// the walk leaves are the input of the next round, so every round builds on those before it. The
// search has to come first, because both sides read the same last list and the walk replaces it.
struct Entry {
    ish::Ref<ish::SceneObject> target;
    ish::Ref<DamageManager> hit_points;
};

// Equality compares three addresses, so a match means the same object, the same component and the
// same answer on whether the target was in the last list.
struct Visit {
    ish::SceneObject* object;
    DamageManager* hit_points;
    ish::SceneObject* before;  // whose entry of the last list came with it
    bool operator==(const Visit&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails, so
// visits print as names instead of raw bytes.
void PrintTo(const Visit& v, std::ostream* os) {
    *os << v.object->name << " (" << (v.before != nullptr ? "seen before" : "new") << ")";
}

class TargetWatch : public ::testing::Test {
protected:
    void SetUp() override {
        ish::GameProcess::reset();
        data_ = std::make_unique<ish::testing::TempDir>("ish-target-watch");
        engine_ = std::make_unique<ish::Engine>(ish::EngineConfig{ISH_SOURCE_DIR "/assets", data_->path(), true, 3});
    }
    void TearDown() override {
        // The engine was given the path of data_, so it has to go while that directory object
        // still lives.
        engine_.reset();
        data_.reset();
    }
    ish::Engine& engine() { return *engine_; }

    ish::SceneObject& target(const std::string& name, const std::string& tag, bool hit_points = true) {
        ish::SceneObject& o = engine().create_object(name);
        o.set_tag(tag);
        if (hit_points) o.add_component<DamageManager>();
        return o;
    }

    // What a search from scratch finds: each tag's active objects, their
    // first DamageManager, and the entry of `last` for the same object.
    std::vector<Visit> searched(const std::vector<Entry>& last) {
        std::vector<Visit> out;
        // The tags form the outer loop, so results are grouped by tag in the order of kTargetTags;
        // comparing the vectors checks that order too.
        for (std::string_view tag : hud::kTargetTags) {
            for (ish::SceneObject* o : engine().find_all_with_tag(tag)) {
                auto* hp = o->get_component<DamageManager>();
                if (hp == nullptr) continue;
                ish::SceneObject* before = nullptr;
                for (const Entry& e : last) {
                    // The match is on the object alone. B drops out of the list while it has no
                    // hit points, so it counts as new when it gets fresh ones.
                    if (e.target.get() == o) before = o;
                }
                out.push_back({o, hp, before});
            }
        }
        return out;
    }

    // One frame of the watch: what it visits, and the list it leaves.
    std::vector<Visit> watched(std::vector<Entry>& last) {
        std::vector<Visit> out;
        std::vector<Entry> next;
        hud::visit_targets(engine(), last, [&](ish::SceneObject& o, DamageManager& hp, const Entry* before) {
            out.push_back({&o, &hp, before != nullptr ? before->target.get() : nullptr});
            next.push_back({ish::Ref<ish::SceneObject>(&o), ish::Ref<DamageManager>(&hp)});
        });
        // The walk reads last while it calls back, so the new entries are gathered apart and
        // swapped in once it is over.
        last.swap(next);
        return out;
    }

    std::unique_ptr<ish::testing::TempDir> data_;
    std::unique_ptr<ish::Engine> engine_;
};

TEST_F(TargetWatch, FindsWhatASearchOfTheSceneFindsAsTheTargetsChange) {
    ish::SceneObject& a = target("A", "Enemy");
    ish::SceneObject& b = target("B", "tank");
    target("C", "tank");
    ish::SceneObject& d = target("D", "tank2");
    target("Plain", "tank", false);  // tagged, without hit points
    target("Player", "Player");      // not a target
    engine().step(1.0 / 60.0);

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes add up. Starting from four targets, the counts after each run 4, 3, 4, 3, 4, 4,
    // 4, 3, 4 and 1.
    const std::vector<Change> changes = {
        {"nothing changes", [] {}},
        {"a target in the middle goes", [&] { engine().destroy(*engine().find("C")); }},
        {"a target joins a tag visited earlier", [&] { target("E", "Enemy"); }},
        {"a target loses its hit points", [&] { engine().destroy(*b.get_component<DamageManager>()); }},
        {"and gets new ones", [&] { b.add_component<DamageManager>(); }},
        {"a second set of hit points comes after the first", [&] { a.add_component<DamageManager>(); }},
        {"a target changes tag", [&] { d.set_tag("Enemy"); }},
        {"a target goes inactive", [&] { a.set_active(false); }},
        {"and comes back", [&] { a.set_active(true); }},
        {"every target goes but one", [&] {
             for (std::string_view tag : hud::kTargetTags) {
                 for (ish::SceneObject* o : engine().find_all_with_tag(tag)) {
                     if (o != &d) engine().destroy(*o);
                 }
             }
         }},
    };
    std::vector<Entry> last;
    EXPECT_EQ(watched(last).size(), 4u);
    for (const Change& c : changes) {
        c.make();
        engine().step(1.0 / 60.0);
        const std::vector<Visit> expected = searched(last);
        EXPECT_EQ(watched(last), expected) << c.what;
    }
    // An ASSERT, since front() on an empty list would be undefined.
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last.front().target.get(), &d);
}

}  // namespace
