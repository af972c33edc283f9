// Pictures the HUD draws with, made in code (PictureMakers.h):
//   "hud_rounded"   a white disc with a soft edge: sliced in half (Image
//                   "slice": 0.5) it makes rounded buttons and panels of any
//                   shape; whole, a round button
//   "hud_vignette"  white at the screen's edges fading to nothing less than
//                   half way in: the damage flash (an Image's colour tints it)
#include "engine/render/PictureMakers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

ish::Bitmap blank(int size) {
    ish::Bitmap b;
    b.width = b.height = size;
    b.pixels.assign(static_cast<std::size_t>(size * size * 4), 0);
    return b;
}

float centred(int i, int size) { return (static_cast<float>(i) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f; }

ish::Bitmap rounded_picture() {
    constexpr int kSize = 96;
    ish::Bitmap b = blank(kSize);
    const float pixel = 2.0f / kSize;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float r = std::hypot(centred(x, kSize), centred(y, kSize));
            const float alpha = std::clamp((1.0f - r) / pixel + 0.5f, 0.0f, 1.0f);
            b.set(x, y, glm::u8vec4(255, 255, 255, static_cast<uint8_t>(std::lround(alpha * 255.0f))));
        }
    }
    return b;
}

ish::Bitmap vignette_picture() {
    constexpr int kSize = 128;
    ish::Bitmap b = blank(kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = std::abs(centred(x, kSize)), v = std::abs(centred(y, kSize));
            // Toward the nearest edge, rounded at the corners.
            const float d = std::pow(std::pow(u, 4.0f) + std::pow(v, 4.0f), 0.25f);
            const float t = std::clamp((d - 0.55f) / 0.45f, 0.0f, 1.0f);
            b.set(x, y, glm::u8vec4(255, 255, 255, static_cast<uint8_t>(std::lround(std::pow(t, 1.5f) * 255.0f))));
        }
    }
    return b;
}

const bool kRegistered = [] {
    ish::register_picture_maker("hud_rounded", rounded_picture);
    ish::register_picture_maker("hud_vignette", vignette_picture);
    return true;
}();

}  // namespace
