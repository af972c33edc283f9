/*
 * Turns presses and drags along a track into a number and tells listeners when it changes. A
 * pointer event becomes a fraction of the track, the fraction becomes a value between the two
 * limits, and set_value stores it and notifies. The limits are public and may change at any time,
 * so reading clamps again instead of relying on the stored number.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/ui/NamedEnum.h"

#include <algorithm>
#include <cmath>

namespace ish {

// The names scene files write for the enumerations of this file.
inline constexpr std::array<NamedValue<SliderDirection>, 4> kSliderDirectionNames{{
    {"left_to_right", SliderDirection::LeftToRight},
    {"right_to_left", SliderDirection::RightToLeft},
    {"bottom_to_top", SliderDirection::BottomToTop},
    {"top_to_bottom", SliderDirection::TopToBottom},
}};
template <>
struct FieldTraits<SliderDirection> : NamedEnumTraits<SliderDirection, kSliderDirectionNames> {};

ISH_REGISTER_TYPE(Slider) {
    t.field("min", &Slider::min_value);
    t.field("max", &Slider::max_value);
    t.field("value", &Slider::value_);
    t.field("whole_numbers", &Slider::whole_numbers);
    t.field("interactable", &Slider::interactable);
    t.field("direction", &Slider::direction);
    t.field("colour", &Slider::colour);
    t.field("fill_colour", &Slider::fill_colour);
    t.field("handle_colour", &Slider::handle_colour);
    t.field("handle_size", &Slider::handle_size);
}

// The limits may be given in either order. NaN becomes the lower one, since std::clamp would let
// it through. Whole numbers stay inside the limits: with 0.5..3.5, 3.5 rounds to 4 and is brought
// back to 3. A range without an integer, such as 0.2..0.8, keeps the fraction.
float Slider::clamped(float v) const {
    const float lo = std::min(min_value, max_value);
    const float hi = std::max(min_value, max_value);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (whole_numbers) {
        const float first = std::ceil(lo);
        const float last = std::floor(hi);
        if (first <= last) v = std::clamp(std::round(v), first, last);
    }
    return v;
}

float Slider::value() const { return clamped(value_); }

void Slider::set_value(float v) {
    const float before = value();
    value_ = clamped(v);
    if (value_ == before) return;
    // Listeners get this copy, so one that sets the slider again does not alter what the remaining
    // listeners of this round receive.
    const float now = value_;
    Engine* engine = Engine::current_or_null();
    changed_.for_each([&](const Component* owner, const std::function<void(float)>& fn) {
        if (engine != nullptr) {
            engine->safe_call(owner != nullptr ? owner : this, "slider listener", [&] { fn(now); });
        } else {
            fn(now);
        }
    });
}

// Also works with reversed limits: min 10, max 0 and value 8 give -2 / -10 = 0.2.
float Slider::normalized_value() const {
    const float range = max_value - min_value;
    if (range == 0.0f || !std::isfinite(range)) return 0.0f;
    return std::clamp((value() - min_value) / range, 0.0f, 1.0f);
}

void Slider::set_normalized_value(float t) {
    if (std::isnan(t)) return;
    t = std::clamp(t, 0.0f, 1.0f);
    // The ends map exactly onto min and max.
    if (t == 1.0f) {
        set_value(max_value);
    } else {
        set_value(min_value + (max_value - min_value) * t);
    }
}

// On a track from x 100 to 300, a press at 250 gives 0.75, or 0.25 right to left. Positions beyond
// the ends are clamped by set_normalized_value; a track without length gives 0.
void Slider::drag_to(const PointerEvent& e) {
    if (!interactable) return;
    const ScreenRect& r = e.target_rect;
    float t = 0.0f;
    switch (direction) {
        case SliderDirection::LeftToRight: t = r.width() > 0 ? (e.position.x - r.min.x) / r.width() : 0; break;
        case SliderDirection::RightToLeft: t = r.width() > 0 ? (r.max.x - e.position.x) / r.width() : 0; break;
        case SliderDirection::TopToBottom: t = r.height() > 0 ? (e.position.y - r.min.y) / r.height() : 0; break;
        case SliderDirection::BottomToTop: t = r.height() > 0 ? (r.max.y - e.position.y) / r.height() : 0; break;
    }
    set_normalized_value(t);
}

void Slider::on_pointer_down(const PointerEvent& e) { drag_to(e); }

void Slider::on_pointer_drag(const PointerEvent& e) { drag_to(e); }

}  // namespace ish
