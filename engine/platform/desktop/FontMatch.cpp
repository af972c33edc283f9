/*
 * Asks fontconfig for the scalable face closest to a family, weight and slant, then reads back its
 * file and the style it really has.
 */
#include "engine/platform/FontMatch.h"

#include <fontconfig/fontconfig.h>

namespace ish {

// The file fontconfig picks for a family and style, and whether its face
// really has that weight and slant (else SDL_ttf makes them up).
FontMatch match_font_family(std::string_view family, bool bold, bool italic) {
    FontMatch out;
    if (FcInit() == FcFalse) return out;
    FcPattern* pattern = FcPatternCreate();
    const std::string name(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match: the first applies the configured rules, the
    // second fills in whatever properties are still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match != nullptr) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
            // The string belongs to `match`, so it is copied before the pattern is destroyed.
            out.file = reinterpret_cast<const char*>(file);
        }
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // Demibold already counts as real bold; a medium face does not, so bold would be made up
        // for it.
        out.real_bold = weight >= FC_WEIGHT_DEMIBOLD;
        out.real_italic = slant != FC_SLANT_ROMAN;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return out;
}

}  // namespace ish
