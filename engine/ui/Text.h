#pragma once
// A text drawn in its element's rectangle.
//
// Scene file (defaults shown):
//   {"type": "Text", "text": "", "font_size": 24, "colour": [1, 1, 1, 1],
//    "alignment": "top_left", "wrap": true, "rich_text": true, "line_spacing": 1.0,
//    "font": "", "raycast_target": false, "fit_height": false}
//
// font_size is in canvas units (so it scales with the canvas). alignment is
// one of top_left, top, top_right, left, centre, right, bottom_left, bottom,
// bottom_right. With wrap on, lines break at blanks to fit the rectangle's
// width; with it off they run past it. With rich_text on, the markup of
// RichText.h ("<size=35>50%</size>") sets size, colour and weight of parts of
// the text; `text` always holds the markup as written. font "" is the game's
// default font; a font family name ("DejaVu Sans Mono") is looked up on the
// system; a .ttf or .otf file name is a file below the asset folder. A text is not a raycast target unless raycast_target is set,
// so a label on a button or over the game view does not take presses.
// fit_height grows the rectangle downward to the height the drawn text
// needs (for long texts in a scroll panel); the renderer measures it.
#include "engine/core/AssetPath.h"
#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"

#include <glm/glm.hpp>

#include <array>
#include <string>

namespace ish {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

// Scene files write alignments by name (the names are listed in Text.cpp).
template <>
struct FieldTraits<TextAlignment>;

class Text : public Component {
public:
    std::string text;
    int font_size = 24;
    glm::vec4 colour{1.0f};
    TextAlignment alignment = TextAlignment::TopLeft;
    bool wrap = true;
    bool rich_text = true;
    float line_spacing = 1.0f;
    AssetPath font;
    bool raycast_target = false;
    bool fit_height = false;

    // The text as shown, without rich-text tags (the markup itself when
    // rich_text is off).
    [[nodiscard]] std::string plain_text() const;
    // Horizontal placement: 0 left, 0.5 centre, 1 right; vertical: 0 top,
    // 0.5 middle, 1 bottom.
    [[nodiscard]] glm::vec2 alignment_factors() const;

    // The height in canvas units that the drawn text needs at its current
    // width; written by the renderer after it lays the text out (0 until then,
    // and always 0 headless). Used by fit_height.
    void set_measured_height(float canvas_units) { measured_height_ = canvas_units; }
    [[nodiscard]] float measured_height() const { return measured_height_; }

private:
    float measured_height_ = 0.0f;
};

}  // namespace ish
