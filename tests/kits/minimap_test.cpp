// The minimap: where the world lies on the radar (ahead is up, turning with
// the player), the dots of active targets within range, and the player it
// follows.
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "kits/minimap/MinimapController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ish;

namespace {

constexpr double kFrame = 1.0 / 60.0;

constexpr const char* kScene = R"({"objects": [
  {"name": "Hero", "position": [100, 0, 100]},
  {"name": "Other", "position": [0, 0, 0]},
  {"name": "Tank A", "tag": "tank", "position": [100, 0, 150]},
  {"name": "Tank B", "tag": "tank", "position": [100, 0, 400]},
  {"name": "Soldier", "tag": "Enemy", "position": [60, 5, 100]},
  {"name": "Civilian", "tag": "TrafficCar", "position": [101, 0, 101]},
  {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
    {"name": "Radar", "components": [
       {"type": "RectTransform", "anchor_min": [1, 0], "anchor_max": [1, 0], "pivot": [1, 0], "size": [200, 200]},
       {"type": "Image"},
       {"type": "MinimapController", "player": "Hero", "range": 100}]}]}
]})";

class MinimapTest : public ::testing::Test {
protected:
    MinimapTest() {
        auto built = build_scene(nlohmann::json::parse(kScene), "minimap.json", engine);
        engine.attach_trees(std::move(built->roots));
        engine.step(kFrame);
    }
    SceneObject& object(const std::string& name) { return *engine.find_any(name); }
    MinimapController& map() { return *object("Radar").get_component<MinimapController>(); }
    // Positions of the dots shown, canvas units from the radar's centre.
    std::vector<glm::vec2> dots() {
        std::vector<glm::vec2> out;
        for (Transform* c : object("Radar").transform().children()) {
            if (c->object().name == "MinimapDot" && c->object().active_self()) {
                out.push_back(c->object().get_component<RectTransform>()->position);
            }
        }
        return out;
    }
    Engine engine;
};

TEST_F(MinimapTest, AheadIsUpAndTheMapTurnsWithThePlayer) {
    struct Case {
        float heading;       // the player's yaw
        glm::vec3 offset;    // of the point from the player
        bool shown;
        glm::vec2 at;        // canvas units from the centre (y down)
    };
    const std::vector<Case> cases = {
        {0, {0, 0, 50}, true, {0, -50}},      // ahead: half-way up (100 units of range on 100 canvas units)
        {0, {50, 0, 0}, true, {50, 0}},       // to the right
        {0, {0, 30, -100}, true, {0, 100}},   // behind at the edge; height does not count
        {90, {50, 0, 0}, true, {0, -50}},     // facing +X, +X is ahead
        {90, {0, 0, 50}, true, {-50, 0}},     // and +Z lies to the left
        {0, {80, 0, 80}, false, {}},          // beyond the range
    };
    for (const Case& c : cases) {
        object("Hero").transform().set_euler_angles({0, c.heading, 0});
        glm::vec2 at;
        const bool shown = map().radar_point(object("Hero").transform().position() + c.offset, at);
        EXPECT_EQ(shown, c.shown) << c.heading << " " << c.offset.x << "," << c.offset.z;
        if (c.shown) {
            EXPECT_NEAR(at.x, c.at.x, 1e-3f);
            EXPECT_NEAR(at.y, c.at.y, 1e-3f);
        }
    }
}

TEST_F(MinimapTest, ActiveTargetsInRangeShowAsDots) {
    engine.step(kFrame);
    // Tank A ahead at 50, the soldier 40 to the left; Tank B is out of range and the civilian never counts.
    auto shown = dots();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(map().dots_shown(), 2);

    object("Tank A").set_active(false);
    engine.step(kFrame);
    shown = dots();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].x, -40.0f, 1e-3f) << "the soldier, on the left";
    EXPECT_NEAR(shown[0].y, 0.0f, 1e-3f);

    // Handing over a new player re-centres the radar on it.
    map().set_player(Ref<SceneObject>(&object("Other")));
    engine.step(kFrame);
    EXPECT_EQ(dots().size(), 0u) << "nothing near the other object";
    EXPECT_TRUE(engine.find_any("MinimapPlayer")->active_self());

    map().set_player(nullptr);
    engine.step(kFrame);
    EXPECT_FALSE(engine.find_any("MinimapPlayer")->active_self()) << "no player, no arrow";
}

}  // namespace
