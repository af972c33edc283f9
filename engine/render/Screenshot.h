#pragma once
// Writes a frame (or any Bitmap) to a PNG file with stb_image_write.
#include "engine/render/Bitmap.h"

#include <filesystem>
#include <string>

namespace ish {

class Screenshot {
public:
    // Writes `image` as PNG, replacing `file` in one step (ReplaceFile.h);
    // its folder must exist. Returns false with the reason in `error` when
    // the file cannot be written (never throws).
    static bool write_png(const Bitmap& image, const std::filesystem::path& file, std::string* error = nullptr);
    // A file name for a screenshot taken now: "<folder>/screenshot-YYYYMMDD-HHMMSS[-N].png",
    // numbered when one of that second exists already.
    [[nodiscard]] static std::filesystem::path next_file_name(const std::filesystem::path& folder);
};

}  // namespace ish
