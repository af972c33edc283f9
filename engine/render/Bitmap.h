#pragma once
// Pixels on the CPU side: RGBA, 8 bits per channel, rows from the top.
// Pictures are read with stb_image (PNG, JPEG, BMP, TGA); screenshots are
// read back from the GPU into one.
#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ish {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width × height × 4, top row first

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y), origin at the top left, as 0..255 per channel.
    [[nodiscard]] glm::u8vec4 at(int x, int y) const;
    void set(int x, int y, glm::u8vec4 rgba);

    // Reads a picture file; on failure returns an empty image and sets
    // `error` to the reason (never throws).
    [[nodiscard]] static Bitmap load(const std::filesystem::path& file, std::string* error = nullptr);
};

}  // namespace ish
