/*
 * Turns changes in the current form's hit points into flash, shake, bar colour and warning. Each
 * update compares the new reading with last_hp_, which a form change resets, and a loss raises
 * flash_, which then decays in real time. The low warning is worked out afresh each time, and
 * set_warning has to run before the beep check because it sets next_beep_.
 */
#include "game/hud/DamageFeedback.h"

#include "engine/audio/AudioClipField.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "game/hud/CameraShake.h"
#include "game/hud/PlayerForm.h"

#include <algorithm>
#include <cmath>

ISH_REGISTER_TYPE(DamageFeedback) {
    t.field("Flash", &DamageFeedback::Flash);
    t.field("Warning", &DamageFeedback::Warning);
    t.field("HealthFill", &DamageFeedback::HealthFill);
    t.field("beep", &DamageFeedback::beep);
    t.field("FullHP", &DamageFeedback::FullHP);
    t.field("low_share", &DamageFeedback::low_share);
    t.field("beep_every", &DamageFeedback::beep_every);
}

namespace {
constexpr float kFlashFade = 1.4f;     // flash strength lost per real second
constexpr double kBlinkSeconds = 0.35; // the warning's on and off halves

}  // namespace

void DamageFeedback::show_flash() {
    ish::SceneObject* flash = Flash.get();
    if (flash == nullptr) return;
    const bool on = flash_ > 0.0f;
    if (flash->active_self() != on) flash->set_active(on);
    if (auto* image = flash->get_component<ish::Image>()) image->colour.a = std::min(flash_, 1.0f);
}

void DamageFeedback::set_warning(bool on, double now) {
    // Only the switch from off to on restarts the blink and makes a beep due at once; doing so
    // every frame would hold the blink in its shown half.
    if (on && !warning_on_) {
        warning_since_ = now;
        next_beep_ = now;
    }
    // Stored even without a Warning element, or each low frame would look like a new switch and
    // beep again.
    warning_on_ = on;
    ish::SceneObject* w = Warning.get();
    if (w == nullptr) return;
    // Blinks: on for one half, off for the next.
    const bool shown = on && std::fmod(now - warning_since_, 2.0 * kBlinkSeconds) < kBlinkSeconds;
    if (w->active_self() != shown) w->set_active(shown);
}

void DamageFeedback::update() {
    ish::Engine& engine = ish::Engine::current();
    const double now = engine.clock.real_time;
    ish::SceneObject* form = hud::current_form();
    const std::optional<int> hp = hud::current_form_hp();
    if (form != form_.get()) {
        form_ = ish::Ref<ish::SceneObject>(form);
        last_hp_ = hp.value_or(0);
    } else if (hp && *hp < last_hp_) {
        const float damage = static_cast<float>(last_hp_ - *hp);
        // 90 points of damage give 0.5 + 0.3 = 0.8, and from 105 the cap of 0.85 holds. The outer
        // max keeps a small hit from dimming a stronger flash.
        flash_ = std::max(flash_, std::min(0.85f, 0.5f + damage / 300.0f));
        CameraShake::shake(std::min(0.6f, 0.2f + damage / 600.0f));
        last_hp_ = *hp;
    } else if (hp) {
        last_hp_ = *hp;
    }

    flash_ = std::max(0.0f, flash_ - kFlashFade * static_cast<float>(engine.clock.real_delta));
    show_flash();

    if (ish::SceneObject* fill = HealthFill.get(); fill != nullptr && hp && FullHP > 0) {
        if (auto* image = fill->get_component<ish::Image>()) {
            const float share = static_cast<float>(*hp) / static_cast<float>(FullHP);
            const glm::vec4 green{0.18f, 0.8f, 0.44f, 1.0f}, amber{0.95f, 0.77f, 0.06f, 1.0f}, red{0.91f, 0.3f, 0.24f, 1.0f};
            // With the defaults 900 points are red, 1800 amber and 1801 green.
            image->colour = share <= low_share ? red : share <= 0.6f ? amber : green;
        }
    }

    const bool running = engine.clock.time_scale > 0.0f;
    const bool low = running && hp && *hp > 0 && FullHP > 0 &&
                     static_cast<float>(*hp) <= low_share * static_cast<float>(FullHP);
    set_warning(low, now);
    if (low && now >= next_beep_) {
        // Counted from now, so a long frame is not followed by a burst of overdue beeps.
        next_beep_ = now + beep_every;
        auto* source = object().get_component<ish::AudioSource>();
        if (source != nullptr && beep != nullptr && source->is_active_and_enabled()) source->play_one_shot(beep);
    }
}
