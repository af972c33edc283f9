#include "engine/render/FontLibrary.h"

#include "engine/core/Log.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <system_error>

namespace ish {
namespace {

constexpr std::string_view kDefaultFamily = "DejaVu Sans";
constexpr const char* kDefaultFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool is_font_file(std::string_view name) {
    auto ends = [&](std::string_view suffix) {
        return name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
    };
    return ends(".ttf") || ends(".otf") || ends(".TTF") || ends(".OTF");
}

// The file fontconfig picks for a family and style, and whether its face
// really has that weight and slant (else SDL_ttf makes them up).
std::string match_family(std::string_view family, bool bold, bool italic, bool& real_bold, bool& real_italic) {
    real_bold = false;
    real_italic = false;
    std::string out;
    if (FcInit() == FcFalse) return out;
    FcPattern* pattern = FcPatternCreate();
    const std::string name(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match != nullptr) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
            out = reinterpret_cast<const char*>(file);
        }
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        real_bold = weight >= FC_WEIGHT_DEMIBOLD;
        real_italic = slant != FC_SLANT_ROMAN;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return out;
}

}  // namespace

FontLibrary::FontLibrary(std::filesystem::path asset_dir) : asset_dir_(std::move(asset_dir)) {
    // SDL_ttf counts its users: every library that started it quits it once.
    if (TTF_Init() != 0) {
        logf("Renderer: cannot start the font engine: {}; texts are not drawn", TTF_GetError());
        return;
    }
    ttf_ready_ = true;
}

FontLibrary::~FontLibrary() {
    for (auto& [key, f] : fonts_) {
        if (f != nullptr) TTF_CloseFont(f);
    }
    fonts_.clear();
    if (ttf_ready_) TTF_Quit();
}

const FontLibrary::Face& FontLibrary::face_for(std::string_view family, bool bold, bool italic) {
    const std::string name = family.empty() ? std::string(kDefaultFamily) : std::string(family);
    const auto key = std::make_tuple(name, bold, italic);
    if (auto it = files_.find(key); it != files_.end()) return it->second;
    Face face;
    if (is_font_file(name)) {
        const std::filesystem::path p(name);
        face.file = (p.is_absolute() ? p : asset_dir_ / p).string();
    } else {
        face.file = match_family(name, bold, italic, face.real_bold, face.real_italic);
        if (face.file.empty() && name == kDefaultFamily) face.file = kDefaultFile;
    }
    return files_.emplace(key, std::move(face)).first->second;
}

std::string FontLibrary::file_for(std::string_view family, bool bold, bool italic) {
    return face_for(family, bold, italic).file;
}

TTF_Font* FontLibrary::font(std::string_view family, int pixel_size, bool bold, bool italic) {
    if (!ttf_ready_) return nullptr;
    const int size = std::clamp(pixel_size, 4, 512);
    const Face& face = face_for(family, bold, italic);
    // Styles the face found lacks are made up by SDL_ttf.
    const bool synth_bold = bold && !face.real_bold;
    const bool synth_italic = italic && !face.real_italic;
    const auto key = std::make_tuple(face.file, size, synth_bold, synth_italic);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (!face.file.empty()) f = TTF_OpenFont(face.file.c_str(), size);
    if (f == nullptr) {
        const std::string name = family.empty() ? std::string(kDefaultFamily) : std::string(family);
        if (!reported_[name]) {
            reported_[name] = true;
            logf("Renderer: font \"{}\" cannot be opened ({}); texts in it are not drawn", name,
                 face.file.empty() ? std::string("no font file found") : face.file + ": " + TTF_GetError());
        }
    } else {
        int style = TTF_STYLE_NORMAL;
        if (synth_bold) style |= TTF_STYLE_BOLD;
        if (synth_italic) style |= TTF_STYLE_ITALIC;
        TTF_SetFontStyle(f, style);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    }
    fonts_.emplace(key, f);
    return f;
}

}  // namespace ish
