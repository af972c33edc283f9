#pragma once
// A value between a minimum and a maximum, shown as a track with a filled
// part and a handle, and set by dragging along it (when interactable).
//
// Scene file (defaults shown):
//   {"type": "Slider", "min": 0, "max": 1, "value": 0, "whole_numbers": false,
//    "interactable": true, "direction": "left_to_right",
//    "colour": [0.25, 0.25, 0.25, 1], "fill_colour": [1, 1, 1, 1],
//    "handle_colour": [1, 1, 1, 1], "handle_size": 0}
//
// The value always lies within min..max (a value outside is clamped when set
// or read); with whole_numbers it is rounded to the nearest integer. A value
// that reaches the maximum reads exactly as the maximum. direction is
// left_to_right, right_to_left, bottom_to_top or top_to_bottom.
// handle_size is the handle's width in canvas units along the track (0: no
// handle drawn). The renderer draws the track in `colour`, the part up to the
// value in `fill_colour` and the handle in `handle_colour`.
#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/Signal.h"

#include <glm/glm.hpp>

#include <array>
#include <functional>

namespace ish {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// Scene files write directions by name (the names are listed in Slider.cpp).
template <>
struct FieldTraits<SliderDirection>;

class Slider : public Component, public PointerTarget {
public:
    float min_value = 0.0f;
    float max_value = 1.0f;
    bool whole_numbers = false;
    bool interactable = true;
    SliderDirection direction = SliderDirection::LeftToRight;
    glm::vec4 colour{0.25f, 0.25f, 0.25f, 1.0f};
    glm::vec4 fill_colour{1.0f};
    glm::vec4 handle_colour{1.0f};
    float handle_size = 0.0f;

    // The value, within min..max.
    [[nodiscard]] float value() const;
    // Sets the value, clamped (and rounded with whole_numbers); listeners
    // hear of a change.
    void set_value(float v);
    // The value as 0..1 of the range (0 when min equals max).
    [[nodiscard]] float normalized_value() const;
    void set_normalized_value(float t);

    // Listeners of value changes (from code or from dragging), with the new value.
    [[nodiscard]] Connection add_listener(std::function<void(float)> fn) { return changed_.connect(std::move(fn)); }
    [[nodiscard]] Connection add_listener(Component& owner, std::function<void(float)> fn) {
        return changed_.connect(owner, std::move(fn));
    }

    void on_pointer_down(const PointerEvent& e) override;
    void on_pointer_drag(const PointerEvent& e) override;

private:
    ISH_REGISTRATION_FRIEND(Slider);
    [[nodiscard]] float clamped(float v) const;
    void drag_to(const PointerEvent& e);

    float value_ = 0.0f;
    Signal<float> changed_;
};

}  // namespace ish
