// The fire operations of the gameplay controller RoboTransformControler
// (game/mission): the rocket button's `onfire` and the weapon launchers'
// after-shot hook `onfirewithweaponsystem`. They live with the weapons and
// join the controller's registered operations from here, so scene bindings
// and launchers reach them by name like the controller's own.
//
//   onfire(): fires the rocket launcher (Rocketbombing) on the current
//   form's direct child "rocketnozzle", plays the robot's "fireplay" trigger
//   when the current form is the robot, and schedules the completion check
//   (updatecarhittext) in 6 s of game time; every press schedules its own.
//
//   onfirewithweaponsystem(): schedules the completion check in 6 s; nothing else.
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/mission/RoboTransformControler.h"
#include "game/player/Rocketbombing.h"

#include <string>

namespace {

constexpr double kCheckDelay = 6.0;  // seconds of game time

void onfire(RoboTransformControler& controller) {
    ish::SceneObject& form = controller.getcurrent_objplayer().require("current_obj");
    ish::Transform* nozzle = nullptr;
    for (ish::Transform* c : form.transform().children()) {
        if (c->object().name == "rocketnozzle") {
            nozzle = c;
            break;
        }
    }
    if (nozzle == nullptr) throw ish::MissingReference("rocketnozzle under \"" + form.name + "\"");
    auto* launcher = nozzle->object().get_component<Rocketbombing>();
    if (launcher == nullptr) throw ish::MissingReference("Rocketbombing on \"" + form.name + "/rocketnozzle\"");
    launcher->onfirerocket();
    if (form.name == "robot") {
        // The robot's state machine sits on the form or on its model below it.
        if (auto* anim = form.get_component_in_children<ish::Animator>()) anim->set_trigger("fireplay");
    }
    controller.invoke("updatecarhittext", kCheckDelay);
}

void onfirewithweaponsystem(RoboTransformControler& controller) {
    controller.invoke("updatecarhittext", kCheckDelay);
}

void add_op(ish::TypeInfo& info, const char* name, void (*fn)(RoboTransformControler&)) {
    ish::OpInfo op;
    op.name = name;
    op.arg = ish::ArgKind::None;
    op.call = [fn](ish::Component& c, const ish::Arg&) { fn(static_cast<RoboTransformControler&>(c)); };
    for (auto& existing : info.ops) {
        if (existing.name == op.name) {
            existing = std::move(op);
            return;
        }
    }
    info.ops.push_back(std::move(op));
}

void describe_weapons(ish::TypeBuilder<RoboTransformControler>& t) {
    add_op(t.info(), "onfire", &onfire);
    add_op(t.info(), "onfirewithweaponsystem", &onfirewithweaponsystem);
}

// Same type, same name: the registry adds these to the controller's entry,
// whichever module registers first.
[[maybe_unused]] const bool registered =
    ish::Registry::instance().add<RoboTransformControler>("RoboTransformControler", &describe_weapons);

}  // namespace
