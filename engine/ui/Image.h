#pragma once
// A coloured rectangle, optionally showing a picture, optionally filled only
// in part (health bars, radial timers).
//
// Scene file (defaults shown):
//   {"type": "Image", "colour": [1, 1, 1, 1], "picture": "", "fill_amount": 1.0,
//    "fill_method": "none", "fill_origin": "default", "clockwise": true,
//    "preserve_aspect": false, "cover": false, "slice": 0, "slice_size": 0,
//    "raycast_target": true}
//
// picture names a picture asset (the renderer resolves it; "" draws a plain
// rectangle of `colour`, a picture is tinted by `colour`). fill_amount is the
// part shown, kept within 0..1 (values outside are clamped when read).
// fill_method: none (all of it), horizontal, vertical, radial (a wedge
// sweeping around the centre). fill_origin: where the fill starts —
// default (left for horizontal, bottom for vertical, top for radial), left,
// right, top or bottom. clockwise: the radial sweep's direction on screen.
// A picture is stretched over the rectangle unless it keeps its aspect:
// preserve_aspect fits it inside (the rest of the rectangle shows nothing),
// cover fills the rectangle with it and crops what overflows at the two
// sides that do (a splash picture on a screen of any shape).
// slice (0..0.5) draws a picture in nine parts, like a panel's frame: the
// `slice` share of the picture at each edge keeps its shape, `slice_size`
// canvas units wide (at most half the rectangle), and only the parts between
// stretch, so a rounded-corner picture keeps round corners on a rectangle of
// any shape (fill methods other than none draw it whole).
// An image is a raycast target unless raycast_target is off: a press on it is
// taken by the UI (even when fully transparent), not by what lies below.
#include "engine/core/AssetPath.h"
#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/ui/ScreenRect.h"

#include <glm/glm.hpp>

#include <array>
#include <string>

namespace ish {

enum class FillMethod { None, Horizontal, Vertical, Radial };
enum class FillOrigin { Default, Left, Right, Top, Bottom };

// Scene files write fill methods and origins by name (the names are listed in Image.cpp).
template <>
struct FieldTraits<FillMethod>;
template <>
struct FieldTraits<FillOrigin>;

class Image : public Component {
public:
    glm::vec4 colour{1.0f};
    AssetPath picture;  // below the asset folder; "" draws no picture
    FillMethod fill_method = FillMethod::None;
    FillOrigin fill_origin = FillOrigin::Default;
    bool clockwise = true;
    bool preserve_aspect = false;
    bool cover = false;
    float slice = 0.0f;       // 0..0.5 of the picture
    float slice_size = 0.0f;  // canvas units
    bool raycast_target = true;

    // The part shown, 0..1 (a value set outside is clamped; NaN reads as 0).
    [[nodiscard]] float fill_amount() const;
    void set_fill_amount(float amount);
    // fill_origin with Default resolved for the fill method.
    [[nodiscard]] FillOrigin effective_origin() const;
    // The filled part of `rect` for horizontal and vertical fills (the whole
    // rect for none; radial fills are a wedge, drawn by the renderer).
    [[nodiscard]] ScreenRect filled_rect(const ScreenRect& rect) const;
    // The part of a picture (0..1 texture coordinates) that covers a
    // rectangle of `rect_aspect` (width / height) keeping the picture's
    // `picture_aspect`: all of one side, the middle of the other.
    [[nodiscard]] static ScreenRect cover_uv(float rect_aspect, float picture_aspect);

private:
    ISH_REGISTRATION_FRIEND(Image);
    float fill_amount_ = 1.0f;
};

}  // namespace ish
