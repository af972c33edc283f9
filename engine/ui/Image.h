#pragma once
// A coloured rectangle, optionally showing a picture, optionally filled only
// in part (health bars, radial timers).
//
// Scene file (defaults shown):
//   {"type": "Image", "colour": [1, 1, 1, 1], "picture": "", "fill_amount": 1.0,
//    "fill_method": "none", "fill_origin": "default", "clockwise": true,
//    "preserve_aspect": false, "raycast_target": true}
//
// picture names a picture asset (the renderer resolves it; "" draws a plain
// rectangle of `colour`, a picture is tinted by `colour`). fill_amount is the
// part shown, kept within 0..1 (values outside are clamped when read).
// fill_method: none (all of it), horizontal, vertical, radial (a wedge
// sweeping around the centre). fill_origin: where the fill starts —
// default (left for horizontal, bottom for vertical, top for radial), left,
// right, top or bottom. clockwise: the radial sweep's direction on screen.
// An image is a raycast target unless raycast_target is off: a press on it is
// taken by the UI (even when fully transparent), not by what lies below.
#include "engine/core/AssetPath.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/ui/NamedEnum.h"
#include "engine/ui/ScreenRect.h"

#include <glm/glm.hpp>

#include <array>
#include <string>

namespace ish {

enum class FillMethod { None, Horizontal, Vertical, Radial };
enum class FillOrigin { Default, Left, Right, Top, Bottom };

inline constexpr std::array<NamedValue<FillMethod>, 4> kFillMethodNames{{
    {"none", FillMethod::None},
    {"horizontal", FillMethod::Horizontal},
    {"vertical", FillMethod::Vertical},
    {"radial", FillMethod::Radial},
}};
inline constexpr std::array<NamedValue<FillOrigin>, 5> kFillOriginNames{{
    {"default", FillOrigin::Default},
    {"left", FillOrigin::Left},
    {"right", FillOrigin::Right},
    {"top", FillOrigin::Top},
    {"bottom", FillOrigin::Bottom},
}};
template <>
struct FieldTraits<FillMethod> : NamedEnumTraits<FillMethod, kFillMethodNames> {};
template <>
struct FieldTraits<FillOrigin> : NamedEnumTraits<FillOrigin, kFillOriginNames> {};

class Image : public Component {
public:
    glm::vec4 colour{1.0f};
    AssetPath picture;  // below the asset folder; "" draws no picture
    FillMethod fill_method = FillMethod::None;
    FillOrigin fill_origin = FillOrigin::Default;
    bool clockwise = true;
    bool preserve_aspect = false;
    bool raycast_target = true;

    // The part shown, 0..1 (a value set outside is clamped; NaN reads as 0).
    [[nodiscard]] float fill_amount() const;
    void set_fill_amount(float amount);
    // fill_origin with Default resolved for the fill method.
    [[nodiscard]] FillOrigin effective_origin() const;
    // The filled part of `rect` for horizontal and vertical fills (the whole
    // rect for none; radial fills are a wedge, drawn by the renderer).
    [[nodiscard]] ScreenRect filled_rect(const ScreenRect& rect) const;

private:
    ISH_REGISTRATION_FRIEND(Image);
    float fill_amount_ = 1.0f;
};

}  // namespace ish
