// The form half of RoboTransformControler (the class is described in
// RoboTransformControler.h, its level half is in
// RoboTransformControlerLevel.cpp) and the type's registration: which form
// the player drives, the timed transformations between forms, flight and the
// fire buttons.
//
// Forms are scene objects recognised by name, one per slot of `players`:
//   0 "robot"; 1 the ground form "car", "truck" or "leopard"; 2 "bike";
//   3 "helicopter"; 4 "plane".
// Exactly one is the current form; the others are hidden (inactive).
//
// Transformations. A form button asks for a form by name
// (start_transformationto_Obj). From the robot the robot-to-form sequence
// runs: the robot hides at once, the animation model `Animrobot` plays in
// its place, the effects show 5 units above after 1 s, and the new form
// shows about 2.5 s after the request. From any other form the form-to-form
// sequence runs: the old form stays visible and frozen while the effects
// play 1 unit above it, and the new form replaces it about 3.5 s after the
// request. Either way the new form takes the old one's position and heading
// (air forms appear 24 or 34 units higher, the robot 2 higher), its controls
// and camera are set up, and the minimap follows it. The transformation
// sound falls at 2, 5 and 6 s after a request from the robot and at 2 s
// after one from another form. No busy flag is kept: the in-level controls
// (the form buttons among them) are hidden while a sequence runs. All waits
// are in game time, so a paused game holds a sequence.
//
// Flight. Take-off (onflymode(true)) switches gravity off for the current
// form, climbs it automatically for 2 s through its fly mover's climb flag
// while its cruise flag moves it forward, then gives its altitude to the
// joystick's vertical axis. Every frame in flight the form is tilted by the
// stick: up to 30 degrees nose up and 45 degrees of bank. Landing
// (onflymode(false)) restores gravity, the form's ground controls and camera.
// Every transformation lands first.
//
// Fire. The rocket button (onfire) fires the rocket launcher (Rocketbombing)
// on the current form's direct child "rocketnozzle", plays the robot's
// "fireplay" trigger when the current form is the robot, and schedules the
// completion check (updatecarhittext) in 6 s of game time; every press
// schedules its own. The weapon launchers' after-shot hook
// (onfirewithweaponsystem) only schedules the completion check in 6 s.
//
// Decisions where the game's design leaves things open, written down here:
//   - Landing a ground vehicle form switches its vehicle controller back on
//     (take-off switched it off), so the form drives again after landing.
//   - Landing levels the form (pitch and roll back to 0, heading kept): the
//     flight tilt would otherwise leave it standing askew on the ground.
//   - A request for a name that is not a form is refused with a log line; it
//     would otherwise hide the current form and show none.
#include "game/player/RoboTransformControler.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClipField.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/physics/RigidBody.h"
#include "game/mission/GameDialogs.h"
#include "game/mission/GlobalScripts.h"
#include "game/mission/SceneAccess.h"
#include "game/player/BikeflyContrloler.h"
#include "game/player/Carflycontroler.h"
#include "game/player/Helicoptercontroler.h"
#include "game/player/PlaneControler.h"
#include "game/player/Rocketbombing.h"
#include "game/player/Roboflycontroler.h"
#include "game/player/Tranformationplayer.h"
#include "kits/camera/FollowCamera.h"
#include "kits/minimap/MinimapController.h"
#include "kits/vehicles/BikeCamera.h"
#include "kits/vehicles/BikeController.h"
#include "kits/vehicles/VehicleController.h"

#include <array>
#include <string_view>

ISH_REGISTER_TYPE(RoboTransformControler) {
    t.field("missionStatement", &RoboTransformControler::missionStatement);
    t.field("players", &RoboTransformControler::players);
    t.field("flyuibtns", &RoboTransformControler::flyuibtns);
    t.field("p_joystick", &RoboTransformControler::p_joystick);
    t.field("Levels", &RoboTransformControler::Levels);
    t.field("Playerpos", &RoboTransformControler::Playerpos);
    t.field("targets", &RoboTransformControler::targets);
    t.field("statement", &RoboTransformControler::statement);
    t.field("completed", &RoboTransformControler::completed);
    t.field("TotalCarstext", &RoboTransformControler::TotalCarstext);
    t.field("leveltext", &RoboTransformControler::leveltext);
    t.field("totalstatementtext", &RoboTransformControler::totalstatementtext);
    t.field("groupFirstLevel", &RoboTransformControler::groupFirstLevel);
    t.field("groupTargetCounts", &RoboTransformControler::groupTargetCounts);
    t.field("groupLevels", &RoboTransformControler::groupLevels);
    t.field("groupPlayerpos", &RoboTransformControler::groupPlayerpos);
    t.field("playercanvas", &RoboTransformControler::playercanvas);
    t.field("lockText", &RoboTransformControler::lockText);
    t.field("Snakebtn", &RoboTransformControler::Snakebtn);
    t.field("Carbtn", &RoboTransformControler::Carbtn);
    t.field("Animrobot", &RoboTransformControler::Animrobot);
    t.field("Mapplayer", &RoboTransformControler::Mapplayer);
    t.field("UnlockHeliplane_text", &RoboTransformControler::UnlockHeliplane_text);
    t.field("playercams", &RoboTransformControler::playercams);
    t.field("transformeffects", &RoboTransformControler::transformeffects);
    t.field("camCobra", &RoboTransformControler::camCobra);
    t.field("audio", &RoboTransformControler::audio);
    t.field("transformsound", &RoboTransformControler::transformsound);
    t.op("levelselection", &RoboTransformControler::levelselection);
    t.op("settext", &RoboTransformControler::settext);
    t.op("updatecarhittext", &RoboTransformControler::updatecarhittext);
    t.op("MissionStatement", &RoboTransformControler::MissionStatement);
    t.op("Show1", &RoboTransformControler::Show1);
    t.op("Show2", &RoboTransformControler::Show2);
    t.op("offplayerrcccanvas", &RoboTransformControler::offplayerrcccanvas);
    t.op("locktext", &RoboTransformControler::locktext);
    t.op("ShowText1", &RoboTransformControler::ShowText1);
    t.op("TextSnake", &RoboTransformControler::TextSnake);
    t.op("start_transformationto_Obj", &RoboTransformControler::start_transformationto_Obj);
    t.op("transform_robotoobj", &RoboTransformControler::transform_robotoobj);
    t.op("transform_objto_obj", &RoboTransformControler::transform_objto_obj);
    t.op("starttransformation", &RoboTransformControler::starttransformation);
    t.op("starttransformation2", &RoboTransformControler::starttransformation2);
    t.op("playtransformsound", &RoboTransformControler::playtransformsound);
    t.op("off_heliplanetext", &RoboTransformControler::off_heliplanetext);
    t.op("onflymode", &RoboTransformControler::onflymode);
    t.op("off_playeruptranslate", &RoboTransformControler::off_playeruptranslate);
    t.op("off_playertranslate", &RoboTransformControler::off_playertranslate);
    t.op("off_alltranslate", &RoboTransformControler::off_alltranslate);
    t.op("onfire", &RoboTransformControler::onfire);
    t.op("onfirewithweaponsystem", &RoboTransformControler::onfirewithweaponsystem);
}

namespace {

using ish::Ref;
using ish::SceneObject;

enum class Form { Robot, Ground, Bike, Helicopter, Plane, None };

Form form_of(std::string_view name) {
    if (name == "robot") return Form::Robot;
    if (name == "car" || name == "truck" || name == "leopard") return Form::Ground;
    if (name == "bike") return Form::Bike;
    if (name == "helicopter") return Form::Helicopter;
    if (name == "plane") return Form::Plane;
    return Form::None;
}

// The slot of `players` a form takes.
int slot_of(Form f) {
    switch (f) {
        case Form::Robot: return 0;
        case Form::Ground: return 1;
        case Form::Bike: return 2;
        case Form::Helicopter: return 3;
        case Form::Plane: return 4;
        case Form::None: break;
    }
    return -1;
}

// Camera distances and heights of the form table (world units).
constexpr float kCloseDistance = 13.0f, kCloseHeight = 4.0f;  // while a transformation plays
constexpr float kGroundDistance = 15.8f;
constexpr float kGroundHeightFromRobot = 7.58f, kGroundHeight = 7.56f;
constexpr float kBikeDistance = 9.0f, kBikeHeight = 4.0f;
constexpr float kHeliDistanceFromRobot = 44.0f, kHeliHeightFromRobot = 10.0f;
constexpr float kHeliDistance = 45.34f, kHeliHeight = 10.34f;
constexpr float kPlaneDistance = 15.0f, kPlaneHeight = 5.0f;
constexpr float kRobotDistance = 44.0f, kRobotHeight = 10.0f;
// In flight.
constexpr float kBikeFlyDistance = 27.0f, kBikeFlyHeight = 8.0f;
constexpr float kGroundFlyDistance = 27.0f, kGroundFlyHeight = 6.0f;

// Lifts above the saved position (world units).
constexpr float kEffectLiftFromRobot = 5.0f, kEffectLift = 1.0f;
constexpr float kHeliLift = 24.0f, kPlaneLift = 34.0f, kRobotLift = 2.0f;

// Joystick vertical-axis speeds set by the form-to-form sequence.
constexpr float kHeliStickSpeed = 30.0f, kPlaneStickSpeed = 50.0f, kRobotStickSpeed = 10.0f;

// Flight tilt at full deflection, degrees.
constexpr float kPitchPerStick = -30.0f, kRollPerStick = -45.0f;

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// From a shot to its completion check, seconds of game time.
constexpr double kCheckDelay = 6.0;

GameDialogs& dialogs() { return mission::on_tagged<GameDialogs>("MainCamera"); }

ish::FollowCamera& follow_camera() { return mission::on_tagged<ish::FollowCamera>("MainCamera"); }

void camera_to(SceneObject& target, float distance, float height) {
    follow_camera().CameraSwitch(Ref<SceneObject>(&target), distance, height);
}

// Kinematic or not, for a form that has a rigid body; nothing for one without.
void set_kinematic(SceneObject& form, bool on) {
    if (auto* body = form.get_component<ish::RigidBody>()) body->set_kinematic(on);
}

// The flags of a form's fly mover: `cruise` moves it forward, `climb` lifts
// it. One entry per slot of `players`.
struct FlyFlags {
    bool* cruise;
    bool* climb;
};
constexpr std::array<FlyFlags, 5> kFlyFlags{{
    {&Roboflycontroler::car_trans_check, &Roboflycontroler::car_trans_up_check},
    {&Carflycontroler::car_trans_check, &Carflycontroler::car_trans_up_check},
    {&BikeflyContrloler::bike_trans_check, &BikeflyContrloler::bike_trans_up_check},
    {&Helicoptercontroler::heli_trans_check, &Helicoptercontroler::heli_trans_up_check},
    {&PlaneControler::plane_trans_check, &PlaneControler::plane_trans_up_check},
}};

void clear_climb(Form f) {
    if (f != Form::None) *kFlyFlags[static_cast<std::size_t>(slot_of(f))].climb = false;
}

void clear_cruise(Form f) {
    if (f != Form::None) *kFlyFlags[static_cast<std::size_t>(slot_of(f))].cruise = false;
}

ish::VirtualJoystick& stick_of(const Ref<SceneObject>& p_joystick) {
    return p_joystick.require("p_joystick").require_component<ish::VirtualJoystick>("p_joystick");
}

}  // namespace

// ---- Requests ---------------------------------------------------------------------

void RoboTransformControler::start_transformationto_Obj(std::string setobj) {
    const int level = GlobalScripts::CurrLevelIndex;
    if ((setobj == "plane" || setobj == "helicopter") && level >= 0 && level <= 4) {
        mission::set_shown(UnlockHeliplane_text, "UnlockHeliplane_text", true);
        invoke("off_heliplanetext", 2.0);
        return;
    }
    if (form_of(setobj) == Form::None) {
        ish::log("no form is called \"" + setobj + "\": transformation refused");
        return;
    }
    SceneObject& current = current_obj.require("current_obj");
    if (current.name == "robot" && setobj != "robot") {
        onflymode(false);
        ish::log("next" + setobj + "curr" + current.name);
        invoke("playtransformsound", 2.0);
        invoke("playtransformsound", 5.0);
        invoke("playtransformsound", 6.0);
        transform_robotoobj(setobj);
    } else if (form_of(current.name) != Form::None && form_of(current.name) != Form::Robot && setobj != current.name) {
        onflymode(false);
        ish::log("next" + setobj + "curr" + current.name);
        invoke("playtransformsound", 2.0);
        transform_objto_obj(setobj);
    }
}

void RoboTransformControler::playtransformsound() { audio.require("audio").play_one_shot(transformsound); }

void RoboTransformControler::off_heliplanetext() {
    mission::set_shown(UnlockHeliplane_text, "UnlockHeliplane_text", false);
}

// ---- Robot to form ------------------------------------------------------------------

void RoboTransformControler::transform_robotoobj(std::string setobj) {
    dialogs().ClearUI();
    SceneObject& robot = current_obj.require("current_obj");
    resetpositon = robot.transform().position();
    resetrotation = robot.transform().euler_angles();

    mission::set_shown(p_joystick, "p_joystick", false);
    robot.set_active(false);
    SceneObject& model = Animrobot.require("Animrobot");
    model.set_active(true);
    model.transform().set_position(resetpositon);

    const Form form = form_of(setobj);
    if (form == Form::Ground) ish::log("hello");
    if (form == Form::Bike) mission::element(playercanvas, 1, "playercanvas").set_active(true);
    SceneObject& next = mission::element(players, slot_of(form), "players");
    current_obj = Ref<SceneObject>(&next);
    next.transform().set_position(resetpositon);
    next.set_active(false);
    next.transform().set_euler_angles(resetrotation);

    camera_to(mission::element(playercams, 1, "playercams"), kCloseDistance, kCloseHeight);
    start_routine("starttransformation", setobj);
}

ish::Routine RoboTransformControler::starttransformation(std::string setobj) {
    co_await ish::next_frame();
    Animrobot.require("Animrobot").require_component<Tranformationplayer>("Animrobot").play_transformation();
    co_await ish::wait_seconds(1.0);

    for (std::size_t i = 0; i < transformeffects.size(); ++i) {
        SceneObject& effect = mission::element(transformeffects, static_cast<long long>(i), "transformeffects");
        effect.transform().set_position(resetpositon + kUp * kEffectLiftFromRobot);
        effect.set_active(true);
    }
    co_await ish::wait_seconds(1.5);

    Animrobot.require("Animrobot").require_component<Tranformationplayer>("Animrobot").off_transformation();
    Animrobot.require("Animrobot").set_active(false);
    for (std::size_t i = 0; i < transformeffects.size(); ++i) {
        mission::element(transformeffects, static_cast<long long>(i), "transformeffects").set_active(false);
    }

    SceneObject& form = current_obj.require("current_obj");
    switch (form_of(setobj)) {
        case Form::Ground:
            camera_to(mission::element(camCobra, 0, "camCobra"), kGroundDistance, kGroundHeightFromRobot);
            form.set_active(true);
            mission::element(playercanvas, 0, "playercanvas").set_active(true);
            break;
        case Form::Bike: {
            camera_to(mission::element(players, 2, "players"), kBikeDistance, kBikeHeight);
            form.set_active(true);
            form.require_component<ish::BikeController>().set_can_control(true);
            break;
        }
        case Form::Helicopter:
            form.set_active(true);
            form.transform().set_position(resetpositon + kUp * kHeliLift);
            mission::set_shown(p_joystick, "p_joystick", true);
            camera_to(mission::element(players, 3, "players"), kHeliDistanceFromRobot, kHeliHeightFromRobot);
            stick_of(p_joystick).set_vertical_mode(ish::JoystickVerticalMode::Forward);
            break;
        case Form::Plane:
            form.set_active(true);
            mission::set_shown(p_joystick, "p_joystick", true);
            form.transform().set_position(resetpositon + kUp * kPlaneLift);
            camera_to(mission::element(players, 4, "players"), kPlaneDistance, kPlaneHeight);
            stick_of(p_joystick).set_vertical_mode(ish::JoystickVerticalMode::Forward);
            break;
        case Form::Robot:
        case Form::None: break;
    }

    set_kinematic(form, false);
    SceneObject& map = Mapplayer.require("Mapplayer");
    map.require_component<ish::MinimapController>("Mapplayer").set_player(Ref<SceneObject>(&form));
    dialogs().ShowUI();
}

// ---- Form to form ---------------------------------------------------------------------

void RoboTransformControler::transform_objto_obj(std::string setobj) {
    dialogs().ClearUI();
    SceneObject& old = current_obj.require("current_obj");
    resetpositon = old.transform().position();
    resetrotation = old.transform().euler_angles();

    mission::element(players, 0, "players").transform().set_position(resetpositon);
    mission::set_shown(p_joystick, "p_joystick", false);
    old.set_active(true);
    set_kinematic(old, true);
    for (std::size_t i = 0; i < playercanvas.size(); ++i) {
        mission::element(playercanvas, static_cast<long long>(i), "playercanvas").set_active(false);
    }

    ish::FollowCamera& follow = follow_camera();
    follow.set_enabled(true);
    mission::on_tagged<ish::BikeCamera>("MainCamera").set_enabled(false);
    camera_to(mission::element(playercams, 1, "playercams"), kCloseDistance, kCloseHeight);
    start_routine("starttransformation2", setobj);
}

ish::Routine RoboTransformControler::starttransformation2(std::string setobj) {
    ish::log(setobj);
    co_await ish::wait_seconds(2.0);

    for (std::size_t i = 0; i < transformeffects.size(); ++i) {
        SceneObject& effect = mission::element(transformeffects, static_cast<long long>(i), "transformeffects");
        effect.transform().set_position(resetpositon + kUp * kEffectLift);
        effect.set_active(true);
    }
    co_await ish::wait_seconds(1.5);

    for (std::size_t i = 0; i < transformeffects.size(); ++i) {
        mission::element(transformeffects, static_cast<long long>(i), "transformeffects").set_active(false);
    }
    current_obj.require("current_obj").set_active(false);

    const Form kind = form_of(setobj);
    SceneObject& form = mission::element(players, slot_of(kind), "players");
    current_obj = Ref<SceneObject>(&form);
    form.transform().set_position(resetpositon);
    form.set_active(true);
    switch (kind) {
        case Form::Ground:
            mission::element(playercanvas, 0, "playercanvas").set_active(true);
            camera_to(mission::element(camCobra, 0, "camCobra"), kGroundDistance, kGroundHeight);
            break;
        case Form::Bike: {
            ish::log(form.name);
            mission::element(playercanvas, 1, "playercanvas").set_active(true);
            camera_to(mission::element(players, 2, "players"), kBikeDistance, kBikeHeight);
            form.require_component<ish::BikeController>().set_can_control(true);
            break;
        }
        case Form::Helicopter:
            form.transform().set_position(resetpositon + kUp * kHeliLift);
            mission::set_shown(p_joystick, "p_joystick", true);
            camera_to(mission::element(players, 3, "players"), kHeliDistance, kHeliHeight);
            stick_of(p_joystick).set_vertical_speed(kHeliStickSpeed);
            stick_of(p_joystick).set_vertical_mode(ish::JoystickVerticalMode::Forward);
            break;
        case Form::Plane:
            mission::set_shown(p_joystick, "p_joystick", true);
            form.transform().translate(kUp * kPlaneLift, ish::Space::World);
            camera_to(mission::element(players, 4, "players"), kPlaneDistance, kPlaneHeight);
            stick_of(p_joystick).set_vertical_speed(kPlaneStickSpeed);
            stick_of(p_joystick).set_vertical_mode(ish::JoystickVerticalMode::Forward);
            break;
        case Form::Robot:
            form.transform().translate(kUp * kRobotLift, ish::Space::World);
            mission::set_shown(p_joystick, "p_joystick", true);
            camera_to(mission::element(playercams, 0, "playercams"), kRobotDistance, kRobotHeight);
            stick_of(p_joystick).set_vertical_speed(kRobotStickSpeed);
            stick_of(p_joystick).set_vertical_mode(ish::JoystickVerticalMode::Forward);
            break;
        case Form::None: break;
    }

    form.transform().set_euler_angles(resetrotation);
    set_kinematic(form, false);
    SceneObject& map = Mapplayer.require("Mapplayer");
    map.require_component<ish::MinimapController>("Mapplayer").set_player(Ref<SceneObject>(&form));
    dialogs().ShowUI();
}

// ---- Flight ---------------------------------------------------------------------------

void RoboTransformControler::onflymode(bool flybool) {
    SceneObject& form = current_obj.require("current_obj");
    const Form kind = form_of(form.name);
    if (flybool) {
        flymode = true;
        off_alltranslate();
        dialogs().ClearUI();
        mission::set_shown(p_joystick, "p_joystick", true);
        mission::element(flyuibtns, 0, "flyuibtns").set_active(false);
        mission::element(flyuibtns, 1, "flyuibtns").set_active(true);
        if (auto* body = form.get_component<ish::RigidBody>()) {
            body->set_use_gravity(false);
            body->set_kinematic(false);
        }
        follow_camera().set_enabled(true);
        // Climbing and cruising, and the hand-over to the stick in 2 s.
        const auto lift_off = [&] {
            const FlyFlags& flags = kFlyFlags[static_cast<std::size_t>(slot_of(kind))];
            *flags.cruise = true;
            *flags.climb = true;
            invoke("off_playeruptranslate", 2.0);
        };
        switch (kind) {
            case Form::Bike:
                mission::element(playercanvas, 1, "playercanvas").set_active(false);
                ish::log("abc");
                lift_off();
                camera_to(mission::element(players, 2, "players"), kBikeFlyDistance, kBikeFlyHeight);
                break;
            case Form::Ground: {
                mission::element(playercanvas, 0, "playercanvas").set_active(false);
                form.require_component<ish::VehicleController>().set_enabled(false);
                lift_off();
                camera_to(mission::element(camCobra, 0, "camCobra"), kGroundFlyDistance, kGroundFlyHeight);
                break;
            }
            case Form::Plane:
            case Form::Robot:
            case Form::Helicopter:
                lift_off();
                break;
            case Form::None: break;
        }
        return;
    }

    const bool was_flying = flymode;
    flymode = false;
    mission::element(flyuibtns, 0, "flyuibtns").set_active(true);
    mission::element(flyuibtns, 1, "flyuibtns").set_active(false);
    off_alltranslate();
    dialogs().ShowUI();
    mission::set_shown(p_joystick, "p_joystick", true);
    if (auto* body = form.get_component<ish::RigidBody>()) {
        body->set_use_gravity(true);
        body->set_kinematic(false);
    }
    if (was_flying) {
        // Back on the ground upright, keeping the heading.
        const glm::vec3 e = form.transform().local_euler_angles();
        form.transform().set_local_euler_angles(glm::vec3(0.0f, e.y, 0.0f));
    }
    switch (kind) {
        case Form::Bike:
            mission::element(playercanvas, 1, "playercanvas").set_active(true);
            mission::set_shown(p_joystick, "p_joystick", false);
            camera_to(mission::element(players, 2, "players"), kBikeDistance, kBikeHeight);
            break;
        case Form::Ground:
            mission::element(playercanvas, 0, "playercanvas").set_active(true);
            mission::set_shown(p_joystick, "p_joystick", false);
            camera_to(mission::element(camCobra, 0, "camCobra"), kGroundDistance, kGroundHeight);
            if (auto* controller = form.get_component<ish::VehicleController>()) controller->set_enabled(true);
            break;
        case Form::Plane:
        case Form::Robot:
        case Form::Helicopter:
            stick_of(p_joystick).set_vertical_mode(ish::JoystickVerticalMode::Forward);
            break;
        case Form::None: break;
    }
}

void RoboTransformControler::off_playeruptranslate() {
    clear_climb(form_of(current_obj.require("current_obj").name));
    mission::set_shown(p_joystick, "p_joystick", true);
    stick_of(p_joystick).set_vertical_mode(ish::JoystickVerticalMode::WorldVertical);
    dialogs().ShowUI();
}

void RoboTransformControler::off_playertranslate() { clear_cruise(form_of(current_obj.require("current_obj").name)); }

void RoboTransformControler::off_alltranslate() {
    for (Form f : {Form::Robot, Form::Ground, Form::Bike, Form::Helicopter, Form::Plane}) {
        clear_cruise(f);
        clear_climb(f);
    }
}

void RoboTransformControler::flight_tilt() {
    // A form that died in flight leaves no current form until the level restarts.
    SceneObject* form = current_obj.get();
    if (!flymode || form == nullptr) return;
    const glm::vec2 stick = stick_of(p_joystick).axes();
    ish::Transform& t = form->transform();
    const float yaw = t.local_euler_angles().y;
    t.set_local_euler_angles(glm::vec3(stick.y * kPitchPerStick, yaw, stick.x * kRollPerStick));
}

// ---- Fire -----------------------------------------------------------------------------

void RoboTransformControler::onfire() {
    SceneObject& form = current_obj.require("current_obj");
    ish::Transform* nozzle = nullptr;
    for (ish::Transform* c : form.transform().children()) {
        if (c->object().name == "rocketnozzle") {
            nozzle = c;
            break;
        }
    }
    if (nozzle == nullptr) throw ish::MissingReference("rocketnozzle under \"" + form.name + "\"");
    nozzle->object().require_component<Rocketbombing>("rocketnozzle of \"" + form.name + "\"").onfirerocket();
    if (form.name == "robot") {
        // The robot's state machine sits on the form or on its model below it.
        if (auto* anim = form.get_component_in_children<ish::Animator>()) anim->set_trigger("fireplay");
    }
    invoke("updatecarhittext", kCheckDelay);
}

void RoboTransformControler::onfirewithweaponsystem() { invoke("updatecarhittext", kCheckDelay); }
