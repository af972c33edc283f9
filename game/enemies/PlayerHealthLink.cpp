#include "game/enemies/PlayerHealthLink.h"

#include "engine/core/Engine.h"
#include "game/enemies/DamageManager.h"
#include "game/enemies/PlayerHealth.h"
#include "game/mission/RoboTransformControler.h"

#include <algorithm>

ISH_REGISTER_TYPE(PlayerHealthLink) {
    t.field("FullHP", &PlayerHealthLink::FullHP);
}

void PlayerHealthLink::update() {
    auto* bar = object().get_component<PlayerHealth>();
    ish::SceneObject* controls = ish::Engine::current().find_with_tag("controls");
    if (bar == nullptr || controls == nullptr) return;
    auto* controller = controls->get_component<RoboTransformControler>();
    ish::SceneObject* form = controller != nullptr ? controller->getcurrent_objplayer().get() : nullptr;
    if (form == nullptr) return;
    const auto* hp = form->get_component<DamageManager>();
    if (hp == nullptr || FullHP <= 0) return;
    const float share = std::clamp(static_cast<float>(hp->HP) / static_cast<float>(FullHP), 0.0f, 1.0f);
    bar->currentHealth = bar->maxHealth * share;
    transform().set_position(form->transform().position());
}
