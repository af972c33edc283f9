/*
 * Lets a shooting enemy die from a touch once its health bar is empty. The trigger callback
 * filters by tag and hands over to EnemyHealth(), which is also a registered operation, so each
 * tests removed_ for itself.
 */
#include "game/enemies/ShooterHealth.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "game/enemies/EnemyShoot1.h"
#include "game/enemies/EnemyShoot2.h"
#include "game/enemies/EnemyShoot3.h"

ISH_REGISTER_TYPE(ShooterHealth) {
    t.field("HealthBar", &ShooterHealth::HealthBar);
    t.field("Target", &ShooterHealth::Target);
    t.op("EnemyHealth", &ShooterHealth::EnemyHealth);
}

void ShooterHealth::on_trigger_enter(ish::Component& other_collider) {
    if (removed_) return;
    const ish::SceneObject& other = other_collider.object();
    if (!other.compare_tag("PlayerHand")) return;
    ish::log("Collider:" + other.tag());
    EnemyHealth();
}

void ShooterHealth::EnemyHealth() {
    if (removed_) return;
    ish::SceneObject& bar = HealthBar.require("HealthBar");
    // The comparison is exact: a fill of 0.01 still keeps the enemy alive.
    if (bar.require_component<ish::Image>().fill_amount() != 0.0f) return;
    ish::SceneObject& self = object();
    if (auto* s = self.get_component<EnemyShoot1>()) s->Die();
    if (auto* s = self.get_component<EnemyShoot2>()) s->Die();
    if (auto* s = self.get_component<EnemyShoot3>()) s->Die();
    // Set so that a later call returns early instead of calling Die() again.
    removed_ = true;
    ish::Engine::current().destroy(*this);
}
