#include "game/enemies/PlayerHealthLink.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/enemies/DamageManager.h"
#include "game/enemies/PlayerHealth.h"
#include "game/player/RoboTransformControler.h"

#include <algorithm>

ISH_REGISTER_TYPE(PlayerHealthLink) {
    t.field("FullHP", &PlayerHealthLink::FullHP);
}

void PlayerHealthLink::update() { follow(); }

void PlayerHealthLink::late_update() {
    // A transformation shows its new form in the due calls, after the bar's
    // frame hook: bring the bar up to date in the same frame.
    if (!follow()) return;
    const auto* bar = object().get_component<PlayerHealth>();
    if (auto* image = bar->healthProgress.get()) image->set_fill_amount(bar->currentHealth / 100.0f);
}

bool PlayerHealthLink::follow() {
    auto* bar = object().get_component<PlayerHealth>();
    ish::SceneObject* controls = ish::Engine::current().find_with_tag("controls");
    if (bar == nullptr || controls == nullptr) return false;
    auto* controller = controls->get_component<RoboTransformControler>();
    ish::SceneObject* form = controller != nullptr ? controller->getcurrent_objplayer().get() : nullptr;
    // A form that is not in play (the next form, hidden while a
    // transformation runs) holds no hit points of the player's yet: its
    // DamageManager still has the value it had when it was last put away (or
    // its creation value) and takes the full count only when it shows. The
    // bar stays with the form being replaced until then.
    if (form == nullptr || !form->active_in_hierarchy()) return false;
    const auto* hp = form->get_component<DamageManager>();
    if (hp == nullptr || FullHP <= 0) return false;
    const float share = std::clamp(static_cast<float>(hp->HP) / static_cast<float>(FullHP), 0.0f, 1.0f);
    const float health = bar->maxHealth * share;
    const bool changed = health != bar->currentHealth;
    bar->currentHealth = health;
    transform().set_position(form->transform().position());
    return changed;
}
