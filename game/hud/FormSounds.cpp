/*
 * Keeps two looping sources in step with the form being driven. Each update measures the form's
 * speed, asks targets_for which clips and gains suit it, eases the stored gains toward them and
 * hands both to put. A source changes clip only at zero gain, so a differing clip is given a
 * target of 0 until put has swapped it; low_clip_ and high_clip_ record what each source holds
 * now.
 */
#include "game/hud/FormSounds.h"

#include "engine/audio/AudioClipField.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/hud/PlayerForm.h"

#include <algorithm>
#include <string_view>

ISH_REGISTER_TYPE(FormSounds) {
    t.field("robot", &FormSounds::robot);
    t.field("ground_low", &FormSounds::ground_low);
    t.field("ground_high", &FormSounds::ground_high);
    t.field("bike_low", &FormSounds::bike_low);
    t.field("bike_high", &FormSounds::bike_high);
    t.field("helicopter", &FormSounds::helicopter);
    t.field("plane", &FormSounds::plane);
    t.field("volume", &FormSounds::volume);
    t.field("walk_speed", &FormSounds::walk_speed);
    t.field("ground_top_speed", &FormSounds::ground_top_speed);
    t.field("bike_top_speed", &FormSounds::bike_top_speed);
    t.field("air_top_speed", &FormSounds::air_top_speed);
    t.field("fade_seconds", &FormSounds::fade_seconds);
}

namespace {

// The source starts at zero volume, so nothing is heard before put raises it.
ish::Ref<ish::AudioSource> make_source(ish::SceneObject& parent, const char* name) {
    ish::SceneObject& o = ish::Engine::current().create_object(name, &parent);
    auto& source = o.add_component<ish::AudioSource>();
    source.loop = true;
    source.volume = 0.0f;
    return ish::Ref<ish::AudioSource>(&source);
}

// A top speed of zero or less gives 0 instead of a division by zero.
float share(float speed, float top) { return top > 0.0f ? std::clamp(speed / top, 0.0f, 1.0f) : 0.0f; }

}  // namespace

void FormSounds::start() {
    low_ = make_source(object(), "FormSoundLow");
    high_ = make_source(object(), "FormSoundHigh");
}

// The default Targets, no clips and zero gains, stand for silence; a null form or a name not
// listed here gets them.
FormSounds::Targets FormSounds::targets_for(const ish::SceneObject* form) const {
    Targets t;
    if (form == nullptr) return t;
    const std::string_view name = form->name;
    const float v = std::clamp(volume, 0.0f, 1.0f);
    if (name == "robot") {
        t.low = robot;
        // No constant part here, unlike the other forms: a robot standing still is silent.
        t.low_gain = v * 0.6f * share(speed_, walk_speed);
    } else if (name == "leopard" || name == "car" || name == "truck" || name == "bike") {
        const bool bike = name == "bike";
        const float s = share(speed_, bike ? bike_top_speed : ground_top_speed);
        t.low = bike ? bike_low : ground_low;
        t.high = bike ? bike_high : ground_high;
        // The last factors crossfade the loops, the brackets make both louder with speed. A bike
        // at 20 of 40 has s = 0.5, so low is v * 0.575 * 0.5 = 0.2875v and high v * 0.65 * 0.5 =
        // 0.325v; at rest only low sounds, at top speed only high.
        t.low_gain = v * (0.45f + 0.25f * s) * (1.0f - s);
        t.high_gain = v * (0.3f + 0.7f * s) * s;
    } else if (name == "helicopter") {
        t.low = helicopter;
        t.low_gain = v * (0.75f + 0.25f * share(speed_, air_top_speed));
    } else if (name == "plane") {
        t.low = plane;
        t.low_gain = v * (0.7f + 0.3f * share(speed_, air_top_speed));
    }
    return t;
}

void FormSounds::put(ish::Ref<ish::AudioSource>& source_ref, ish::AudioClipPtr& playing, const ish::AudioClipPtr& wanted,
                     float gain) {
    ish::AudioSource* source = source_ref.get();
    if (source == nullptr) return;
    if (wanted != playing && gain <= 0.0f) {
        // The old loop has faded out: the next one starts from silence.
        source->stop();
        playing = wanted;
        source->clip = wanted;
        if (wanted != nullptr && source->is_active_and_enabled()) source->play();
    }
    source->volume = gain;
    // Catches a loop that could not start at the swap because its source was inactive, or that has
    // stopped since.
    if (playing != nullptr && !source->is_playing() && source->is_active_and_enabled()) source->play();
}

void FormSounds::update() {
    ish::Engine& engine = ish::Engine::current();
    ish::SceneObject* form = hud::current_form();
    const double dt = engine.clock.delta;
    if (form != form_.get()) {
        form_ = ish::Ref<ish::SceneObject>(form);
        // Measuring starts from the new form's own place, so the distance between two forms never
        // counts as speed.
        if (form != nullptr) last_position_ = form->transform().position();
        speed_ = 0.0f;
    } else if (form != nullptr && dt > 0.0) {
        const glm::vec3 at = form->transform().position();
        // At dt = 1/60 the easing below closes 8/60, about 13 %, of the gap to this value.
        const float measured = glm::length(at - last_position_) / static_cast<float>(dt);
        last_position_ = at;
        // Eased, so one jerky frame does not rev the engine.
        speed_ += (measured - speed_) * std::min(1.0f, static_cast<float>(dt) * 8.0f);
    }

    // Silent between forms and while the clock stands still.
    const Targets want = engine.clock.time_scale > 0.0f ? targets_for(form) : Targets{};
    // A loop that changes fades the old one out first.
    const float low_target = want.low == low_clip_ ? want.low_gain : 0.0f;
    const float high_target = want.high == high_clip_ ? want.high_gain : 0.0f;
    // The step is for the full 0 to 1 range: with 0.25 s and a frame of 0.05 s it is 0.2. Real
    // time lets the fade finish while the game clock is stopped. Without a fade time the step of 1
    // reaches any target at once.
    const float step = fade_seconds > 0.0f ? static_cast<float>(engine.clock.real_delta) / fade_seconds : 1.0f;
    auto approach = [step](float now, float target) {
        return now < target ? std::min(target, now + step) : std::max(target, now - step);
    };
    low_gain_ = approach(low_gain_, low_target);
    high_gain_ = approach(high_gain_, high_target);
    put(low_, low_clip_, want.low, low_gain_);
    put(high_, high_clip_, want.high, high_gain_);
}
