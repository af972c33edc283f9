#include "game/player/TransformationModel.h"

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/player/RoboTransformControler.h"

ISH_REGISTER_TYPE(TransformationModel) { t.field("variants", &TransformationModel::variants); }

int TransformationModel::form_number(std::string_view form) {
    if (form == "car" || form == "truck" || form == "leopard") return 1;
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
    for (std::size_t i = 0; i < variants.size(); ++i) {
        if (ish::SceneObject* v = variants[i].get()) {
            const bool mine = static_cast<int>(i) + 1 == number;
            if (v->active_self() != mine) v->set_active(mine);
        }
    }
}
