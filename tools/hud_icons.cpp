// Draws the HUD's icons from the project's own shapes: the form buttons
// (robot, leopard, car, bike, helicopter, plane), the padlock of a locked form,
// take-off and landing, the weapons (rocket, guns), pause, stop cruising, the
// vehicle panels' arrows, the target lock's crosshair and the hit marker.
//
//   hud_icons write DIR    writes DIR/<name>.png for every icon
//   hud_icons check DIR    exits 1 (naming each one) when a picture in DIR is
//                          not what this program draws (pixels compared, not
//                          the PNG bytes, which depend on the encoder)
//
// Each icon is a white shape with a soft dark rim, on a transparent square
// of kSize pixels, so it reads on any button colour and an Image's colour
// tints it. Shapes are signed distance functions in a square from -1 to 1
// (y up), sampled 4 × 4 times a pixel for smooth edges. The output is the
// same on every run and machine (no randomness, no fonts).
//
// Built and run by tools/make_hud_icons.sh; ctest checks the checked-in files.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 128;
constexpr float kRim = 0.07f;  // the dark rim's width, in shape units (2 = the whole icon)

struct V {
    float x, y;
};
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(V a, float s) { return {a.x * s, a.y * s}; }
float dot(V a, V b) { return a.x * b.x + a.y * b.y; }
float length(V a) { return std::sqrt(dot(a, a)); }

using Shape = std::function<float(V)>;

// ---- Primitives (negative inside) ----------------------------------------------
Shape circle(V c, float r) {
    return [=](V p) { return length(p - c) - r; };
}
Shape ring(V c, float r, float width) {
    return [=](V p) { return std::abs(length(p - c) - r) - width * 0.5f; };
}
// A box of half size `h` centred on `c`, its corners rounded by `r`.
Shape box(V c, V h, float r = 0.0f) {
    return [=](V p) {
        const V d{std::abs(p.x - c.x) - h.x + r, std::abs(p.y - c.y) - h.y + r};
        const V o{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
        return length(o) + std::min(std::max(d.x, d.y), 0.0f) - r;
    };
}
// A stroke from a to b, `r` thick on each side, with round ends.
Shape capsule(V a, V b, float r) {
    return [=](V p) {
        const V pa = p - a, ba = b - a;
        const float t = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
        return length(pa - ba * t) - r;
    };
}
// A closed polygon (any winding, not self-crossing).
Shape polygon(std::vector<V> v) {
    return [v = std::move(v)](V p) {
        float d = dot(p - v[0], p - v[0]);
        float s = 1.0f;
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            const V e = v[j] - v[i];
            const V w = p - v[i];
            const V b = w - e * std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
            d = std::min(d, dot(b, b));
            const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}
// The polygon and its mirror image across x = 0 (points given for x >= 0).
Shape mirrored(const std::vector<V>& half) {
    std::vector<V> left;
    for (const V& p : half) left.push_back({-p.x, p.y});
    const Shape a = polygon(half), b = polygon(left);
    return [=](V p) { return std::min(a(p), b(p)); };
}

// ---- Combinations ----------------------------------------------------------------
Shape join(std::vector<Shape> parts) {
    return [parts = std::move(parts)](V p) {
        float d = 1e9f;
        for (const Shape& s : parts) d = std::min(d, s(p));
        return d;
    };
}
Shape cut(Shape a, Shape b) {
    return [=](V p) { return std::max(a(p), -b(p)); };
}
Shape within(Shape a, Shape b) {
    return [=](V p) { return std::max(a(p), b(p)); };
}
// The shape turned by `degrees` (counter-clockwise) about the centre.
Shape turned(Shape s, float degrees) {
    const float c = std::cos(degrees * 3.14159265f / 180.0f), n = std::sin(degrees * 3.14159265f / 180.0f);
    return [=](V p) { return s({c * p.x + n * p.y, -n * p.x + c * p.y}); };
}
// The half plane y > at.
Shape above(float at) {
    return [=](V p) { return at - p.y; };
}

// ---- The icons ---------------------------------------------------------------------
Shape robot() {
    const Shape head = cut(box({0.0f, 0.56f}, {0.2f, 0.17f}, 0.06f), box({0.0f, 0.58f}, {0.13f, 0.045f}, 0.02f));
    const Shape torso = cut(polygon({{-0.4f, 0.33f}, {0.4f, 0.33f}, {0.27f, -0.22f}, {-0.27f, -0.22f}}),
                            ring({0.0f, 0.07f}, 0.09f, 0.06f));
    const Shape shoulders = join({circle({-0.52f, 0.25f}, 0.15f), circle({0.52f, 0.25f}, 0.15f)});
    const Shape arms = join({capsule({-0.57f, 0.16f}, {-0.66f, -0.3f}, 0.095f), capsule({0.57f, 0.16f}, {0.66f, -0.3f}, 0.095f)});
    const Shape hips = box({0.0f, -0.31f}, {0.27f, 0.07f}, 0.03f);
    const Shape legs = join({capsule({-0.16f, -0.36f}, {-0.2f, -0.8f}, 0.1f), capsule({0.16f, -0.36f}, {0.2f, -0.8f}, 0.1f)});
    const Shape feet = join({box({-0.23f, -0.86f}, {0.14f, 0.05f}, 0.03f), box({0.23f, -0.86f}, {0.14f, 0.05f}, 0.03f)});
    return join({head, torso, shoulders, arms, hips, legs, feet});
}

Shape leopard() {
    // A robot big cat seen from the side, running right, a gun turret on its back.
    const Shape body = capsule({-0.4f, 0.0f}, {0.28f, 0.06f}, 0.17f);
    const Shape neck = capsule({0.28f, 0.08f}, {0.5f, 0.16f}, 0.12f);
    const Shape head = join({circle({0.58f, 0.18f}, 0.13f), polygon({{0.62f, 0.27f}, {0.86f, 0.14f}, {0.84f, 0.08f}, {0.6f, 0.06f}})});
    const Shape ears = join({polygon({{0.5f, 0.26f}, {0.52f, 0.42f}, {0.6f, 0.3f}})});
    const Shape legs = join({capsule({0.3f, -0.04f}, {0.58f, -0.42f}, 0.065f), capsule({0.16f, -0.04f}, {0.0f, -0.46f}, 0.065f),
                             capsule({-0.3f, -0.04f}, {-0.08f, -0.44f}, 0.07f), capsule({-0.46f, -0.04f}, {-0.72f, -0.4f}, 0.07f)});
    const Shape tail = join({capsule({-0.54f, 0.06f}, {-0.76f, 0.22f}, 0.05f), capsule({-0.76f, 0.22f}, {-0.86f, 0.44f}, 0.045f),
                             capsule({-0.86f, 0.44f}, {-0.78f, 0.56f}, 0.04f)});
    const Shape turret = join({box({-0.08f, 0.3f}, {0.17f, 0.075f}, 0.04f), capsule({0.06f, 0.32f}, {0.38f, 0.38f}, 0.035f)});
    // A thin gap keeps the turret apart from the back.
    const Shape back = cut(join({body, neck, head, ears, legs, tail}), box({-0.08f, 0.205f}, {0.22f, 0.015f}));
    return join({back, within(turret, above(0.22f))});
}

Shape car() {
    // A low car seen from the side, nose right.
    const Shape body = polygon({{-0.86f, -0.2f}, {-0.84f, 0.06f}, {-0.5f, 0.12f}, {-0.26f, 0.36f}, {0.22f, 0.36f},
                                {0.46f, 0.1f}, {0.84f, 0.04f}, {0.88f, -0.2f}});
    const Shape windows = join({polygon({{-0.2f, 0.14f}, {-0.18f, 0.3f}, {-0.02f, 0.3f}, {-0.02f, 0.14f}}),
                                polygon({{0.04f, 0.14f}, {0.04f, 0.3f}, {0.19f, 0.3f}, {0.35f, 0.14f}})});
    const Shape arches = join({circle({-0.5f, -0.22f}, 0.23f), circle({0.52f, -0.22f}, 0.23f)});
    const Shape wheels = join({circle({-0.5f, -0.22f}, 0.17f), circle({0.52f, -0.22f}, 0.17f)});
    const Shape hubs = join({circle({-0.5f, -0.22f}, 0.06f), circle({0.52f, -0.22f}, 0.06f)});
    return join({cut(cut(body, windows), arches), cut(wheels, hubs)});
}

Shape bike() {
    const Shape wheels = join({ring({-0.55f, -0.33f}, 0.27f, 0.11f), ring({0.58f, -0.33f}, 0.27f, 0.11f),
                               circle({-0.55f, -0.33f}, 0.06f), circle({0.58f, -0.33f}, 0.06f)});
    const Shape body = polygon({{-0.38f, 0.02f}, {-0.2f, 0.2f}, {0.22f, 0.22f}, {0.38f, 0.06f}, {0.12f, -0.26f}, {-0.22f, -0.22f}});
    const Shape seat = capsule({-0.48f, 0.16f}, {-0.12f, 0.24f}, 0.06f);
    const Shape fork = capsule({0.58f, -0.33f}, {0.36f, 0.3f}, 0.05f);
    const Shape bar = capsule({0.36f, 0.3f}, {0.22f, 0.42f}, 0.045f);
    const Shape arm = capsule({-0.55f, -0.33f}, {-0.05f, -0.18f}, 0.055f);
    return join({wheels, body, seat, fork, bar, arm});
}

Shape helicopter() {
    const Shape cabin = cut(capsule({-0.12f, -0.02f}, {0.22f, -0.02f}, 0.26f),
                            polygon({{0.16f, 0.02f}, {0.47f, 0.02f}, {0.38f, 0.17f}, {0.16f, 0.17f}}));
    const Shape boom = capsule({-0.3f, 0.04f}, {-0.82f, 0.12f}, 0.065f);
    const Shape fin = polygon({{-0.78f, 0.1f}, {-0.92f, 0.38f}, {-0.8f, 0.38f}, {-0.7f, 0.14f}});
    const Shape mast = box({0.04f, 0.3f}, {0.05f, 0.06f}, 0.01f);
    const Shape rotor = capsule({-0.82f, 0.38f}, {0.86f, 0.38f}, 0.035f);
    const Shape skids = join({capsule({-0.36f, -0.44f}, {0.44f, -0.44f}, 0.035f), capsule({-0.14f, -0.24f}, {-0.2f, -0.44f}, 0.03f),
                              capsule({0.22f, -0.24f}, {0.26f, -0.44f}, 0.03f)});
    return join({cabin, boom, fin, mast, rotor, skids});
}

Shape plane() {
    // A jet from above, nose up.
    const Shape fuselage = join({capsule({0.0f, -0.7f}, {0.0f, 0.55f}, 0.1f), polygon({{-0.1f, 0.55f}, {0.1f, 0.55f}, {0.0f, 0.88f}})});
    const Shape wings = mirrored({{0.06f, 0.2f}, {0.86f, -0.22f}, {0.86f, -0.36f}, {0.06f, -0.12f}});
    const Shape tail = mirrored({{0.05f, -0.52f}, {0.38f, -0.76f}, {0.38f, -0.86f}, {0.05f, -0.74f}});
    return join({fuselage, wings, tail});
}

Shape padlock() {
    const Shape shackle = join({within(ring({0.0f, 0.2f}, 0.3f, 0.12f), above(0.2f)), capsule({-0.3f, 0.2f}, {-0.3f, -0.05f}, 0.06f),
                                capsule({0.3f, 0.2f}, {0.3f, -0.05f}, 0.06f)});
    const Shape body = box({0.0f, -0.32f}, {0.46f, 0.36f}, 0.09f);
    const Shape keyhole = join({circle({0.0f, -0.24f}, 0.09f), polygon({{-0.06f, -0.26f}, {0.06f, -0.26f}, {0.035f, -0.5f}, {-0.035f, -0.5f}})});
    return join({shackle, cut(body, keyhole)});
}

Shape take_off() {
    return join({polygon({{-0.46f, 0.1f}, {0.46f, 0.1f}, {0.0f, 0.72f}}), box({0.0f, -0.17f}, {0.14f, 0.29f}, 0.03f),
                 box({0.0f, -0.72f}, {0.72f, 0.07f}, 0.04f)});
}

Shape landing() {
    return join({polygon({{-0.46f, -0.12f}, {0.46f, -0.12f}, {0.0f, -0.56f}}), box({0.0f, 0.28f}, {0.14f, 0.42f}, 0.03f),
                 box({0.0f, -0.76f}, {0.72f, 0.07f}, 0.04f)});
}

Shape rocket() {
    const Shape body = capsule({0.0f, -0.3f}, {0.0f, 0.3f}, 0.16f);
    const Shape nose = polygon({{-0.16f, 0.3f}, {0.16f, 0.3f}, {0.0f, 0.74f}});
    const Shape fins = mirrored({{0.14f, -0.1f}, {0.36f, -0.46f}, {0.36f, -0.56f}, {0.14f, -0.42f}});
    const Shape flame = polygon({{-0.1f, -0.56f}, {0.1f, -0.56f}, {0.0f, -0.9f}});
    const Shape window = circle({0.0f, 0.14f}, 0.065f);
    return turned(join({cut(join({body, nose}), window), fins, flame}), -40.0f);
}

Shape guns() {
    // Three rounds standing side by side: pointed heads on their cases.
    std::vector<Shape> rounds;
    for (float x : {-0.46f, 0.0f, 0.46f}) {
        const Shape head = polygon({{x - 0.13f, -0.02f}, {x - 0.12f, 0.22f}, {x - 0.07f, 0.42f}, {x, 0.56f},
                                    {x + 0.07f, 0.42f}, {x + 0.12f, 0.22f}, {x + 0.13f, -0.02f}});
        const Shape casing = box({x, -0.32f}, {0.15f, 0.27f}, 0.02f);
        const Shape rim = box({x, -0.64f}, {0.17f, 0.05f}, 0.015f);
        rounds.push_back(join({head, casing, rim}));
    }
    // A gap between each head and its case.
    return cut(join(rounds), box({0.0f, -0.055f}, {0.8f, 0.025f}));
}

Shape pause() { return join({box({-0.24f, 0.0f}, {0.13f, 0.5f}, 0.05f), box({0.24f, 0.0f}, {0.13f, 0.5f}, 0.05f)}); }

// Stops an air form's cruising: a stop square in a ring.
Shape stop() { return join({ring({0.0f, 0.0f}, 0.72f, 0.12f), box({0.0f, 0.0f}, {0.32f, 0.32f}, 0.06f)}); }

Shape chevrons(bool up) {
    auto one = [](float y) {
        return join({capsule({-0.5f, y - 0.22f}, {0.0f, y + 0.22f}, 0.1f), capsule({0.0f, y + 0.22f}, {0.5f, y - 0.22f}, 0.1f)});
    };
    const Shape s = join({one(0.28f), one(-0.3f)});
    return up ? s : [s](V p) { return s({p.x, -p.y}); };
}

Shape arrow(bool right) {
    const Shape s = join({polygon({{-0.25f, 0.55f}, {0.5f, 0.0f}, {-0.25f, -0.55f}}), box({-0.42f, 0.0f}, {0.2f, 0.14f}, 0.03f)});
    return right ? s : [s](V p) { return s({-p.x, p.y}); };
}

// The target lock: four corner brackets and a centre dot.
Shape crosshair() {
    std::vector<Shape> parts{circle({0.0f, 0.0f}, 0.08f)};
    for (float sx : {-1.0f, 1.0f}) {
        for (float sy : {-1.0f, 1.0f}) {
            const V corner{0.78f * sx, 0.78f * sy};
            parts.push_back(capsule(corner, {corner.x - 0.34f * sx, corner.y}, 0.065f));
            parts.push_back(capsule(corner, {corner.x, corner.y - 0.34f * sy}, 0.065f));
        }
    }
    for (V d : {V{0.0f, 1.0f}, V{0.0f, -1.0f}, V{1.0f, 0.0f}, V{-1.0f, 0.0f}}) {
        parts.push_back(capsule(d * 0.52f, d * 0.3f, 0.04f));
    }
    return join(parts);
}

// A hit: four short strokes on the diagonals around the centre.
Shape hit_marker() {
    std::vector<Shape> parts;
    const float k = 0.7071f;
    for (V d : {V{k, k}, V{-k, k}, V{k, -k}, V{-k, -k}}) parts.push_back(capsule(d * 0.28f, d * 0.8f, 0.08f));
    return join(parts);
}

// A warning: an exclamation mark in a triangle (low hit points).
Shape warning() {
    const Shape triangle = polygon({{0.0f, 0.82f}, {0.86f, -0.66f}, {-0.86f, -0.66f}});
    const Shape mark = join({capsule({0.0f, 0.34f}, {0.0f, -0.14f}, 0.08f), circle({0.0f, -0.38f}, 0.09f)});
    return cut(triangle, mark);
}

struct Icon {
    const char* name;
    Shape shape;
};

std::vector<Icon> icons() {
    return {
        {"robot", robot()},
        {"leopard", leopard()},
        {"car", car()},
        {"bike", bike()},
        {"helicopter", helicopter()},
        {"plane", plane()},
        {"padlock", padlock()},
        {"take_off", take_off()},
        {"landing", landing()},
        {"rocket", rocket()},
        {"guns", guns()},
        {"pause", pause()},
        {"stop", stop()},
        {"throttle", chevrons(true)},
        {"brake", chevrons(false)},
        {"left", arrow(false)},
        {"right", arrow(true)},
        {"crosshair", crosshair()},
        {"hit_marker", hit_marker()},
        {"warning", warning()},
    };
}

// RGBA pixels: white where the shape is, a soft dark rim around it.
std::vector<uint8_t> draw(const Shape& shape) {
    constexpr int kSamples = 4;
    std::vector<uint8_t> px(static_cast<std::size_t>(kSize * kSize * 4), 0);
    const float unit = 2.0f / static_cast<float>(kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float fill = 0.0f, rim = 0.0f;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const V p{-1.0f + (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) * unit,
                              1.0f - (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) * unit};
                    const float d = shape(p);
                    if (d < 0.0f) fill += 1.0f;
                    // The rim fades out over its width.
                    if (d < kRim) rim += std::clamp(1.0f - std::max(d, 0.0f) / kRim, 0.0f, 1.0f);
                }
            }
            fill /= kSamples * kSamples;
            rim = rim / (kSamples * kSamples) * 0.6f;
            // White over the dark rim.
            const float a = fill + rim * (1.0f - fill);
            const float white = a > 0.0f ? fill / a : 0.0f;
            const float rim_shade = 0.08f;
            const float c = white + rim_shade * (1.0f - white);
            uint8_t* out = &px[static_cast<std::size_t>((y * kSize + x) * 4)];
            out[0] = out[1] = out[2] = static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
            out[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
        }
    }
    return px;
}

std::vector<uint8_t> png(const std::vector<uint8_t>& px) {
    std::vector<uint8_t> bytes;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            const auto* b = static_cast<const uint8_t*>(data);
            out->insert(out->end(), b, b + size);
        },
        &bytes, kSize, kSize, 4, px.data(), kSize * 4);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "write" && mode != "check") {
        std::cerr << "usage: hud_icons write|check DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[2];
    int differing = 0;
    for (const Icon& icon : icons()) {
        const std::vector<uint8_t> pixels = draw(icon.shape);
        const std::filesystem::path file = dir / (std::string(icon.name) + ".png");
        if (mode == "write") {
            const std::vector<uint8_t> bytes = png(pixels);
            std::filesystem::create_directories(dir);
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::cerr << "hud_icons: cannot write " << file.string() << "\n";
                return 1;
            }
            continue;
        }
        int w = 0, h = 0, channels = 0;
        uint8_t* kept = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
        const bool same = kept != nullptr && w == kSize && h == kSize &&
                          std::equal(pixels.begin(), pixels.end(), kept);
        if (!same) {
            std::cerr << "hud_icons: " << file.string()
                      << (kept != nullptr ? " differs from what tools/hud_icons.cpp draws" : " cannot be read")
                      << "; run tools/make_hud_icons.sh\n";
            ++differing;
        }
        stbi_image_free(kept);
    }
    return differing == 0 ? 0 : 1;
}
