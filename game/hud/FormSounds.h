#pragma once
// The sound of the form the player drives: the robot's joints humming while
// it walks (its steps are its own footstep loop), the ground vehicle's and
// the bike's engines rising with their speed, the helicopter's rotor and the
// plane's jet. The level's controls carry it (any object of the gameplay
// scene will do); it makes two looping sources of its own, on children
// "FormSoundLow" and "FormSoundHigh", when it starts.
//
// Engines are two loops, a low one and a high one, crossfaded by the share
// of the form's top speed it goes at (measured from how far it moved in game
// time), so an engine idles low and rises as the form speeds up. Rotor and
// jet are one loop each, a little louder with speed. The loudness follows
// over `fade_seconds` of real time: a new form fades in, and everything
// fades out between forms (while a transformation plays) and while the
// game clock is stopped (briefing, pause, dialogs).
//
// Scene file (defaults shown; clips by name):
//   {"type": "FormSounds", "robot": null, "ground_low": null, "ground_high": null,
//    "bike_low": null, "bike_high": null, "helicopter": null, "plane": null,
//    "volume": 0.5, "walk_speed": 8, "ground_top_speed": 30, "bike_top_speed": 40,
//    "air_top_speed": 60, "fade_seconds": 0.25}
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace ish {
class AudioSource;
}

class FormSounds : public ish::Component {
public:
    ish::AudioClipPtr robot;
    ish::AudioClipPtr ground_low, ground_high;
    ish::AudioClipPtr bike_low, bike_high;
    ish::AudioClipPtr helicopter;
    ish::AudioClipPtr plane;
    float volume = 0.5f;            // 0..1, the loudest the form gets
    float walk_speed = 8.0f;        // world units a second: the robot's walk at full hum
    float ground_top_speed = 30.0f; // world units a second: where an engine is all high loop
    float bike_top_speed = 40.0f;
    float air_top_speed = 60.0f;
    float fade_seconds = 0.25f;     // real seconds to reach a new loudness

    void start() override;
    void update() override;

    // What plays now (for tests): the loops' clips and their volumes (0..1).
    [[nodiscard]] const ish::AudioClipPtr& low_clip() const { return low_clip_; }
    [[nodiscard]] const ish::AudioClipPtr& high_clip() const { return high_clip_; }
    [[nodiscard]] float low_volume() const { return low_gain_; }
    [[nodiscard]] float high_volume() const { return high_gain_; }
    // The form's speed as measured, world units per second of game time.
    [[nodiscard]] float speed() const { return speed_; }

private:
    struct Targets {
        ish::AudioClipPtr low, high;
        float low_gain = 0.0f, high_gain = 0.0f;
    };
    [[nodiscard]] Targets targets_for(const ish::SceneObject* form) const;
    void put(ish::Ref<ish::AudioSource>& source, ish::AudioClipPtr& playing, const ish::AudioClipPtr& wanted, float gain);

    ish::Ref<ish::AudioSource> low_, high_;
    ish::AudioClipPtr low_clip_, high_clip_;
    float low_gain_ = 0.0f, high_gain_ = 0.0f;
    ish::Ref<ish::SceneObject> form_;
    glm::vec3 last_position_{0.0f};
    float speed_ = 0.0f;
};
