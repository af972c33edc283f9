#include "engine/platform/FontMatch.h"

namespace ish {

// The browser has no font configuration: the web build's data file carries
// DejaVu Sans and DejaVu Sans Bold at their desktop paths (tools/web/build.sh),
// and every family is drawn in them, as fontconfig falls back to them. Italic
// is made up by the text engine.
FontMatch match_font_family(std::string_view, bool bold, bool) {
    FontMatch out;
    out.file = bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                    : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    out.real_bold = bold;
    return out;
}

}  // namespace ish
