#pragma once
// What the player feels of the hits the current form takes, on the HUD:
//  - a red flash at the screen's edges (the UI image `Flash`, hidden while
//    faded out), stronger for a bigger hit, fading over about half a second;
//  - a camera shake (CameraShake on the main camera) in proportion;
//  - the health bar's fill (`HealthFill`, optional) goes from green to amber
//    below 60 % and to red at `low_share`;
//  - while the form's hit points are at or below `low_share` of `FullHP`,
//    the `Warning` element blinks and `beep` sounds every `beep_every` real
//    seconds, until the hit points rise again (a new form starts full) or
//    run out.
// A form change is not a hit: each form starts with its own hit points.
// Nothing blinks or beeps while the game clock is stopped (pause, dialogs).
//
// Scene file (defaults shown):
//   {"type": "DamageFeedback", "Flash": null, "Warning": null, "HealthFill": null, "beep": null,
//    "FullHP": 3000, "low_share": 0.3, "beep_every": 1.5}
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class DamageFeedback : public ish::Component {
public:
    ish::Ref<ish::SceneObject> Flash;
    ish::Ref<ish::SceneObject> Warning;
    ish::Ref<ish::SceneObject> HealthFill;
    ish::AudioClipPtr beep;
    int FullHP = 3000;
    float low_share = 0.3f;
    float beep_every = 1.5f;  // real seconds

    void update() override;

    // The flash's strength now (0..1), and whether the low warning is on (for tests).
    [[nodiscard]] float flash() const { return flash_; }
    [[nodiscard]] bool warning() const { return warning_on_; }

private:
    void show_flash();
    void set_warning(bool on, double now);

    ish::Ref<ish::SceneObject> form_;
    int last_hp_ = 0;
    float flash_ = 0.0f;
    bool warning_on_ = false;
    double warning_since_ = 0.0;
    double next_beep_ = 0.0;
};
