/*
 * Starts a mission without a button press: start enables the follow camera and goes straight into
 * stopstartanim, which swaps the intro for play. That step relies on one active "MainCamera"
 * object carrying the FollowCamera, TimeController and GameDialogs.
 */
#include "game/mission/Start_game.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "game/mission/GameDialogs.h"
#include "game/mission/SceneAccess.h"
#include "game/mission/TimeController.h"
#include "kits/camera/FollowCamera.h"

ISH_REGISTER_TYPE(Start_game) {
    t.field("dialogmission", &Start_game::dialogmission);
    t.field("animationstopbt", &Start_game::animationstopbt);
    t.field("maincam", &Start_game::maincam);
    t.field("statementtxt", &Start_game::statementtxt);
    t.op("stopstartanim", &Start_game::stopstartanim);
}

std::optional<std::string_view> Start_game::mission_text(int build_index) {
    // Indices 2 to 4 share one text; any other unlisted index gives nullopt, and statementtxt is
    // then not even required.
    switch (build_index) {
        case 2:
        case 3:
        case 4: return "Go Fight with Gangster";
        case 5: return "Plant the bomb on the Army Jeep";
        case 6: return "Plant the bomb on the Bridge";
        default: return std::nullopt;
    }
}

void Start_game::start() {
    mission::on_tagged<ish::FollowCamera>("MainCamera").set_enabled(true);
    stopstartanim();
}

void Start_game::stopstartanim() {
    stop_all_routines();
    if (auto text = mission_text(ish::Engine::current().scenes().current_index())) {
        mission::set_text(statementtxt, "statementtxt", std::string(*text));
    }
    mission::set_shown(animationstopbt, "animationstopbt", false);
    mission::set_shown(dialogmission, "dialogmission", false);
    // The first enabling runs the timer's start, which loads the level's limit and clears its
    // flags.
    mission::on_tagged<TimeController>("MainCamera").set_enabled(true);
    auto& camera = mission::on_tagged<ish::FollowCamera>("MainCamera");
    // Repeated from start because the skip button can call this operation directly.
    camera.set_enabled(true);
    camera.use_player_camera_anchor();
    camera.CameraSwitch(ish::Ref<ish::SceneObject>(&maincam.require("maincam")), 44.0f, 10.0f);
    mission::on_tagged<GameDialogs>("MainCamera").ShowUI();
    // Comes last, once the camera and controls are ready; an unset maincam throws earlier and
    // leaves this object active.
    object().set_active(false);
}
