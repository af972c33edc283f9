#pragma once
// Lays a text's runs (RichText.h) out in a box: words wrapped at blanks to
// the box's width (when wrapping), explicit line breaks kept, lines placed by
// the alignment, and each line cut into pieces of one style that are drawn
// as one picture each. Units are window pixels; run sizes are pixel sizes.
// Needs fonts (FontLibrary) but no window or GPU.
#include "engine/ui/RichText.h"

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace ish {

class FontLibrary;
class Text;

struct TextPiece {
    std::string text;
    TTF_Font* font = nullptr;
    glm::vec2 position{0.0f};  // top-left of the piece's picture, relative to the box's top-left
    glm::vec2 size{0.0f};      // of the piece's picture
    glm::vec4 colour{1.0f};
    int line = 0;
};

struct TextBlock {
    std::vector<TextPiece> pieces;
    glm::vec2 size{0.0f};  // the text's own extent: widest line × total line height
    int lines = 0;
};

struct TextBox {
    float width = 0.0f;
    float height = 0.0f;
    bool wrap = true;
    glm::vec2 align{0.0f};      // 0 left/top, 0.5 centre, 1 right/bottom
    float line_spacing = 1.0f;  // multiplies each line's height
    std::string_view family;    // "" the default font
};

class TextLayout {
public:
    [[nodiscard]] static TextBlock lay_out(const std::vector<TextRun>& runs, FontLibrary& fonts, const TextBox& box);
    // A UI Text as the renderer draws it in a rectangle of `size` window
    // pixels at `scale` pixels per canvas unit: its runs (its markup when it
    // is rich text), sized and boxed by its own settings.
    [[nodiscard]] static TextBlock lay_out(const Text& text, FontLibrary& fonts, glm::vec2 size, float scale);
};

}  // namespace ish
