/*
 * Stores pictures as one row-major RGBA array and fills it from files. Loading reads the whole
 * file into memory, has stb_image decode it to four channels, and copies the result into the
 * vector. The pixel accessors share one index formula and rely on the array matching the width and
 * height.
 */
#include "engine/render/Bitmap.h"

#include "engine/files/ReadFile.h"

#include <cstring>

// stb_image's functions are compiled here, private to this file, so another
// module may compile its own copy without clashing symbols.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace ish {

// Outside the picture this reads as transparent black, so callers may sample past the edges.
glm::u8vec4 Bitmap::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Widened before multiplying, so a large picture cannot overflow int. With width 10, pixel (3,
    // 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

// Writes outside the picture are dropped.
void Bitmap::set(int x, int y, glm::u8vec4 rgba) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    pixels[i] = rgba.r;
    pixels[i + 1] = rgba.g;
    pixels[i + 2] = rgba.b;
    pixels[i + 3] = rgba.a;
}

Bitmap Bitmap::load(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return Bitmap{};
    };
    // Pictures of the game are a few hundred kilobytes; only a regular file
    // is read, and never more than this.
    constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
    std::string bytes;
    std::string problem;
    switch (read_regular_file(file, kMaxBytes, bytes, problem)) {
        case ReadResult::ok: break;
        case ReadResult::missing: return fail("cannot open " + file.string());
        case ReadResult::refused:
        case ReadResult::too_large: return fail(problem);
    }
    if (bytes.empty()) return fail(file.string() + " is empty");
    int w = 0;
    int h = 0;
    int channels = 0;
    // The size limit above keeps the byte count within int. The final 4 forces RGBA output
    // whatever the file holds; `channels` only receives the file's own count.
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &w, &h, &channels, 4);
    if (data == nullptr) return fail(file.string() + ": " + stbi_failure_reason());
    Bitmap img;
    img.width = w;
    img.height = h;
    // Copied first, because the decoder's buffer is released on the next line.
    img.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return img;
}

}  // namespace ish
