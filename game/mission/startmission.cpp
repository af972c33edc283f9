/*
 * Runs the hand-over in two steps: StartMission closes the dialog and sets up timer, camera and
 * controls in one call, while mission_routine waits and only then clears the shared flag.
 */
#include "game/mission/startmission.h"

#include "engine/audio/AudioClipField.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/mission/GameDialogs.h"
#include "game/mission/SceneAccess.h"
#include "game/mission/TimeController.h"
#include "kits/camera/FollowCamera.h"

bool startmission::again = true;

ISH_REGISTER_TYPE(startmission) {
    t.field("maincam", &startmission::maincam);
    t.field("missionDialoge", &startmission::missionDialoge);
    t.field("btnsound", &startmission::btnsound);
    t.op("StartMission", &startmission::StartMission);
}

void startmission::StartMission() {
    require_component<ish::AudioSource>().play_one_shot(btnsound);
    mission::set_shown(missionDialoge, "missionDialoge", false);
    start_routine(mission_routine());
    mission::on_tagged<TimeController>("MainCamera").set_enabled(true);
    auto& camera = mission::on_tagged<ish::FollowCamera>("MainCamera");
    camera.set_enabled(true);
    camera.use_player_camera_anchor();
    // Follows the anchor at distance 20 and height 10; an empty maincam stops the call here,
    // before ShowUI.
    camera.CameraSwitch(ish::Ref<ish::SceneObject>(&maincam.require("maincam")), 20.0f, 10.0f);
    mission::on_tagged<GameDialogs>("MainCamera").ShowUI();
}

ish::Routine startmission::mission_routine() {
    co_await ish::wait_seconds(0.0);
    mission::on_tagged<TimeController>("MainCamera").set_enabled(true);
    // Comes after the wait, so the flag still reads true during the frame of the button press.
    again = false;
}
