/*
 * Turns the DamageManager's hit points into a 0..1 fill each frame and shows it on the
 * ShooterHealth image and on the Bar object. The first zero fill latches emptied_, which ends all
 * further updates, and passes the death on to ShooterHealth if there is one.
 */
#include "game/enemies/EnemyHealthBar.h"

#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "game/enemies/DamageManager.h"
#include "game/enemies/ShooterHealth.h"

#include <algorithm>

ISH_REGISTER_TYPE(EnemyHealthBar) {
    t.field("MaxHP", &EnemyHealthBar::MaxHP);
    t.field("Bar", &EnemyHealthBar::Bar);
}

void EnemyHealthBar::start() {
    if (ish::SceneObject* bar = Bar.get()) bar_scale_ = bar->transform().local_scale();
}

void EnemyHealthBar::update() {
    if (emptied_) return;
    const auto* hp = object().get_component<DamageManager>();
    if (hp == nullptr) return;
    // HP 15 of MaxHP 60 gives 0.25; a MaxHP of 0 or less skips the division and counts as empty.
    const float fill = MaxHP > 0 ? std::clamp(static_cast<float>(hp->HP) / static_cast<float>(MaxHP), 0.0f, 1.0f) : 0.0f;
    auto* health = object().get_component<ShooterHealth>();
    if (health != nullptr) {
        if (ish::SceneObject* bar_object = health->HealthBar.get()) {
            if (auto* image = bar_object->get_component<ish::Image>()) image->set_fill_amount(fill);
        }
    }
    if (ish::SceneObject* bar = Bar.get()) {
        // Scales from the size stored in start(), so the shrinking does not compound from frame to
        // frame.
        bar->transform().set_local_scale(glm::vec3(bar_scale_.x * fill, bar_scale_.y, bar_scale_.z));
        if (fill <= 0.0f) bar->set_active(false);
    }
    if (fill <= 0.0f) {
        emptied_ = true;
        if (health != nullptr) health->EnemyHealth();
    }
}
