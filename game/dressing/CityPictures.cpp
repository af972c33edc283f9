// The pictures of the cities, drawn in code and registered by name at start-up
// (PictureMakers.h), so scene files name them like picture files:
//
//   city/facade_office    glass curtain wall: 4 bays × 4 floors
//   city/facade_brick     punched windows in brick: 4 bays × 4 floors
//   city/facade_concrete  ribbon windows between concrete bands: 4 bays × 4 floors
//   city/facade_classic   tall windows in stone, cornice under each floor: 4 × 4
//   city/shopfront        a ground floor: shop window, door and sign band, 2 bays
//   city/roof             gravel and tar patches
//   city/asphalt          one 12-unit length of a two-lane road, lines painted
//   city/junction         a crossroads 22 units square, a crossing on each arm
//   city/pavement         paving slabs, 4 × 4 per picture
//   city/grass            grass for parks and the land around the city
//   city/water            small waves
//   city/light_pool       a soft round spot, white, see-through toward its rim
//
// The facades are light and nearly grey so a material's colour gives each
// building its own: the picture is multiplied with it. Their alpha is a glow
// mask (see Material::glow_mask): 255 everywhere but in the windows whose
// lights are on, where it falls toward 0, so a night city's materials give
// the facades an emitted colour and only those windows light up. Every
// picture repeats seamlessly; every pixel is a pure function of its place.
#include "engine/render/Bitmap.h"
#include "engine/render/PictureMakers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ish {
namespace {

uint32_t hash(uint32_t x, uint32_t y, uint32_t salt) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ salt * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}
// 0..1, the same for the same arguments.
float noise(uint32_t x, uint32_t y, uint32_t salt) { return static_cast<float>(hash(x, y, salt) & 0xffffu) / 65535.0f; }

// Smooth value noise over a grid of `cell` pixels that wraps at `period` cells.
float smooth_noise(int x, int y, int cell, int period, uint32_t salt) {
    const float fx = static_cast<float>(x) / static_cast<float>(cell);
    const float fy = static_cast<float>(y) / static_cast<float>(cell);
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    auto at = [&](int cx, int cy) {
        return noise(static_cast<uint32_t>(((cx % period) + period) % period),
                     static_cast<uint32_t>(((cy % period) + period) % period), salt);
    };
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sy = ty * ty * (3.0f - 2.0f * ty);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

struct Rgb {
    float r, g, b;
};
Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

class Canvas {
public:
    Canvas(int w, int h) {
        bitmap_.width = w;
        bitmap_.height = h;
        bitmap_.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 255);
    }
    // `alpha` 1 is plain, below 1 a lit window (glow mask).
    void put(int x, int y, Rgb c, float alpha = 1.0f) {
        uint8_t* p = &bitmap_.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap_.width) +
                                      static_cast<std::size_t>(x)) * 4];
        auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        p[0] = byte(c.r);
        p[1] = byte(c.g);
        p[2] = byte(c.b);
        p[3] = byte(alpha);
    }
    [[nodiscard]] int width() const { return bitmap_.width; }
    [[nodiscard]] int height() const { return bitmap_.height; }
    Bitmap take() { return std::move(bitmap_); }

private:
    Bitmap bitmap_;
};

// A cell of a grid of `cols` × `rows` cells over the picture: which one a
// pixel is in and where inside it (0..1 from the cell's top left).
struct Cell {
    int col, row;
    float u, v;
};
Cell cell_of(int x, int y, int w, int h, int cols, int rows) {
    const float fx = static_cast<float>(x) * static_cast<float>(cols) / static_cast<float>(w);
    const float fy = static_cast<float>(y) * static_cast<float>(rows) / static_cast<float>(h);
    const int c = static_cast<int>(fx);
    const int r = static_cast<int>(fy);
    return {c, r, fx - static_cast<float>(c), fy - static_cast<float>(r)};
}

bool inside(float u, float v, float u0, float v0, float u1, float v1) { return u >= u0 && u < u1 && v >= v0 && v < v1; }

// How strongly a window's light is on at night: 0 (dark) or 0.55..1.
float window_light(int col, int row, uint32_t salt, float share) {
    const float n = noise(static_cast<uint32_t>(col), static_cast<uint32_t>(row), salt);
    if (n > share) return 0.0f;
    return 0.55f + 0.45f * noise(static_cast<uint32_t>(col), static_cast<uint32_t>(row), salt + 7);
}

// A pane of glass at (u, v) inside its opening: sky reflected toward the top,
// a diagonal sheen, darker toward the bottom.
Rgb glass(float u, float v, Rgb tint) {
    const float sheen = std::fmod(u * 0.6f + v * 0.9f, 1.0f) < 0.18f ? 0.12f : 0.0f;
    return tint * (1.05f - 0.35f * v) + Rgb{sheen, sheen, sheen};
}

Bitmap facade_office() {
    Canvas c(256, 256);
    const Rgb frame{0.86f, 0.88f, 0.9f}, slab{0.62f, 0.64f, 0.67f}, tint{0.42f, 0.55f, 0.68f};
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const Cell k = cell_of(x, y, c.width(), c.height(), 4, 4);
            Rgb px;
            float alpha = 1.0f;
            if (k.v > 0.84f) {
                px = slab * (0.95f + 0.05f * noise(x, y, 3));  // the floor's edge
            } else if (k.u < 0.05f || k.u > 0.95f || k.v < 0.04f) {
                px = frame;  // mullions and transoms
            } else {
                px = glass(k.u, k.v, tint);
                const float light = window_light(k.col, k.row, 11, 0.45f);
                if (light > 0.0f) alpha = 1.0f - light;
                // Blinds half down in some windows.
                if (noise(k.col, k.row, 23) < 0.25f && k.v < 0.35f) px = Rgb{0.8f, 0.8f, 0.76f} * (0.9f + 0.1f * std::fmod(k.v * 20.0f, 1.0f));
            }
            c.put(x, y, px, alpha);
        }
    }
    return c.take();
}

Bitmap facade_brick() {
    Canvas c(256, 256);
    const Rgb mortar{0.78f, 0.76f, 0.72f}, glass_tint{0.24f, 0.29f, 0.36f}, sill{0.92f, 0.9f, 0.86f};
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const Cell k = cell_of(x, y, c.width(), c.height(), 4, 4);
            // Bricks 16 × 6 pixels in running bond.
            const int row = y / 6;
            const int bx = (x + (row % 2) * 8) / 16;
            const bool joint = y % 6 == 0 || (x + (row % 2) * 8) % 16 == 0;
            const float shade = 0.86f + 0.14f * noise(static_cast<uint32_t>(bx), static_cast<uint32_t>(row), 5);
            Rgb px = joint ? mortar : Rgb{0.93f, 0.9f, 0.86f} * shade;
            float alpha = 1.0f;
            const float u0 = 0.24f, u1 = 0.76f, v0 = 0.2f, v1 = 0.8f;
            if (inside(k.u, k.v, u0 - 0.04f, v1, u1 + 0.04f, v1 + 0.06f)) {
                px = sill;
            } else if (inside(k.u, k.v, u0 - 0.03f, v0 - 0.04f, u1 + 0.03f, v0)) {
                px = Rgb{0.7f, 0.68f, 0.64f};  // lintel
            } else if (inside(k.u, k.v, u0, v0, u1, v1)) {
                const float wu = (k.u - u0) / (u1 - u0), wv = (k.v - v0) / (v1 - v0);
                const bool bar = std::abs(wu - 0.5f) < 0.04f || std::abs(wv - 0.35f) < 0.035f || wu < 0.05f ||
                                 wu > 0.95f || wv < 0.05f || wv > 0.95f;
                if (bar) {
                    px = Rgb{0.95f, 0.95f, 0.93f};
                } else {
                    px = glass(wu, wv, glass_tint);
                    const float n = noise(k.col, k.row, 41);
                    if (n < 0.3f) px = mix(px, Rgb{0.86f, 0.74f, 0.58f}, wu < 0.5f ? 0.85f : 0.0f);  // a curtain
                    const float light = window_light(k.col, k.row, 13, 0.5f);
                    if (light > 0.0f) alpha = 1.0f - light;
                }
            }
            c.put(x, y, px, alpha);
        }
    }
    return c.take();
}

Bitmap facade_concrete() {
    Canvas c(256, 256);
    const Rgb tint{0.34f, 0.42f, 0.5f};
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const Cell k = cell_of(x, y, c.width(), c.height(), 4, 4);
            Rgb px;
            float alpha = 1.0f;
            if (k.v < 0.38f) {
                // The concrete band, streaked below the windows above.
                const float streak = 0.06f * smooth_noise(x, 0, 6, 256 / 6 + 1, 9) * k.v * 2.5f;
                px = Rgb{0.9f, 0.89f, 0.86f} * (0.93f + 0.07f * noise(x, y, 17) - streak);
                if (k.v > 0.33f) px = px * 0.8f;  // the shadow line under the band's lip
            } else {
                const bool mullion = k.u < 0.03f || k.u > 0.97f || std::abs(k.u - 0.5f) < 0.015f;
                px = mullion ? Rgb{0.55f, 0.57f, 0.6f} : glass(k.u, (k.v - 0.38f) / 0.62f, tint);
                if (!mullion) {
                    const float light = window_light(k.col * 2 + (k.u > 0.5f ? 1 : 0), k.row, 29, 0.4f);
                    if (light > 0.0f) alpha = 1.0f - light;
                }
            }
            c.put(x, y, px, alpha);
        }
    }
    return c.take();
}

Bitmap facade_classic() {
    Canvas c(256, 256);
    const Rgb stone{0.95f, 0.92f, 0.86f}, glass_tint{0.22f, 0.26f, 0.32f};
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const Cell k = cell_of(x, y, c.width(), c.height(), 4, 4);
            // Stone courses every 16 pixels.
            Rgb px = stone * (0.92f + 0.05f * noise(x / 32, y / 16, 31) + 0.03f * noise(x, y, 37));
            if (y % 16 == 0) px = px * 0.85f;
            float alpha = 1.0f;
            if (k.v > 0.9f) {
                px = Rgb{0.98f, 0.96f, 0.9f} * (k.v > 0.95f ? 0.78f : 1.0f);  // cornice with its shadow
            } else if (k.u < 0.1f || k.u > 0.9f) {
                px = px * 1.04f;  // pilasters
                if (k.u < 0.02f || k.u > 0.98f) px = px * 0.82f;
            } else if (inside(k.u, k.v, 0.3f, 0.12f, 0.7f, 0.78f)) {
                const float wu = (k.u - 0.3f) / 0.4f, wv = (k.v - 0.12f) / 0.66f;
                // A round-headed window: the top corners stay stone.
                const float du = wu - 0.5f, dv = wv - 0.2f;
                const bool in_arch = wv > 0.2f || du * du * 4.0f + dv * dv * 25.0f < 1.0f;
                if (in_arch) {
                    const bool bar = std::abs(wu - 0.5f) < 0.05f || std::abs(wv - 0.55f) < 0.03f;
                    px = bar ? Rgb{0.9f, 0.88f, 0.84f} : glass(wu, wv, glass_tint);
                    if (!bar) {
                        const float light = window_light(k.col, k.row, 43, 0.55f);
                        if (light > 0.0f) alpha = 1.0f - light;
                    }
                }
            } else if (inside(k.u, k.v, 0.26f, 0.78f, 0.74f, 0.83f)) {
                px = Rgb{0.99f, 0.97f, 0.92f};  // sill
            }
            c.put(x, y, px, alpha);
        }
    }
    return c.take();
}

Bitmap shopfront() {
    Canvas c(256, 128);
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const Cell k = cell_of(x, y, c.width(), c.height(), 2, 1);
            Rgb px{0.9f, 0.9f, 0.88f};
            float alpha = 1.0f;
            if (k.v < 0.2f) {
                // The sign band: a light board with dark lettering blocks.
                px = Rgb{0.97f, 0.97f, 0.95f};
                const bool letters = k.v > 0.06f && k.v < 0.14f && k.u > 0.2f && k.u < 0.8f &&
                                     static_cast<int>(k.u * 40.0f) % 3 != 0;
                if (letters) px = Rgb{0.2f, 0.2f, 0.22f};
            } else if (k.v < 0.24f) {
                px = Rgb{0.35f, 0.35f, 0.36f};  // awning shadow
            } else if (k.u < 0.06f || k.u > 0.94f || k.v > 0.94f) {
                px = Rgb{0.5f, 0.5f, 0.52f};  // piers and plinth
            } else if (k.col == 1 && k.u > 0.62f && k.u < 0.88f) {
                px = k.u > 0.74f && k.u < 0.76f ? Rgb{0.6f, 0.6f, 0.6f} : Rgb{0.3f, 0.24f, 0.2f};  // door
            } else {
                const float wu = k.u, wv = (k.v - 0.24f) / 0.7f;
                px = glass(wu, wv, Rgb{0.3f, 0.36f, 0.42f});
                // Goods on shelves behind the glass.
                if (wv > 0.55f && static_cast<int>(wu * 14.0f) % 2 == 0) px = mix(px, Rgb{0.8f, 0.55f, 0.4f}, 0.5f);
                alpha = 0.25f;  // shops stay lit at night
            }
            c.put(x, y, px, alpha);
        }
    }
    return c.take();
}

Bitmap roof() {
    Canvas c(128, 128);
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const float g = 0.78f + 0.14f * noise(x, y, 51) + 0.08f * smooth_noise(x, y, 16, 8, 53);
            Rgb px{g, g * 0.98f, g * 0.95f};
            if (smooth_noise(x, y, 32, 4, 57) > 0.72f) px = px * 0.7f;  // tar patches
            c.put(x, y, px);
        }
    }
    return c.take();
}

// Asphalt grain around 0.3.
Rgb asphalt(int x, int y, uint32_t salt) {
    const float g = 0.3f + 0.05f * noise(x, y, salt) + 0.03f * smooth_noise(x, y, 24, 256 / 24 + 1, salt + 1);
    return {g, g, g * 1.03f};
}

Bitmap asphalt_road() {
    // u runs along the road (12 units), v across it (the whole width).
    Canvas c(256, 256);
    const Rgb paint{0.92f, 0.92f, 0.88f}, yellow{0.95f, 0.78f, 0.25f};
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const float u = static_cast<float>(x) / 256.0f, v = static_cast<float>(y) / 256.0f;
            Rgb px = asphalt(x, y, 61);
            if ((v > 0.06f && v < 0.08f) || (v > 0.92f && v < 0.94f)) px = paint;  // edge lines
            if (std::abs(v - 0.5f) < 0.012f && u > 0.1f && u < 0.6f) px = yellow;  // centre dashes
            // Tyre wear in each lane.
            const float lane = std::abs(std::fmod(v * 2.0f, 1.0f) - 0.5f);
            if (lane > 0.22f && lane < 0.3f) px = px * 0.92f;
            c.put(x, y, px);
        }
    }
    return c.take();
}

Bitmap junction() {
    // A crossroads 22 units square: the 14-unit carriageways meet in the
    // middle, and a crossing with its stop line lies across each arm's end.
    Canvas c(256, 256);
    const float road = 14.0f / 22.0f;  // of the side
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / 256.0f - 0.5f;
            const float v = (static_cast<float>(y) + 0.5f) / 256.0f - 0.5f;
            Rgb px = asphalt(x, y, 73);
            const float along = std::max(std::abs(u), std::abs(v));
            const float across = std::abs(u) > std::abs(v) ? v : u;  // along the crossing's stripes' row
            const bool arm = along > road * 0.5f && std::abs(across) < road * 0.5f;
            if (arm) {
                const float in_band = (along - road * 0.5f) / (0.5f - road * 0.5f);  // 0 at the middle's edge
                const bool stripe = in_band > 0.12f && in_band < 0.82f && std::abs(across) < road * 0.46f &&
                                    std::fmod((across + 1.0f) * 22.0f / 1.1f, 1.0f) < 0.5f;
                if (stripe) px = Rgb{0.93f, 0.93f, 0.9f} * (0.94f + 0.06f * noise(x, y, 71));
            }
            const float dx = static_cast<float>(x) - 100.0f, dy = static_cast<float>(y) - 150.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r < 7.0f) px = (static_cast<int>(dx + 100.0f) / 3) % 2 == 0 ? Rgb{0.22f, 0.22f, 0.23f} : Rgb{0.36f, 0.36f, 0.36f};
            if (r >= 7.0f && r < 8.5f) px = Rgb{0.2f, 0.2f, 0.2f};
            c.put(x, y, px);
        }
    }
    return c.take();
}

Bitmap pavement() {
    Canvas c(128, 128);
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const int sx = x / 32, sy = y / 32;
            const bool joint = x % 32 == 0 || y % 32 == 0;
            const float g = joint ? 0.6f : 0.8f + 0.07f * noise(sx, sy, 79) + 0.04f * noise(x, y, 83);
            c.put(x, y, Rgb{g, g * 0.98f, g * 0.94f});
        }
    }
    return c.take();
}

Bitmap grass() {
    Canvas c(128, 128);
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const float n = 0.75f + 0.2f * noise(x, y, 89) + 0.15f * smooth_noise(x, y, 16, 8, 97);
            c.put(x, y, Rgb{0.8f * n, n, 0.7f * n});
        }
    }
    return c.take();
}

Bitmap water() {
    Canvas c(128, 128);
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const float w = smooth_noise(x, y * 3, 16, 8, 101);
            const float crest = w > 0.7f ? (w - 0.7f) * 2.0f : 0.0f;
            c.put(x, y, Rgb{0.8f + crest, 0.9f + crest, 1.0f} * (0.85f + 0.1f * w));
        }
    }
    return c.take();
}

Bitmap light_pool() {
    Canvas c(64, 64);
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
            const float r = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
            c.put(x, y, Rgb{1.0f, 1.0f, 1.0f}, (1.0f - r) * (1.0f - r));
        }
    }
    return c.take();
}

const bool kRegistered = [] {
    register_picture_maker("city/facade_office", facade_office);
    register_picture_maker("city/facade_brick", facade_brick);
    register_picture_maker("city/facade_concrete", facade_concrete);
    register_picture_maker("city/facade_classic", facade_classic);
    register_picture_maker("city/shopfront", shopfront);
    register_picture_maker("city/roof", roof);
    register_picture_maker("city/asphalt", asphalt_road);
    register_picture_maker("city/junction", junction);
    register_picture_maker("city/pavement", pavement);
    register_picture_maker("city/grass", grass);
    register_picture_maker("city/water", water);
    register_picture_maker("city/light_pool", light_pool);
    return true;
}();

}  // namespace
}  // namespace ish
