/*
 * Each frame turns the current form's name into a number that drives both the animator and the
 * choice of variant, then turns the children to the form's heading. No state is kept between
 * frames, so a change of form shows at the next update.
 */
#include "game/player/TransformationModel.h"

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/player/RoboTransformControler.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

ISH_REGISTER_TYPE(TransformationModel) { t.field("variants", &TransformationModel::variants); }

int TransformationModel::form_number(std::string_view form) {
    if (form == "leopard") return 1;
    if (form == "car" || form == "truck") return 5;
    if (form == "bike") return 2;
    if (form == "helicopter") return 3;
    if (form == "plane") return 4;
    return 0;
}

void TransformationModel::update() {
    ish::SceneObject* controls = ish::Engine::current().find_with_tag("controls");
    const auto* controller = controls != nullptr ? controls->get_component<RoboTransformControler>() : nullptr;
    const ish::SceneObject* form = controller != nullptr ? controller->getcurrent_objplayer().get() : nullptr;
    if (form == nullptr) return;
    const int number = form_number(form->name);
    if (auto* anim = object().get_component<ish::Animator>(); anim != nullptr && anim->has_parameter("form")) {
        anim->set_int("form", number);
    }
    // Variant i answers to number i + 1: "helicopter" gives 3 and shows variants[2], while 0
    // matches none and hides them all.
    for (std::size_t i = 0; i < variants.size(); ++i) {
        if (ish::SceneObject* v = variants[i].get()) {
            const bool mine = static_cast<int>(i) + 1 == number;
            if (v->active_self() != mine) v->set_active(mine);
        }
    }
    // The model's own rotation is the scene's; its parts turn to the heading
    // the new form will have, upright, so the form unfolds facing its way.
    const glm::vec3 ahead = form->transform().forward();
    // A form pointing straight up or down has no heading, so the parts keep their last rotation.
    if (std::abs(ahead.x) < 1e-6f && std::abs(ahead.z) < 1e-6f) return;
    // The yaw is measured from +Z, and pitch drops out: a forward of (1, 0, 0) gives 90 degrees.
    const glm::quat heading = glm::angleAxis(std::atan2(ahead.x, ahead.z), glm::vec3(0.0f, 1.0f, 0.0f));
    for (ish::Transform* part : transform().children()) part->set_rotation(heading);
}
