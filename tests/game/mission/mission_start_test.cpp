// Handing a level over to the player: the mission dialog's start button in
// the gameplay scene, and the intro skip of test scenes.
#include "tests/support/CityFixture.h"

#include "engine/core/SceneLoader.h"
#include "game/mission/Start_game.h"
#include "kits/camera/FollowCamera.h"

using namespace ish::testing;

namespace {

// These tests check the moment play begins, along two routes. With the city fixture, a scene is
// loaded, the briefing runs out and the start button is clicked, and the camera, timer, dialog and
// controls are compared before and after. Without the fixture, the mission text lookup is asked
// directly by level index, and a small scene built from JSON goes through the same hand-over with
// no click at all. That last test owns its engine, so it resets the process state and sets the
// level index itself before it builds the scene.
class MissionStart : public CityTest {};

TEST_F(MissionStart, TheStartButtonHandsTheLevelOver) {
    load(0);
    past_briefing();
    auto& camera = *object("Main Camera").get_component<ish::FollowCamera>();
    EXPECT_EQ(camera.target.get(), &object("PlayerCameraAnchor"));
    for (const char* hidden : {"PauseButton", "GameControls", "TimerBackground"}) EXPECT_FALSE(active(hidden)) << hidden;
    // Clicks already recorded on the way here are counted first, so the check below asks for
    // exactly one new event and back() is that event.
    const auto heard = ish::Audio::current().recording()->events_for("click").size();
    click("StartButton");
    const auto clicks = ish::Audio::current().recording()->events_for("click");
    ASSERT_EQ(clicks.size(), heard + 1);
    EXPECT_EQ(clicks.back().source, "Controls");
    EXPECT_FALSE(active("MissionDialog"));
    EXPECT_TRUE(timer().enabled());
    EXPECT_TRUE(camera.enabled());
    EXPECT_EQ(camera.target.get(), &object("CameraTarget"));
    EXPECT_EQ(camera.distance, 20.0f);
    EXPECT_EQ(camera.height, 10.0f);
    for (const char* shown : {"PauseButton", "GameControls", "TimerBackground"}) EXPECT_TRUE(active(shown)) << shown;
    // The flag is raised by the click itself and lasts until the next frame, which is why it is
    // read once before frame() and once after it.
    EXPECT_TRUE(startmission::again);
    frame();
    EXPECT_FALSE(startmission::again);
    // The camera settles behind the robot.
    run(5.0);
    const glm::vec3 robot = object("CameraTarget").transform().position();
    const glm::vec3 cam = object("Main Camera").transform().position();
    EXPECT_NEAR(cam.y - robot.y, 10.0f, 0.5f);
    // The distance is measured on the ground plane only, leaving out y, because distance and
    // height are separate settings of the camera.
    EXPECT_NEAR(glm::length(glm::vec2(cam.x - robot.x, cam.z - robot.z)), 20.0f, 0.01f);
}

TEST(StartGame, MissionTextsByBuildIndex) {
    const std::pair<int, const char*> cases[] = {{2, "Go Fight with Gangster"}, {3, "Go Fight with Gangster"},
                                                 {4, "Go Fight with Gangster"}, {5, "Plant the bomb on the Army Jeep"},
                                                 {6, "Plant the bomb on the Bridge"}};
    for (const auto& [index, text] : cases) EXPECT_EQ(Start_game::mission_text(index), text) << index;
    // These indices lie on both sides of the range 2 to 6, and the lookup must answer them with an
    // empty optional rather than an empty text.
    for (int index : {-1, 0, 1, 7, 8, 9, 10}) EXPECT_FALSE(Start_game::mission_text(index).has_value()) << index;
}

// A test scene with an intro instead of a start button.
constexpr const char* kIntroScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [
     {"type": "FollowCamera", "enabled": false, "player_camera_anchor": "Anchor"},
     {"type": "GameDialogs", "btn_Paused": "Pause", "timebg": "TimerBox", "GameControls": "Controls UI"},
     {"type": "TimeController", "enabled": false, "timeTM": "Timer"},
     {"type": "AudioSource"}]},
  {"name": "Anchor"},
  {"name": "Behind"},
  {"name": "Intro", "components": [
     {"type": "Start_game", "dialogmission": "Dialog", "animationstopbt": "Skip", "maincam": "Behind",
      "statementtxt": "Statement"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
     {"name": "Dialog"}, {"name": "Skip"},
     {"name": "Statement", "components": [{"type": "Text", "text": "as authored"}]},
     {"name": "Pause", "active": false}, {"name": "Controls UI", "active": false},
     {"name": "TimerBox", "active": false, "children": [{"name": "Timer", "components": [{"type": "Text"}]}]}]}
]})";

TEST(StartGame, TheIntroSkipRunsAtOnceInTheFirstFrame) {
    ish::GameProcess::reset();
    GlobalScripts::CurrLevelIndex = 2;
    ish::Engine engine;
    auto built = ish::build_scene(nlohmann::json::parse(kIntroScene), "intro test scene", engine);
    engine.attach_trees(std::move(built->roots));
    engine.step(kFrame);
    ish::SceneObject& cam = *engine.find("Main Camera");
    auto* timer = cam.get_component<TimeController>();
    auto* camera = cam.get_component<ish::FollowCamera>();
    EXPECT_TRUE(timer->enabled());
    // Index 2 has a limit of 360 seconds. The text is written from the time before this frame is
    // taken off; otherwise 359.98 would already read "05:59".
    EXPECT_EQ(engine.find_any("Timer")->get_component<ish::Text>()->text, "06:00");
    EXPECT_TRUE(camera->enabled());
    EXPECT_EQ(camera->target.get(), engine.find("Behind"));
    // The intro route sets its own distance of 44, where the start button sets 20; the height of
    // 10 is the same for both.
    EXPECT_EQ(camera->distance, 44.0f);
    EXPECT_EQ(camera->height, 10.0f);
    EXPECT_FALSE(engine.find_any("Dialog")->active_self());
    EXPECT_FALSE(engine.find_any("Skip")->active_self());
    EXPECT_TRUE(engine.find_any("Pause")->active_self());
    EXPECT_TRUE(engine.find_any("Controls UI")->active_self());
    EXPECT_FALSE(engine.find_any("Intro")->active_self());
    // Outside the build order the scene has no index with a text: unchanged.
    EXPECT_EQ(engine.find_any("Statement")->get_component<ish::Text>()->text, "as authored");
}

}  // namespace
