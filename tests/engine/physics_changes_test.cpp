// The physics world looks only at what changed since its last sync: a query
// right after a change (no step between) must see it, whatever the change
// (the object or a parent moved, scaled or re-parented, a field set) and
// whatever carries the collider (alone, a merged group, a kinematic body).
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using namespace ish;

namespace {

// Moves its object and destroys it after the frame's last query: the world
// has not looked at the move when the object goes.
class MoveThenGo : public Component {
public:
    void late_update() override {
        transform().set_position({0, -2, 0});
        Engine::current().destroy(object());
    }
};

ISH_REGISTER_TYPE(MoveThenGo) {}

enum class Carrier { Alone, Merged, Kinematic };

const char* carrier_name(Carrier c) {
    switch (c) {
        case Carrier::Alone: return "alone";
        case Carrier::Merged: return "in a merged group";
        case Carrier::Kinematic: return "on a kinematic body";
    }
    return "?";
}

// A 2 × 2 × 2 box "Target" (top at y = 1) below a holder at the origin, and a
// ray straight down onto it from y = 10.
struct Scene {
    explicit Scene(Carrier carrier) : holder(engine.create_object("Holder")), target(engine.create_object("Target", &holder)) {
        if (carrier == Carrier::Merged) holder.add_component<MergedCollider>();
        if (carrier == Carrier::Kinematic) holder.add_component<RigidBody>().is_kinematic = true;
        box = &target.add_component<BoxCollider>();
        box->set_size(glm::vec3(2.0f));
        // A far box of the same owner keeps a group or body alive with more than one part.
        SceneObject& other = engine.create_object("Other", &holder);
        other.transform().set_local_position({40, 0, 0});
        other.add_component<BoxCollider>();
        engine.step(0.02);
    }
    // How far down from y = 10 above (x, z) the ray meets the target; nullopt if it meets nothing of it.
    std::optional<float> drop(float x = 0.0f, float z = 0.0f, bool triggers = true) {
        const auto hit = PhysicsWorld::current().raycast({x, 10, z}, {0, -1, 0}, 100.0f, kAllLayers, triggers);
        if (!hit || hit->collider.get() != box) return std::nullopt;
        return hit->distance;
    }

    Engine engine;
    SceneObject& holder;
    SceneObject& target;
    BoxCollider* box = nullptr;
};

TEST(PhysicsChangesTest, AQueryRightAfterAChangeSeesIt) {
    struct Case {
        std::string name;
        std::function<void(Scene&)> change;
        float x = 0.0f;                    // where the ray looks after the change
        std::optional<float> expected;     // distance down to the target's top
        bool triggers = true;
    };
    const Case cases[] = {
        {"the object moves away", [](Scene& s) { s.target.transform().set_position({-10, 0, 0}); }, 0.0f, std::nullopt},
        // Out of the bounds its group or body had: those must grow.
        {"the object moves under another ray", [](Scene& s) { s.target.transform().set_position({-10, 0, 0}); }, -10.0f,
         9.0f},
        {"the parent moves down", [](Scene& s) { s.holder.transform().set_position({0, -3, 0}); }, 0.0f, 12.0f},
        {"the parent is scaled taller", [](Scene& s) { s.holder.transform().set_local_scale({1, 2, 1}); }, 0.0f, 8.0f},
        {"the object is turned on its side",
         [](Scene& s) {
             s.box->set_size({2, 6, 2});
             s.engine.step(0.02);
             (void)s.drop();
             s.target.transform().set_local_euler_angles({0, 0, 90});
         },
         0.0f, 9.0f},
        {"the object goes below another parent",
         [](Scene& s) {
             SceneObject& low = s.engine.create_object("Low");
             low.transform().set_position({0, -4, 0});
             s.target.transform().set_parent(&low.transform(), false);
         },
         0.0f, 13.0f},
        {"its size is set", [](Scene& s) { s.box->set_size({2, 4, 2}); }, 0.0f, 8.0f},
        {"its centre is set", [](Scene& s) { s.box->set_center({0, 1, 0}); }, 0.0f, 8.0f},
        {"it becomes a trigger", [](Scene& s) { s.box->set_trigger(true); }, 0.0f, std::nullopt, false},
        {"it becomes a trigger and triggers are asked for", [](Scene& s) { s.box->set_trigger(true); }, 0.0f, 9.0f},
        {"it is moved and set in one go",
         [](Scene& s) {
             s.target.transform().set_position({0, -1, 0});
             s.box->set_size({2, 4, 2});
         },
         0.0f, 9.0f},
    };
    for (Carrier carrier : {Carrier::Alone, Carrier::Merged, Carrier::Kinematic}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + std::string(", ") + carrier_name(carrier));
            Scene s(carrier);
            ASSERT_EQ(s.drop(), std::optional<float>(9.0f));  // the world is synced before the change
            c.change(s);
            const std::optional<float> got = s.drop(c.x, 0.0f, c.triggers);
            ASSERT_EQ(got.has_value(), c.expected.has_value());
            if (got) {
                EXPECT_NEAR(*got, *c.expected, 1e-3f);
            }
            // And once more after a frame, as the next query of the game would.
            s.engine.step(0.02);
            const std::optional<float> later = s.drop(c.x, 0.0f, c.triggers);
            ASSERT_EQ(later.has_value(), c.expected.has_value());
            if (later) {
                EXPECT_NEAR(*later, *c.expected, 1e-3f);
            }
        }
    }
}

TEST(PhysicsChangesTest, ChangesBetweenQueriesOfOneRunAreEachSeen) {
    // The pattern of a frame: query, something moves, query again.
    Scene s(Carrier::Alone);
    for (int i = 0; i < 5; ++i) {
        s.holder.transform().set_position({0, -static_cast<float>(i), 0});
        ASSERT_EQ(s.drop().has_value(), true);
        EXPECT_NEAR(*s.drop(), 9.0f + static_cast<float>(i), 1e-3f) << "after move " << i;
    }
}

TEST(PhysicsChangesTest, AnObjectMovedAndDestroyedBeforeTheNextQueryIsGone) {
    // Its transform was waiting to be looked at when it went.
    Scene s(Carrier::Alone);
    ASSERT_TRUE(s.drop().has_value());
    s.target.add_component<MoveThenGo>();
    s.engine.step(0.02);
    ASSERT_EQ(s.engine.find("Target"), nullptr);
    EXPECT_FALSE(PhysicsWorld::current().raycast({0, 10, 0}, {0, -1, 0}, 100.0f).has_value());
    // A moved parent whose watched child is gone: nothing left to read.
    s.holder.transform().set_position({0, 1, 0});
    s.engine.step(0.02);
    const auto hit = PhysicsWorld::current().raycast({40, 10, 0}, {0, -1, 0}, 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 8.5f, 1e-3f);  // the far box, 1 × 1 × 1, raised with its parent
}

}  // namespace
