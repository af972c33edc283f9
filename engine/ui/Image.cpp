/*
 * Registers the image's fields and does the geometry for partial fills and cropped pictures.
 * filled_rect() combines the clamped fill amount with the effective origin, while cover_uv()
 * depends only on the two aspects it is given.
 */
#include "engine/ui/Image.h"

#include "engine/core/AssetPathField.h"
#include "engine/core/Registry.h"
#include "engine/ui/NamedEnum.h"

#include <algorithm>
#include <cmath>

namespace ish {

// The names scene files write for the enumerations of this file.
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
// These specialisations have to come before the registration below, which uses them for the two
// enumeration fields.
template <>
struct FieldTraits<FillMethod> : NamedEnumTraits<FillMethod, kFillMethodNames> {};
template <>
struct FieldTraits<FillOrigin> : NamedEnumTraits<FillOrigin, kFillOriginNames> {};

ISH_REGISTER_TYPE(Image) {
    t.field("colour", &Image::colour);
    t.field("picture", &Image::picture);
    // Registered as the raw member, so a loaded value bypasses set_fill_amount(); fill_amount()
    // therefore clamps again on reading.
    t.field("fill_amount", &Image::fill_amount_);
    t.field("fill_method", &Image::fill_method);
    t.field("fill_origin", &Image::fill_origin);
    t.field("clockwise", &Image::clockwise);
    t.field("preserve_aspect", &Image::preserve_aspect);
    t.field("cover", &Image::cover);
    t.field("slice", &Image::slice);
    t.field("slice_size", &Image::slice_size);
    t.field("raycast_target", &Image::raycast_target);
}

namespace {
// NaN is handled apart because std::clamp would hand it back unchanged.
float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

float Image::fill_amount() const { return clamp01(fill_amount_); }

void Image::set_fill_amount(float amount) { fill_amount_ = clamp01(amount); }

ScreenRect Image::cover_uv(float rect_aspect, float picture_aspect) {
    // A zero, negative or NaN aspect shows the whole picture and avoids a division by zero.
    if (!(rect_aspect > 0.0f) || !(picture_aspect > 0.0f)) return {{0.0f, 0.0f}, {1.0f, 1.0f}};
    if (rect_aspect > picture_aspect) {
        // For a 2:1 rectangle and a square picture, shown is 0.5: the full width appears, with the
        // height cut to 0.25..0.75.
        const float shown = picture_aspect / rect_aspect;  // of the picture's height
        return {{0.0f, 0.5f - shown * 0.5f}, {1.0f, 0.5f + shown * 0.5f}};
    }
    const float shown = rect_aspect / picture_aspect;  // of its width
    return {{0.5f - shown * 0.5f, 0.0f}, {0.5f + shown * 0.5f, 1.0f}};
}

FillOrigin Image::effective_origin() const {
    if (fill_origin != FillOrigin::Default) return fill_origin;
    switch (fill_method) {
        case FillMethod::Vertical: return FillOrigin::Bottom;
        case FillMethod::Radial: return FillOrigin::Top;
        // None also ends up here, but filled_rect() never asks for the origin in that case.
        default: return FillOrigin::Left;
    }
}

ScreenRect Image::filled_rect(const ScreenRect& r) const {
    const float f = fill_amount();
    if (fill_method == FillMethod::Horizontal) {
        const float w = r.width() * f;
        // Any origin other than Right fills from the left, Top and Bottom included. With x from
        // 100 to 300 and a fill of 0.25, w is 50 and Right gives 250..300.
        if (effective_origin() == FillOrigin::Right) return {{r.max.x - w, r.min.y}, r.max};
        return {r.min, {r.min.x + w, r.max.y}};
    }
    if (fill_method == FillMethod::Vertical) {
        const float h = r.height() * f;
        // y grows downward, so filling from the top keeps min.y and filling from the bottom keeps
        // max.y.
        if (effective_origin() == FillOrigin::Top) return {r.min, {r.max.x, r.min.y + h}};
        return {{r.min.x, r.max.y - h}, r.max};
    }
    return r;
}

}  // namespace ish
