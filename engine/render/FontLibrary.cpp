/*
 * Turns a family name, pixel size and style into an open SDL_ttf font through two caches. face_for
 * resolves the name to a file and records which styles that file truly has; font then opens it
 * once per file, size and set of made-up styles. Failed opens are cached as null. The library owns
 * the fonts, so pointers it hands out die with it.
 */
#include "engine/render/FontLibrary.h"

#include "engine/files/Printable.h"
#include "engine/log/Log.h"
#include "engine/platform/FontMatch.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <system_error>

namespace ish {
namespace {

constexpr std::string_view kDefaultFamily = "DejaVu Sans";
constexpr const char* kDefaultFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool is_font_file(std::string_view name) {
    auto ends = [&](std::string_view suffix) {
        // The name must be longer than the suffix, so a bare ".ttf" counts as a family. Mixed case
        // such as ".Ttf" does too.
        return name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
    };
    return ends(".ttf") || ends(".otf") || ends(".TTF") || ends(".OTF");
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
    // Fonts have to be closed before TTF_Quit. Null entries are remembered failures.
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
        // A font named by file leaves both real_ flags false, so font makes up any bold or italic
        // asked of it.
        face.file = (p.is_absolute() ? p : asset_dir_ / p).string();
    } else {
        const FontMatch match = match_font_family(name, bold, italic);
        face.file = match.file;
        face.real_bold = match.real_bold;
        face.real_italic = match.real_italic;
        // Only the default family has this fallback; another unmatched family keeps an empty file,
        // which font reports.
        if (face.file.empty() && name == kDefaultFamily) face.file = kDefaultFile;
    }
    // References into a std::map survive later insertions, so the returned face stays valid.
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
    // Keyed by the made-up styles, not the requested ones: bold text in a truly bold file has
    // synth_bold false. Families that resolve to the same file can share a font.
    const auto key = std::make_tuple(face.file, size, synth_bold, synth_italic);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    // Only a regular file: a pipe in its place would hold the frame.
    std::error_code ec;
    const bool readable = !face.file.empty() && std::filesystem::is_regular_file(face.file, ec);
    if (readable) f = TTF_OpenFont(face.file.c_str(), size);
    if (f == nullptr) {
        const std::string name = family.empty() ? std::string(kDefaultFamily) : std::string(family);
        if (!reported_[name]) {
            reported_[name] = true;
            logf("Renderer: font {} cannot be opened ({}); texts in it are not drawn", quote(name),
                 face.file.empty() ? std::string("no font file found")
                 : readable        ? printable(face.file) + ": " + TTF_GetError()
                                   : printable(face.file) + ": not a regular file");
        }
    } else {
        int style = TTF_STYLE_NORMAL;
        if (synth_bold) style |= TTF_STYLE_BOLD;
        if (synth_italic) style |= TTF_STYLE_ITALIC;
        TTF_SetFontStyle(f, style);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    }
    // Null is stored as well, so a font that failed is not tried again on every request.
    fonts_.emplace(key, f);
    return f;
}

}  // namespace ish
