// Makes the start-up screens' files in the asset folder from the project's
// own code: the three pictures, drawn here, and the enciphered privacy text.
//
//   startup_assets pictures DIR        writes DIR/UserSplash.jpg, ConsentS1.jpg, ConsentS2.jpg
//   startup_assets encipher IN OUT [SALT]   enciphers the text file IN into OUT
//   startup_assets decipher IN         prints the text of an enciphered file
//
// Built and run by tools/make_startup_assets.sh.
#include "game/startup/StringCipher.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Channels run from 0 to 1. Nothing here enforces that range; write_jpg clamps each channel when
// it turns the picture into bytes.
struct Rgb {
    float r, g, b;
};

// Clamping t keeps the result between a and b, so callers may pass an alpha above 1 or a negative
// gradient fraction without overshooting either colour.
Rgb mix(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Takes 0xRRGGBB. For example 0xd9622b splits into 217, 98 and 43, giving about 0.85, 0.38 and
// 0.17.
Rgb hex(uint32_t v) {
    return {static_cast<float>((v >> 16) & 0xff) / 255.0f, static_cast<float>((v >> 8) & 0xff) / 255.0f,
            static_cast<float>(v & 0xff) / 255.0f};
}

// A small deterministic generator, so the pictures are the same on every run.
struct Rng {
    // Must start non-zero: the shifts and xors in next() turn 0 into 0 again, and each draw would
    // then be the same.
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Moves in steps of 1/100000 of the range. The remainder is at most 99999, so the fraction
    // stays below 1.
    float uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() % 100000) / 100000.0f; }
};

// Pixels are stored row by row from the top left, y growing downwards, and start black. Later
// shapes cover earlier ones, so a picture is drawn from back to front.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h), Rgb{0, 0, 0}) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Dropping pixels outside the canvas here lets disc and glow loop over their whole bounding
    // box, even where a shape hangs over an edge.
    void blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0.0f) return;
        Rgb& p = px_[static_cast<std::size_t>(y * w_ + x)];
        p = mix(p, c, a);
    }
    // Stops must be in ascending order, with positions from 0 (top row) to 1 (bottom row). In a
    // 720-row picture, row 200 has t = 200/719, about 0.278; between stops at 0 and 0.45 that is
    // about 62% of the way to the second colour.
    void vertical_gradient(const std::vector<std::pair<float, Rgb>>& stops) {
        for (int y = 0; y < h_; ++y) {
            const float t = static_cast<float>(y) / static_cast<float>(h_ - 1);
            Rgb c = stops.front().second;
            for (std::size_t i = 1; i < stops.size(); ++i) {
                if (t <= stops[i].first) {
                    const float span = stops[i].first - stops[i - 1].first;
                    c = mix(stops[i - 1].second, stops[i].second, span > 0 ? (t - stops[i - 1].first) / span : 1.0f);
                    break;
                }
                // Reached when t lies past this stop, so rows below the last stop keep its colour.
                c = stops[i].second;
            }
            for (int x = 0; x < w_; ++x) px_[static_cast<std::size_t>(y * w_ + x)] = c;
        }
    }
    // Truncating the start and rounding the end up paints partly covered pixels in full: x from
    // 10.4 to 20.2 fills columns 10 to 20. The right and bottom limits are exclusive, so
    // whole-number rectangles that share an edge don't overlap.
    void rect(float x0, float y0, float x1, float y1, Rgb c, float a = 1.0f) {
        for (int y = std::max(0, static_cast<int>(y0)); y < std::min(h_, static_cast<int>(std::ceil(y1))); ++y) {
            for (int x = std::max(0, static_cast<int>(x0)); x < std::min(w_, static_cast<int>(std::ceil(x1))); ++x) {
                blend(x, y, c, a);
            }
        }
    }
    // A disc with a soft edge of `soft` pixels; `a` at its centre.
    void disc(float cx, float cy, float radius, Rgb c, float a = 1.0f, float soft = 1.5f) {
        const int x0 = static_cast<int>(cx - radius - soft), x1 = static_cast<int>(cx + radius + soft) + 1;
        const int y0 = static_cast<int>(cy - radius - soft), y1 = static_cast<int>(cy + radius + soft) + 1;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
                // Gives 1 up to radius - soft, 0.5 at the radius and 0 from radius + soft, so soft
                // must be above 0. A disc smaller than its soft edge never reaches full alpha:
                // radius 0.6 with soft 0.8 gives 1.4/1.6 = 0.875 at the centre.
                const float edge = std::clamp((radius + soft - d) / (2.0f * soft), 0.0f, 1.0f);
                blend(x, y, c, a * edge);
            }
        }
    }
    // A glow: alpha falls from `a` at the centre to 0 at `radius`.
    void glow(float cx, float cy, float radius, Rgb c, float a) {
        for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y) {
            for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
                const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy) / radius;
                // The squared falloff keeps the light near the centre: halfway out only a quarter
                // of `a` is left. The test also drops the corners of the bounding square.
                if (d < 1.0f) blend(x, y, c, a * (1.0f - d) * (1.0f - d));
            }
        }
    }
    // A filled polygon (even-odd rule), sampled at pixel centres.
    void polygon(const std::vector<std::pair<float, float>>& pts, Rgb c, float a = 1.0f) {
        // With no points these start values survive, the first row lies below the last, and
        // nothing is drawn.
        float ymin = 1e9f, ymax = -1e9f;
        for (auto [x, y] : pts) {
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }
        for (int y = std::max(0, static_cast<int>(ymin)); y <= std::min(h_ - 1, static_cast<int>(ymax)); ++y) {
            const float sy = static_cast<float>(y) + 0.5f;
            std::vector<float> xs;
            for (std::size_t i = 0; i < pts.size(); ++i) {
                auto [ax, ay] = pts[i];
                // The modulo joins the last point back to the first, so callers don't repeat the
                // starting point.
                auto [bx, by] = pts[(i + 1) % pts.size()];
                // Each edge includes its upper end but not its lower one, so a vertex shared by
                // two edges on the way down counts once. Horizontal edges never match, which also
                // keeps by - ay from being 0. For (370,160), (430,160), (430,220), row 189 samples
                // at 189.5 and crosses at x = 430 and x = 399.5.
                if ((ay <= sy && by > sy) || (by <= sy && ay > sy)) xs.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
            }
            std::sort(xs.begin(), xs.end());
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                // Rounding both crossings picks the pixels whose centres lie between them, so two
                // polygons sharing an edge neither overlap nor leave a gap.
                for (int x = std::max(0, static_cast<int>(std::lround(xs[i]))); x < std::min(w_, static_cast<int>(std::lround(xs[i + 1]))); ++x) {
                    blend(x, y, c, a);
                }
            }
        }
    }
    // A thick line with round ends.
    void line(float x0, float y0, float x1, float y1, float thickness, Rgb c, float a = 1.0f) {
        const float len = std::hypot(x1 - x0, y1 - y0);
        const int steps = std::max(1, static_cast<int>(len / (thickness * 0.25f)));
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thickness * 0.5f, c, a, 1.0f);
        }
    }
    // Darkens whatever is already on the canvas, so it belongs after all other drawing.
    void vignette(float strength) {
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const float dx = (static_cast<float>(x) / w_ - 0.5f) * 2.0f, dy = (static_cast<float>(y) / h_ - 0.5f) * 2.0f;
                // Halving the sum makes d reach 1 in the corners and about 0.5 in the middle of
                // each side; a strength of 0.55 darkens those by 55% and about 27%.
                const float d = std::clamp((dx * dx + dy * dy) * 0.5f, 0.0f, 1.0f);
                blend(x, y, Rgb{0, 0, 0}, strength * d);
            }
        }
    }
    bool write_jpg(const std::string& file) const {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(w_ * h_ * 3));
        for (std::size_t i = 0; i < px_.size(); ++i) {
            bytes[i * 3 + 0] = static_cast<unsigned char>(std::lround(std::clamp(px_[i].r, 0.0f, 1.0f) * 255.0f));
            bytes[i * 3 + 1] = static_cast<unsigned char>(std::lround(std::clamp(px_[i].g, 0.0f, 1.0f) * 255.0f));
            bytes[i * 3 + 2] = static_cast<unsigned char>(std::lround(std::clamp(px_[i].b, 0.0f, 1.0f) * 255.0f));
        }
        // The bytes are tightly packed RGB rows, 88 is the JPEG quality, and the library returns 0
        // when it fails.
        return stbi_write_jpg(file.c_str(), w_, h_, 3, bytes.data(), 88) != 0;
    }

private:
    int w_, h_;
    std::vector<Rgb> px_;
};

// A row of buildings along `ground` with lit windows.
void skyline(Canvas& c, Rng& rng, float ground, float min_h, float max_h, Rgb body, Rgb window, float lit) {
    // Starting left of the canvas lets the first building be cut by the edge instead of beginning
    // exactly on it.
    float x = -20.0f;
    while (x < static_cast<float>(c.width())) {
        const float w = rng.uniform(40.0f, 110.0f);
        const float h = rng.uniform(min_h, max_h);
        c.rect(x, ground - h, x + w, ground, body);
        if (rng.next() % 3 == 0) c.rect(x + w * 0.45f, ground - h - 30.0f, x + w * 0.5f, ground - h, body);  // mast
        // The loop limits keep each 6 by 8 window inside its wall: the last row ends above the
        // ground and the last column short of the right side.
        for (float wy = ground - h + 12.0f; wy < ground - 10.0f; wy += 16.0f) {
            for (float wx = x + 8.0f; wx < x + w - 10.0f; wx += 14.0f) {
                // Brightness is drawn only for lit windows, so changing `lit` shifts the random
                // sequence for everything that follows, including a later skyline using the same
                // generator.
                if (rng.uniform(0.0f, 1.0f) < lit) c.rect(wx, wy, wx + 6.0f, wy + 8.0f, window, rng.uniform(0.5f, 0.95f));
            }
        }
        x += w + rng.uniform(2.0f, 14.0f);
    }
}

// The robot standing guard over the city, as a dark silhouette with a
// glowing visor; `s` scales it, (cx, foot) is where it stands.
void robot(Canvas& c, float cx, float foot, float s, Rgb body, Rgb visor) {
    // Body parts are given in units measured up from the foot and sideways from the middle, so y
    // is flipped here. With cx 640, foot 690 and s 1, the head (-45, 360, 45, 440) covers x 595 to
    // 685 and y 250 to 330.
    auto R = [&](float x0, float y0, float x1, float y1) { c.rect(cx + x0 * s, foot - y1 * s, cx + x1 * s, foot - y0 * s, body); };
    R(-70, 0, -20, 190);     // left leg
    R(20, 0, 70, 190);       // right leg
    R(-90, 0, -10, 30);      // feet
    R(10, 0, 90, 30);
    R(-95, 180, 95, 360);    // torso
    c.polygon({{cx - 130 * s, foot - 360 * s}, {cx + 130 * s, foot - 360 * s}, {cx + 95 * s, foot - 300 * s},
               {cx - 95 * s, foot - 300 * s}}, body);  // shoulders
    R(-175, 190, -125, 350); // arms
    R(125, 190, 175, 350);
    R(-190, 150, -110, 200); // fists
    R(110, 150, 190, 200);
    R(-150, 350, -100, 400); // shoulder cannons
    R(100, 350, 150, 400);
    R(-45, 360, 45, 440);    // head
    c.rect(cx - 35 * s, foot - 420 * s, cx + 35 * s, foot - 400 * s, visor);
    c.glow(cx, foot - 410 * s, 90 * s, visor, 0.5f);
    c.glow(cx, foot - 270 * s, 40 * s, visor, 0.6f);  // chest core
    c.disc(cx, foot - 270 * s, 12 * s, visor);
}

bool splash(const std::string& file) {
    Canvas c(1280, 720);
    c.vertical_gradient({{0.0f, hex(0x0d0b26)}, {0.45f, hex(0x3b1f5c)}, {0.72f, hex(0xd9622b)}, {0.82f, hex(0xf2a541)},
                         {1.0f, hex(0x1a1020)}});
    // The stars and both skylines draw from this one generator in turn, so adding or removing a
    // draw changes all that comes after it.
    Rng rng{20261222u};
    for (int i = 0; i < 140; ++i) c.disc(rng.uniform(0, 1280), rng.uniform(0, 260), rng.uniform(0.6f, 1.6f), hex(0xfff5e0), rng.uniform(0.3f, 0.9f), 0.8f);
    c.glow(640, 560, 420, hex(0xffc266), 0.55f);
    c.disc(640, 560, 70, hex(0xffe3a3), 0.9f, 3.0f);
    // The farther row comes first, in a lighter colour with fewer lit windows, so the nearer,
    // darker row overlaps it and both stand in front of the sun.
    skyline(c, rng, 600, 80, 230, hex(0x472a4f), hex(0xffd08a), 0.10f);
    skyline(c, rng, 640, 60, 180, hex(0x24172e), hex(0xffc870), 0.25f);
    // Starts 10 pixels above the nearer row's base to cover its lower edge. The robot is drawn
    // afterwards so its legs stand on top.
    c.rect(0, 630, 1280, 720, hex(0x120b18));
    robot(c, 640, 690, 1.0f, hex(0x0b0710), hex(0x4ff0ff));
    c.vignette(0.55f);
    return c.write_jpg(file);
}

// A faint hexagon grid over the whole picture.
void hex_grid(Canvas& c, Rgb colour, float alpha) {
    const float r = 38.0f;
    // Spacing for hexagons standing on a point: r is centre to corner, columns are r times the
    // square root of 3 apart (about 65.8) and rows 1.5 r apart (57).
    const float dx = r * 1.7320508f, dy = r * 1.5f;
    for (int row = -1; row * dy < c.height() + r; ++row) {
        for (int col = -1; col * dx < c.width() + r; ++col) {
            // Odd rows shift by half a column to interlock. For row -1 the remainder is -1, which
            // still counts as odd.
            const float cx = col * dx + (row % 2 ? dx * 0.5f : 0.0f), cy = row * dy;
            for (int k = 0; k < 6; ++k) {
                const float a0 = (60.0f * k + 30.0f) * 3.14159265f / 180.0f, a1 = (60.0f * (k + 1) + 30.0f) * 3.14159265f / 180.0f;
                c.line(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1), 1.6f, colour, alpha);
            }
        }
    }
}

void shield(Canvas& c, float cx, float cy, float s, Rgb rim, Rgb face) {
    // Scales the outline about (cx, cy) by k, so the same shape serves for both rim and face.
    auto outline = [&](float k) {
        std::vector<std::pair<float, float>> p;
        p.push_back({cx, cy - 170 * s * k});
        p.push_back({cx + 140 * s * k, cy - 120 * s * k});
        p.push_back({cx + 130 * s * k, cy + 30 * s * k});
        p.push_back({cx + 70 * s * k, cy + 130 * s * k});
        p.push_back({cx, cy + 180 * s * k});
        p.push_back({cx - 70 * s * k, cy + 130 * s * k});
        p.push_back({cx - 130 * s * k, cy + 30 * s * k});
        p.push_back({cx - 140 * s * k, cy - 120 * s * k});
        return p;
    };
    c.glow(cx, cy, 300 * s, rim, 0.35f);
    c.polygon(outline(1.0f), rim);
    // The smaller face leaves the outer 14% showing as a rim, about 31 pixels at the top when s is
    // 1.3.
    c.polygon(outline(0.86f), face);
}

bool consent_question(const std::string& file) {
    Canvas c(1280, 720);
    c.vertical_gradient({{0.0f, hex(0x0b1f33)}, {1.0f, hex(0x06303a)}});
    hex_grid(c, hex(0x3fd0c9), 0.10f);
    shield(c, 300, 360, 1.3f, hex(0x3fd0c9), hex(0x0e3d4a));
    c.line(220, 370, 285, 440, 26, hex(0xffffff));
    // Starts where the first stroke ends; the round ends merge into a clean corner for the tick.
    c.line(285, 440, 400, 290, 26, hex(0xffffff));
    c.vignette(0.5f);
    return c.write_jpg(file);
}

bool consent_details(const std::string& file) {
    Canvas c(1280, 720);
    c.vertical_gradient({{0.0f, hex(0x1b1436)}, {1.0f, hex(0x0b2233)}});
    hex_grid(c, hex(0x8f7bff), 0.09f);
    c.glow(300, 360, 360, hex(0x8f7bff), 0.3f);
    c.rect(170, 160, 430, 540, hex(0xe9e6ff));  // the page
    // Paints over the page's top right corner in the gradient's top colour, so it looks cut away;
    // the next triangle shares the diagonal and forms the folded flap.
    c.polygon({{370, 160}, {430, 160}, {430, 220}}, hex(0x1b1436));
    c.polygon({{370, 160}, {430, 220}, {370, 220}}, hex(0xb9b2ea));
    // Every third line of text stops at 330 instead of 400, like the end of a paragraph.
    for (int i = 0; i < 9; ++i) c.rect(200, 250 + i * 30.0f, i % 3 == 2 ? 330 : 400, 262 + i * 30.0f, hex(0x6d64a8));
    c.disc(410, 500, 80, hex(0x8f7bff));  // the lock
    c.rect(360, 490, 460, 570, hex(0x2a2158));
    c.line(380, 490, 380, 455, 16, hex(0x2a2158));
    c.line(440, 490, 440, 455, 16, hex(0x2a2158));
    c.line(380, 455, 410, 430, 16, hex(0x2a2158));
    c.line(410, 430, 440, 455, 16, hex(0x2a2158));
    c.disc(410, 525, 12, hex(0xe9e6ff));
    c.vignette(0.5f);
    return c.write_jpg(file);
}

// Returns the exit code for a wrong command line, 2, which main keeps apart from 1 for a failed
// job.
int usage() {
    std::cerr << "usage: startup_assets pictures DIR | encipher IN OUT [SALT] | decipher IN\n";
    return 2;
}

std::string read_all(const std::string& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    // Records only whether the file opened, so an empty file gives an empty string with ok still
    // true. Binary mode keeps line endings unchanged.
    ok = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "pictures" && argc == 3) {
        const std::string dir = argv[2];
        // Stops at the first picture that fails, so the later ones are then not attempted.
        const bool ok = splash(dir + "/UserSplash.jpg") && consent_question(dir + "/ConsentS1.jpg") &&
                        consent_details(dir + "/ConsentS2.jpg");
        if (!ok) std::cerr << "startup_assets: cannot write the pictures into " << dir << "\n";
        return ok ? 0 : 1;
    }
    if (command == "encipher" && (argc == 4 || argc == 5)) {
        bool ok = false;
        const std::string plain = read_all(argv[2], ok);
        if (!ok) {
            std::cerr << "startup_assets: cannot read " << argv[2] << "\n";
            return 1;
        }
        // The salt is read as hexadecimal, with or without 0x: "1f" means 31.
        const uint32_t salt = argc == 5 ? static_cast<uint32_t>(std::stoul(argv[4], nullptr, 16)) : 0x5eed2026u;
        // Opening truncates OUT, which is why the input has been read completely by now.
        std::ofstream out(argv[3], std::ios::binary);
        out << StringCipher::encipher(plain, salt);
        if (!out) {
            std::cerr << "startup_assets: cannot write " << argv[3] << "\n";
            return 1;
        }
        return 0;
    }
    if (command == "decipher" && argc == 3) {
        bool ok = false;
        const std::string text = read_all(argv[2], ok);
        std::string problem;
        // Deciphering is tried only on a file that opened; `problem` is shown only when that step
        // itself fails.
        const auto plain = ok ? StringCipher::decipher(text, problem) : std::nullopt;
        if (!plain) {
            std::cerr << "startup_assets: " << argv[2] << ": " << (ok ? problem : "cannot be read") << "\n";
            return 1;
        }
        // No newline is added, so redirected output holds just the deciphered text.
        std::cout << *plain;
        return 0;
    }
    return usage();
}
