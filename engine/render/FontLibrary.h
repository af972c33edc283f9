#pragma once
// Fonts for the UI's texts (SDL2_ttf). The game's default font is DejaVu
// Sans, found through fontconfig (bold and oblique faces too); a Text may
// name another family (looked up the same way) or a .ttf/.otf file under the
// asset folder. Fonts are opened once per face and pixel size and kept while
// the library lives. Needs no window or GPU.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace ish {

class FontLibrary {
public:
    explicit FontLibrary(std::filesystem::path asset_dir = {});
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The font for `family` ("" = the default) at `pixel_size` (clamped to
    // 4..512), or nullptr when no font file can be found or opened (reported
    // once per family).
    [[nodiscard]] TTF_Font* font(std::string_view family, int pixel_size, bool bold = false, bool italic = false);
    // The file a family resolves to ("" when none), for messages and tests.
    [[nodiscard]] std::string file_for(std::string_view family, bool bold = false, bool italic = false);
    [[nodiscard]] bool ready() const { return ttf_ready_; }

private:
    std::filesystem::path asset_dir_;
    bool ttf_ready_ = false;
    struct Face {
        std::string file;
        bool real_bold = false;    // the file's face is bold itself
        bool real_italic = false;  // the file's face is slanted itself
    };
    const Face& face_for(std::string_view family, bool bold, bool italic);
    std::map<std::tuple<std::string, bool, bool>, Face> files_;                 // family, bold, italic → face
    std::map<std::tuple<std::string, int, bool, bool>, TTF_Font*> fonts_;      // file, size, synth bold, synth italic
    std::map<std::string, bool> reported_;
};

}  // namespace ish
