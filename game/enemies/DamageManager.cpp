#include "game/enemies/DamageManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/mission/GameDialogs.h"
#include "game/mission/SceneAccess.h"
#include "game/player/RocketColisionChecker.h"

ISH_REGISTER_TYPE(DamageManager) {
    t.base<HitPoints>();
}

namespace {
constexpr double kPlayerRemoval = 1.5;  // seconds of game time
}

ish::Routine DamageManager::remove_after_real_seconds(double seconds) {
    co_await ish::wait_real_seconds(seconds);
    ish::Engine::current().destroy(object());
}

void DamageManager::on_enable() {
    const ish::SceneObject& o = object();
    if (o.compare_tag("Player")) HP = 3000;
    else if (o.compare_tag("tank") || o.compare_tag("Enemy")) HP = 100;
    checkonetime = true;
}

void DamageManager::Dead() {
    checkonetime = false;
    ish::SceneObject& self = object();
    if (self.compare_tag("Player")) {
        // The failed dialog stops the game clock at once, so the removal
        // counts real time: on game time the dead form would never go.
        start_routine(remove_after_real_seconds(kPlayerRemoval));
        mission::on_tagged<GameDialogs>("MainCamera").Dia_Failed();
        return;
    }
    mission::on_tagged<RocketColisionChecker>("controls")
        .show_damgaecar(ish::Ref<ish::SceneObject>(&self));
}
