#pragma once
// Which font file draws a family in a style: fontconfig's choice on the
// desktop; in the browser build, the DejaVu Sans faces bundled with the
// assets (every family falls back to them, as fontconfig falls back).
#include <string>
#include <string_view>

namespace ish {

struct FontMatch {
    std::string file;          // empty when nothing matched
    bool real_bold = false;    // the face really has that weight
    bool real_italic = false;  // and that slant (else the text engine makes them up)
};

[[nodiscard]] FontMatch match_font_family(std::string_view family, bool bold, bool italic);

}  // namespace ish
