#pragma once
// The rich-text markup a Text may carry, split into runs for drawing:
//   <size=35>…</size>       text size in canvas units
//   <color=#rrggbb[aa]>…</color> (also <colour=…>, and the names white,
//                            black, red, green, blue, yellow, orange, grey)
//   <b>…</b>, <i>…</i>       bold, italic
// Tags nest; a closing tag ends the innermost open tag of its kind. Anything
// that is not a well-formed tag of this list (an unknown tag, "<" alone, a
// bad value) is ordinary text and shown as written. Unclosed tags run to the
// end of the text.
#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace ish {

struct TextRun {
    std::string text;
    float size = 0.0f;  // canvas units
    glm::vec4 colour{1.0f};
    bool bold = false;
    bool italic = false;
};

class RichText {
public:
    // The runs of `markup` drawn at `base_size` in `base_colour`. Neighbouring
    // runs with the same style are merged; empty runs are left out.
    [[nodiscard]] static std::vector<TextRun> parse(std::string_view markup, float base_size,
                                                    glm::vec4 base_colour = glm::vec4(1.0f));
    // The text without its tags ("<size=35>50%</size>" → "50%").
    [[nodiscard]] static std::string plain(std::string_view markup);
};

}  // namespace ish
