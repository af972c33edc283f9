// Rendering: primitive meshes, culling, batching and blob shadows without a
// GPU, and the real drawing path offscreen (SDL_VIDEODRIVER=offscreen on the
// software rasteriser): sky, lit boxes, particles, texts and images at two
// window sizes, read back as pixels; the window's events feeding the input
// state; screenshots; headless runs that draw nothing.
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Camera.h"
#include "engine/render/EventPump.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/FramePacer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PictureMakers.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/StaticBatch.h"
#include "engine/render/TextLayout.h"
#include "engine/render/WorldCollector.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UI.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace ish;

namespace {

constexpr double kFrame = 1.0 / 60.0;
const glm::vec3 kSky{0.2f, 0.4f, 0.8f};

EngineConfig windowed(std::filesystem::path data_dir = {}) {
    EngineConfig c;
    c.headless = false;
    c.data_dir = std::move(data_dir);
    return c;
}

std::filesystem::path fresh_dir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("ish_render_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A pixel against a colour in 0..1, each channel within `tolerance` of 255.
::testing::AssertionResult near(glm::u8vec4 pixel, glm::vec3 expected, int tolerance = 3) {
    for (int i = 0; i < 3; ++i) {
        const int want = static_cast<int>(std::lround(std::clamp(expected[i], 0.0f, 1.0f) * 255.0f));
        if (std::abs(static_cast<int>(pixel[i]) - want) > tolerance) {
            return ::testing::AssertionFailure() << "pixel (" << int(pixel.r) << ", " << int(pixel.g) << ", "
                                                 << int(pixel.b) << ") is not near (" << std::lround(expected.r * 255)
                                                 << ", " << std::lround(expected.g * 255) << ", "
                                                 << std::lround(expected.b * 255) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The box around the pixels for which `pick` holds, within [x0, x1) × [y0, y1).
struct Ink {
    int count = 0;
    glm::ivec2 min{1 << 30};
    glm::ivec2 max{-1};
    [[nodiscard]] glm::ivec2 size() const { return count == 0 ? glm::ivec2(0) : max - min + 1; }
};
template <typename Pick>
Ink ink(const Bitmap& b, Pick pick, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = b.width;
    if (y1 < 0) y1 = b.height;
    Ink out;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (!pick(b.at(x, y))) continue;
            ++out.count;
            out.min = glm::min(out.min, glm::ivec2(x, y));
            out.max = glm::max(out.max, glm::ivec2(x, y));
        }
    }
    return out;
}
bool whitish(glm::u8vec4 p) { return p.r > 200 && p.g > 200 && p.b > 200; }

// ---- Scene helpers -----------------------------------------------------------------------

SceneObject& add_camera(Engine& e, glm::vec3 position, glm::vec3 look_at) {
    SceneObject& cam = e.create_object("Main Camera");
    cam.set_tag("MainCamera");
    cam.add_component<Camera>();
    cam.transform().set_position(position);
    cam.transform().look_at(look_at);
    return cam;
}

// One uniform sky colour, no fog, a sun shining from behind-above a camera
// that looks along +Z.
RenderSettings& plain_look(Engine& e, std::string shadows = "blob") {
    SceneObject& o = e.create_object("Look");
    RenderSettings& s = o.add_component<RenderSettings>();
    s.fog = false;
    s.sky_top = s.sky_horizon = s.sky_ground = glm::vec4(kSky, 1.0f);
    s.shadows = std::move(shadows);
    SceneObject& sun = e.create_object("Sun");
    sun.add_component<Light>();
    sun.transform().set_euler_angles({30, 0, 0});
    return s;
}

MeshRenderer& add_mesh(Engine& e, const char* mesh, glm::vec3 position, glm::vec4 colour, SceneObject* parent = nullptr,
                       glm::vec3 scale = glm::vec3(1.0f)) {
    SceneObject& o = e.create_object(mesh, parent);
    MeshRenderer& r = o.add_component<MeshRenderer>();
    r.mesh = mesh;
    r.material().colour = colour;
    o.transform().set_position(position);
    o.transform().set_local_scale(scale);
    return r;
}

SceneObject& add_canvas(Engine& e) {
    SceneObject& c = e.create_object("Canvas");
    c.add_component<Canvas>();
    return c;
}

// An element at `position` (top-left, canvas units) of `size` under `parent`.
SceneObject& add_element(Engine& e, SceneObject& parent, const char* name, glm::vec2 position, glm::vec2 size) {
    SceneObject& o = e.create_object(name, &parent);
    RectTransform& rt = o.add_component<RectTransform>();
    rt.set_anchor({0, 0});
    rt.pivot = {0, 0};
    rt.position = position;
    rt.size = size;
    return o;
}

Image& add_image(Engine& e, SceneObject& parent, const char* name, glm::vec2 position, glm::vec2 size, glm::vec4 colour) {
    Image& image = add_element(e, parent, name, position, size).add_component<Image>();
    image.colour = colour;
    return image;
}

Text& add_text(Engine& e, SceneObject& parent, const char* name, glm::vec2 position, glm::vec2 size,
               const std::string& content, int font_size) {
    Text& text = add_element(e, parent, name, position, size).add_component<Text>();
    text.text = content;
    text.font_size = font_size;
    return text;
}

// A city of `count` boxes under one StaticBatch, on a ground plane, in rows
// along +Z: 40 boxes across (x), streets every 6 units.
StaticBatch& build_city(Engine& e, int count) {
    SceneObject& city = e.create_object("City");
    StaticBatch& batch = city.add_component<StaticBatch>();
    add_mesh(e, "plane", {0, 0, 0}, {0.5f, 0.55f, 0.45f, 1}, &city, {40, 1, 40});
    for (int i = 0; i < count; ++i) {
        const int col = i % 40;
        const int row = i / 40;
        const float height = 2.0f + static_cast<float>((i * 7) % 5) * 2.0f;
        const glm::vec4 colour(0.5f + 0.1f * static_cast<float>(i % 5), 0.5f, 0.6f - 0.1f * static_cast<float>(i % 3), 1.0f);
        add_mesh(e, "box", {-117.0f + 6.0f * static_cast<float>(col), height * 0.5f, -147.0f + 6.0f * static_cast<float>(row)},
                 colour, &city, {4, height, 4});
    }
    return batch;
}

class Offscreen : public ::testing::Test {
protected:
    void open(int width = 640, int height = 360, std::filesystem::path data_dir = {}) {
        engine = std::make_unique<Engine>(windowed(std::move(data_dir)));
        renderer = engine->get<Renderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->open_window({width, height, false, false})) << renderer->error();
    }
    Bitmap frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->step(kFrame);
        return renderer->read_pixels();
    }
    std::unique_ptr<Engine> engine;
    Renderer* renderer = nullptr;
};

// ---- The offscreen frame --------------------------------------------------------------------

TEST_F(Offscreen, SkyLitBoxAndTextShowInRealPixels) {
    open();
    add_camera(*engine, {0, 1, -6}, {0, 1, 0});
    plain_look(*engine);
    const glm::vec4 red(0.8f, 0.1f, 0.1f, 1.0f);
    add_mesh(*engine, "box", {0, 1, 0}, red, nullptr, {2, 2, 2});
    SceneObject& canvas = add_canvas(*engine);
    Text& title = add_text(*engine, canvas, "Title", {40, 20}, {1200, 100}, "IRONSHIFT", 64);
    title.colour = glm::vec4(1.0f);

    const Bitmap b = frame();
    ASSERT_EQ(b.width, 640);
    ASSERT_EQ(b.height, 360);
    // The sky at the top corners, away from the title.
    EXPECT_TRUE(near(b.at(2, 2), kSky));
    EXPECT_TRUE(near(b.at(637, 100), kSky));
    // The box's face toward the camera is lit by the sun behind the camera:
    // colour × (ambient × sky light + sun × cos 30°), with the Light's defaults.
    const glm::vec3 ambient(0.42f, 0.46f, 0.55f), sun(1.0f, 0.93f, 0.80f);
    const glm::vec3 lit = glm::vec3(red) * (ambient * 0.82f + sun * std::cos(glm::radians(30.0f)));
    EXPECT_TRUE(near(b.at(320, 200), lit, 4));
    // The title's letters are white pixels inside its rectangle (canvas
    // units at half scale: 20..620 × 10..60), and nowhere else.
    const Ink letters = ink(b, whitish, 20, 10, 620, 60);
    EXPECT_GT(letters.count, 300);
    EXPECT_EQ(ink(b, whitish, 0, 60, 640, 360).count, 0);
    EXPECT_LT(letters.min.x, 40);
    EXPECT_EQ(renderer->stats().frames_drawn, 2u) << "the frame of step() and the one read back";
}

TEST_F(Offscreen, MaterialsShowTheirPictureUprightAndTheirEmission) {
    // A 2 × 2 picture: red and green on top, blue and white below.
    const auto dir = fresh_dir("material");
    Bitmap four;
    four.width = 2;
    four.height = 2;
    four.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(Screenshot::write_png(four, dir / "four.png"));

    open();
    // No light: surfaces show their colours as authored.
    add_camera(*engine, {0, 0, -2}, {0, 0, 0});
    RenderSettings& look = engine->create_object("Look").add_component<RenderSettings>();
    look.fog = false;
    MeshRenderer& sign = add_mesh(*engine, "quad", {-0.6f, 0, 0}, {1, 1, 1, 1}, nullptr, {1, 1, 1});
    sign.material().picture = (dir / "four.png").string();
    MeshRenderer& lamp = add_mesh(*engine, "box", {0.6f, 0, 0}, {0, 0, 0, 1}, nullptr, {0.5f, 0.5f, 0.5f});
    lamp.material().emissive = {0.5f, 0.25f, 0.0f, 1};

    const Bitmap b = frame();
    const Camera& cam = *engine->find("Main Camera")->get_component<Camera>();
    auto at = [&](glm::vec3 world) {
        const glm::vec3 p = cam.world_to_screen_point(world);
        return b.at(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_TRUE(near(at({-0.85f, 0.25f, 0}), {1, 0, 0})) << "top left";
    EXPECT_TRUE(near(at({-0.35f, 0.25f, 0}), {0, 1, 0})) << "top right";
    EXPECT_TRUE(near(at({-0.85f, -0.25f, 0}), {0, 0, 1})) << "bottom left";
    EXPECT_TRUE(near(at({-0.35f, -0.25f, 0}), {1, 1, 1})) << "bottom right";
    EXPECT_TRUE(near(at({0.6f, 0, -0.25f}), {0.5f, 0.25f, 0}));
}

TEST(OpenGlEs, TheSameFrameDrawsOnAPhonesContext) {
    // Every shader also compiles as GLSL ES 3.00: the frame drawn on an ES
    // context matches the desktop one.
    std::vector<Bitmap> frames;
    for (const bool gles : {false, true}) {
        Engine engine(windowed());
        Renderer& r = *engine.get<Renderer>();
        WindowOptions options{320, 180, false, false};
        options.prefer_gles = gles;
        ASSERT_TRUE(r.open_window(options)) << r.error();
        EXPECT_EQ(r.window()->gles(), gles) << r.window()->gl_description();
        add_camera(engine, {0, 3, -8}, {0, 0.5f, 0});
        plain_look(engine, "map");
        add_mesh(engine, "plane", {0, 0, 0}, {0.4f, 0.6f, 0.3f, 1});
        add_mesh(engine, "sphere", {0, 1, 0}, {0.9f, 0.3f, 0.2f, 1});
        SceneObject& canvas = add_canvas(engine);
        add_text(engine, canvas, "Label", {20, 20}, {600, 80}, "Ready", 48);
        Image& ring = add_image(engine, canvas, "Ring", {900, 40}, {200, 200}, {1, 1, 0, 1});
        ring.fill_method = FillMethod::Radial;
        ring.set_fill_amount(0.4f);
        engine.step(kFrame);
        frames.push_back(r.read_pixels());
    }
    ASSERT_EQ(frames[0].pixels.size(), frames[1].pixels.size());
    int differing = 0;
    for (std::size_t i = 0; i < frames[0].pixels.size(); ++i) {
        if (std::abs(frames[0].pixels[i] - frames[1].pixels[i]) > 2) ++differing;
    }
    EXPECT_LT(differing, static_cast<int>(frames[0].pixels.size() / 500)) << "channels differing";
}

TEST_F(Offscreen, TheSkyPictureTurnsWithItsRotationInDegrees) {
    // A panorama whose left half (u < 0.5) is red and right half blue: seen
    // along +Z the seam lies straight ahead, red on the left of the screen.
    const auto dir = fresh_dir("sky");
    Bitmap panorama;
    panorama.width = 360;
    panorama.height = 180;
    panorama.pixels.resize(360 * 180 * 4);
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 360; ++x) panorama.set(x, y, x < 180 ? glm::u8vec4(255, 0, 0, 255) : glm::u8vec4(0, 0, 255, 255));
    }
    ASSERT_TRUE(Screenshot::write_png(panorama, dir / "sky.png"));

    open();
    add_camera(*engine, {0, 0, 0}, {0, 0, 1});
    RenderSettings& look = plain_look(*engine);
    look.skybox.picture = (dir / "sky.png").string();
    // Columns a few degrees left and right of the centre (60° vertical view,
    // 640 × 360: about 5.9 pixels per degree at the centre).
    const int left = 320 - 30;
    const int right = 320 + 30;
    struct Case {
        float rotation;
        bool left_red;
        bool right_red;
    };
    // A positive rotation turns the sky to the right (like a positive yaw):
    // 10° moves the seam past the right-hand column.
    for (const Case c : {Case{0, true, false}, Case{180, false, true}, Case{10, true, true}, Case{-10, false, false},
                         Case{360, true, false}}) {
        RenderSettings::skybox_material().set_float("_Rotation", c.rotation);
        const Bitmap b = frame();
        EXPECT_EQ(b.at(left, 180).r > 200, c.left_red) << "rotation " << c.rotation;
        EXPECT_EQ(b.at(right, 180).r > 200, c.right_red) << "rotation " << c.rotation;
        EXPECT_EQ(b.at(left, 180).b > 200, !c.left_red) << "rotation " << c.rotation;
    }
}

TEST_F(Offscreen, BlobShadowsFogAndParticlesDraw) {
    open();
    add_camera(*engine, {0, 3, -8}, {0, 0.5f, 0});
    RenderSettings& look = plain_look(*engine);
    const glm::vec4 grass(0.4f, 0.6f, 0.3f, 1.0f);
    add_mesh(*engine, "plane", {0, 0, 0}, grass, nullptr, {4, 1, 4});
    MeshRenderer& floating = add_mesh(*engine, "box", {0, 1.0f, 0}, {0.9f, 0.9f, 0.2f, 1}, nullptr, {1, 0.5f, 1});
    const glm::vec3 ground = floating.transform().position() - glm::vec3(0, 1.0f, 0);
    Camera& cam = *engine->find("Main Camera")->get_component<Camera>();

    // A point of the ground beside the shadow, and one right under the box
    // (seen past its front edge: the shadow reaches out from under it).
    const glm::vec3 under_screen = cam.world_to_screen_point(ground + glm::vec3(0, 0, -0.3f));
    const glm::vec3 beside_screen = cam.world_to_screen_point(ground + glm::vec3(3.0f, 0, 0));
    Bitmap b = frame();
    const glm::u8vec4 under = b.at(static_cast<int>(under_screen.x), static_cast<int>(under_screen.y));
    const glm::u8vec4 beside = b.at(static_cast<int>(beside_screen.x), static_cast<int>(beside_screen.y));
    EXPECT_EQ(renderer->stats().world.blobs, 1);
    EXPECT_LT(under.g + 20, beside.g) << "the ground under the box is darker";

    // Without shadows the two points look the same.
    look.shadows = "none";
    b = frame();
    const glm::u8vec4 bare = b.at(static_cast<int>(under_screen.x), static_cast<int>(under_screen.y));
    EXPECT_EQ(renderer->stats().world.blobs, 0);
    EXPECT_NEAR(bare.g, b.at(static_cast<int>(beside_screen.x), static_cast<int>(beside_screen.y)).g, 3);

    // Fog: the far ground fades into the fog colour.
    look.fog = true;
    look.fog_start = 0.0f;
    look.fog_end = 5.0f;
    look.fog_colour = {1, 1, 1, 1};
    b = frame();
    EXPECT_TRUE(near(b.at(static_cast<int>(beside_screen.x), static_cast<int>(beside_screen.y)), glm::vec3(1.0f), 2));
    look.fog = false;

    // An additive burst in front of the camera brightens the sky behind it;
    // a covering grey one replaces it.
    struct Case {
        ParticleBlend blend;
        glm::vec4 colour;
    };
    for (const Case c : {Case{ParticleBlend::Additive, {1.0f, 0.6f, 0.2f, 1.0f}}, Case{ParticleBlend::Alpha, {0.5f, 0.5f, 0.5f, 1.0f}}}) {
        SceneObject& fx = engine->create_object("Fx");
        fx.transform().set_position(cam.transform().position() + cam.transform().forward() * 3.0f + glm::vec3(0, 0.8f, 0));
        EmitterSettings s;
        s.looping = false;
        s.rate = 0.0f;
        s.bursts = {{0.0f, 20}};
        s.lifetime = {10.0f, 10.0f};
        s.start_speed = {0.0f, 0.0f};
        s.start_size = {1.0f, 1.0f};
        s.start_colour = c.colour;
        s.blend = c.blend;
        fx.add_component<ParticleSystem>().set_emitters({s});
        const glm::vec3 at = cam.world_to_screen_point(fx.transform().position());
        b = frame();
        EXPECT_EQ(renderer->stats().world.billboards, 20);
        const glm::u8vec4 p = b.at(static_cast<int>(at.x), static_cast<int>(at.y));
        if (c.blend == ParticleBlend::Additive) {
            EXPECT_EQ(p.r, 255) << "sky red " << kSky.r << " plus the spark's light";
            EXPECT_GT(p.g, 200);
        } else {
            EXPECT_TRUE(near(p, glm::vec3(0.5f), 3));
        }
        engine->destroy(fx);
        engine->step(kFrame);
    }
}

// Each fog mode is a shader variant of its own, with and without the shadow
// map: the ground at a known distance takes the share of the fog colour that
// the mode's formula gives.
TEST_F(Offscreen, EveryFogModeFadesTheGroundByItsFormulaWithEveryKindOfShadow) {
    open();
    add_camera(*engine, {0, 2, -6}, {0, 0, 4});
    RenderSettings& look = plain_look(*engine);
    add_mesh(*engine, "plane", {0, 0, 0}, {0.3f, 0.4f, 0.2f, 1}, nullptr, {4, 1, 4});
    SceneObject& city = engine->create_object("City");
    city.add_component<StaticBatch>();
    add_mesh(*engine, "box", {8, 0.5f, 12}, {0.6f, 0.6f, 0.6f, 1}, &city);
    Camera& cam = *engine->find("Main Camera")->get_component<Camera>();
    const glm::vec3 point(1.0f, 0.0f, 6.0f);
    const glm::vec3 screen = cam.world_to_screen_point(point);
    const float d = glm::length(point - cam.transform().position());
    auto pixel = [&] { return frame().at(static_cast<int>(screen.x), static_cast<int>(screen.y)); };
    struct Case {
        const char* mode;
        float start, end, density;
        float amount;  // of the fog colour at distance d
    };
    const Case cases[] = {
        {"linear", 2.0f, 20.0f, 0.0f, (d - 2.0f) / 18.0f},
        {"exponential", 0.0f, 1.0f, 0.05f, 1.0f - std::exp(-0.05f * d)},
        {"exponential_squared", 0.0f, 1.0f, 0.08f, 1.0f - std::exp(-(0.08f * d) * (0.08f * d))},
    };
    look.fog_colour = {1, 1, 1, 1};
    for (const char* shadows : {"map", "blob", "none"}) {
        look.shadows = shadows;
        look.fog = false;
        const glm::u8vec4 clear = pixel();
        for (const Case& c : cases) {
            look.fog = true;
            look.fog_mode = c.mode;
            look.fog_start = c.start;
            look.fog_end = c.end;
            look.fog_density = c.density;
            const glm::vec3 want = glm::mix(glm::vec3(clear) / 255.0f, glm::vec3(1.0f), c.amount);
            EXPECT_TRUE(near(pixel(), want, 3)) << c.mode << " fog, " << shadows << " shadows, amount " << c.amount;
        }
    }
}

TEST_F(Offscreen, ACityOf2000BoxesDrawsInAFewDozenCalls) {
    open(1280, 720);
    plain_look(*engine);
    build_city(*engine, 2000);
    add_camera(*engine, {0, 2, -150}, {0, 2, 0});
    (void)frame();
    const FrameStats looking_in = renderer->stats();
    EXPECT_LE(looking_in.world_draw_calls, 40);
    EXPECT_GT(looking_in.world.batch_cells_drawn, 1);
    // Turned around, the camera looks out of the city: only the ground's cell is left.
    engine->find("Main Camera")->transform().look_at({0, 2, -300});
    (void)frame();
    EXPECT_EQ(renderer->stats().world.batch_cells_drawn, 1);
    EXPECT_LT(renderer->stats().world_draw_calls, looking_in.world_draw_calls);
}

// ---- The UI -----------------------------------------------------------------------------------

TEST_F(Offscreen, ImagesAndTextsScaleWithTheWindow) {
    struct Size {
        int width, height;
        float scale;
    };
    for (const Size size : {Size{1280, 720, 1.0f}, Size{640, 360, 0.5f}}) {
        open(size.width, size.height);
        add_camera(*engine, {0, 1, -6}, {0, 1, 0});
        plain_look(*engine);
        SceneObject& canvas = add_canvas(*engine);
        add_image(*engine, canvas, "Panel", {100, 50}, {200, 100}, {0, 1, 0, 1});
        Text& label = add_text(*engine, canvas, "Label", {400, 300}, {600, 100}, "Mission 1", 40);
        label.alignment = TextAlignment::Centre;
        const Bitmap b = frame();
        const auto px = [&](float canvas_units) { return static_cast<int>(canvas_units * size.scale); };
        // The image covers its rectangle, scaled, and nothing beside it.
        EXPECT_TRUE(near(b.at(px(101), px(51)), {0, 1, 0})) << size.width;
        EXPECT_TRUE(near(b.at(px(299), px(149)), {0, 1, 0})) << size.width;
        EXPECT_TRUE(near(b.at(px(302), px(100)), kSky)) << size.width;
        EXPECT_TRUE(near(b.at(px(200), px(153)), kSky)) << size.width;
        // The text is centred in its rectangle and drawn at the scaled size:
        // the letters' height is about 0.7 of the font size.
        const Ink letters = ink(b, whitish);
        ASSERT_GT(letters.count, 50) << size.width;
        EXPECT_NEAR((letters.min.x + letters.max.x) * 0.5f, 700.0f * size.scale, 4.0f) << size.width;
        EXPECT_NEAR((letters.min.y + letters.max.y) * 0.5f, 350.0f * size.scale, 4.0f) << size.width;
        EXPECT_NEAR(letters.size().y, 29.0f * size.scale, 3.0f * size.scale + 1.0f) << size.width;
        EXPECT_GE(letters.min.x, px(400));
        EXPECT_LE(letters.max.x, px(1000));
        engine.reset();
    }
}

TEST_F(Offscreen, TheRichTextSizeTagSizesItsRun) {
    open();
    add_camera(*engine, {0, 1, -6}, {0, 1, 0});
    plain_look(*engine);
    SceneObject& canvas = add_canvas(*engine);
    // The loading label: a small text whose percentage is drawn at 35.
    add_text(*engine, canvas, "Tagged", {0, 0}, {1280, 200}, "<size=35>50%</size>", 12);
    add_text(*engine, canvas, "Plain35", {0, 240}, {1280, 200}, "50%", 35);
    add_text(*engine, canvas, "Plain12", {0, 480}, {1280, 200}, "50%", 12);
    const Bitmap b = frame();
    const Ink tagged = ink(b, whitish, 0, 0, 640, 100);
    const Ink plain35 = ink(b, whitish, 0, 120, 640, 220);
    const Ink plain12 = ink(b, whitish, 0, 240, 640, 340);
    ASSERT_GT(tagged.count, 0);
    EXPECT_EQ(tagged.size(), plain35.size()) << "the tag draws the run exactly as a size-35 text";
    EXPECT_EQ(tagged.count, plain35.count);
    EXPECT_GT(tagged.size().y, 2 * plain12.size().y);
}

TEST_F(Offscreen, TextColoursAndPicturesAreDrawnTintedAndInProportion) {
    // A picture 2 × 1: red on the left, blue on the right.
    const auto dir = fresh_dir("pictures");
    Bitmap two;
    two.width = 2;
    two.height = 1;
    two.pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    ASSERT_TRUE(Screenshot::write_png(two, dir / "two.png"));
    const std::string picture = (dir / "two.png").string();

    open();
    add_camera(*engine, {0, 1, -6}, {0, 1, 0});
    plain_look(*engine);
    SceneObject& canvas = add_canvas(*engine);
    Image& plain = add_image(*engine, canvas, "Plain", {0, 0}, {400, 200}, {1, 1, 1, 1});
    plain.picture = picture;
    Image& tinted = add_image(*engine, canvas, "Tinted", {0, 240}, {400, 200}, {0.5f, 1, 1, 1});
    tinted.picture = picture;
    // In a square, a 2:1 picture kept in proportion leaves bands above and below.
    Image& kept = add_image(*engine, canvas, "Kept", {800, 0}, {400, 400}, {1, 1, 1, 1});
    kept.picture = picture;
    kept.preserve_aspect = true;
    Text& warning = add_text(*engine, canvas, "Warning", {0, 480}, {1280, 200}, "DANGER <color=#00ff00>SAFE</color>", 60);
    warning.colour = {1, 0, 0, 1};

    const Bitmap b = frame();
    EXPECT_TRUE(near(b.at(20, 50), {1, 0, 0}));
    EXPECT_TRUE(near(b.at(180, 50), {0, 0, 1}));
    EXPECT_TRUE(near(b.at(20, 170), {0.5f, 0, 0}));
    EXPECT_TRUE(near(b.at(180, 170), {0, 0, 1}));
    EXPECT_TRUE(near(b.at(420, 100), {1, 0, 0})) << "the middle of the kept picture";
    EXPECT_TRUE(near(b.at(420, 30), kSky)) << "the band above it";
    EXPECT_TRUE(near(b.at(420, 170), kSky)) << "the band below it";
    // The text is red, and the tagged word green, left to right.
    const Ink red = ink(b, [](glm::u8vec4 p) { return p.r > 200 && p.g < 60 && p.b < 60; }, 0, 240, 640, 340);
    const Ink green = ink(b, [](glm::u8vec4 p) { return p.g > 200 && p.r < 60 && p.b < 60; }, 0, 240, 640, 340);
    ASSERT_GT(red.count, 100);
    ASSERT_GT(green.count, 100);
    EXPECT_LT(red.max.x, green.min.x);
}

TEST_F(Offscreen, ACoveringPictureKeepsItsShapeAndASlicedOneKeepsRoundCorners) {
    // A picture 4 × 1: red, green, blue, white from left to right.
    const auto dir = fresh_dir("cover");
    Bitmap four;
    four.width = 4;
    four.height = 1;
    four.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(Screenshot::write_png(four, dir / "four.png"));
    // A white disc with a hard edge, for slicing.
    register_picture_maker("test/disc", [] {
        Bitmap b;
        b.width = b.height = 64;
        b.pixels.assign(64 * 64 * 4, 0);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
                if (dx * dx + dy * dy <= 32.0f * 32.0f) b.set(x, y, {255, 255, 255, 255});
            }
        }
        return b;
    });
    open();  // 640 × 360: half the canvas's units
    add_camera(*engine, {0, 1, -6}, {0, 1, 0});
    plain_look(*engine);
    SceneObject& canvas = add_canvas(*engine);
    // In a square the 4:1 picture covers it whole: its middle quarter shows,
    // green at the left edge and blue at the right (stretched, red and white
    // would be there), and nothing of the sky above or below.
    Image& cover = add_image(*engine, canvas, "Cover", {0, 0}, {400, 400}, {1, 1, 1, 1});
    cover.picture = (dir / "four.png").string();
    cover.cover = true;
    // The disc sliced in half on a wide rectangle: round corners 40 units
    // across, straight edges between (stretched whole it is an ellipse).
    Image& sliced = add_image(*engine, canvas, "Sliced", {600, 0}, {400, 100}, {0, 1, 0, 1});
    sliced.picture = "test/disc";
    sliced.slice = 0.5f;
    sliced.slice_size = 40.0f;
    Image& stretched = add_image(*engine, canvas, "Stretched", {600, 200}, {400, 100}, {0, 1, 0, 1});
    stretched.picture = "test/disc";

    const Bitmap b = frame();
    EXPECT_TRUE(near(b.at(1, 100), {0, 1, 0})) << "green at the left edge";
    EXPECT_TRUE(near(b.at(198, 100), {0, 0, 1})) << "blue at the right edge";
    EXPECT_TRUE(near(b.at(1, 1), {0, 1, 0})) << "the picture reaches the top";
    EXPECT_TRUE(near(b.at(1, 198), {0, 1, 0})) << "and the bottom";
    const glm::vec3 green{0, 1, 0};
    // Canvas (600 + 60, 8) is window (330, 4): on the straight top edge of
    // the sliced one, outside the stretched ellipse; the corner stays clear.
    EXPECT_TRUE(near(b.at(330, 4), green));
    EXPECT_TRUE(near(b.at(330, 104), kSky));
    EXPECT_TRUE(near(b.at(301, 1), kSky)) << "the sliced corner is round";
    EXPECT_TRUE(near(b.at(400, 25), green)) << "its middle";
}

TEST_F(Offscreen, FillAmountsShowTheirPart) {
    open();
    add_camera(*engine, {0, 1, -6}, {0, 1, 0});
    plain_look(*engine);
    SceneObject& canvas = add_canvas(*engine);
    Image& image = add_image(*engine, canvas, "Fill", {400, 160}, {400, 400}, {0, 1, 0, 1});
    // Quadrant centres of the image in window pixels (half scale): top-left,
    // top-right, bottom-left, bottom-right.
    const glm::ivec2 quadrant[4] = {{250, 130}, {350, 130}, {250, 230}, {350, 230}};
    struct Case {
        FillMethod method;
        float amount;
        FillOrigin origin;
        bool clockwise;
        std::array<bool, 4> green;
    };
    const Case cases[] = {
        {FillMethod::None, 0.1f, FillOrigin::Default, true, {true, true, true, true}},
        {FillMethod::Horizontal, 0.5f, FillOrigin::Default, true, {true, false, true, false}},
        {FillMethod::Horizontal, 0.5f, FillOrigin::Right, true, {false, true, false, true}},
        {FillMethod::Vertical, 0.5f, FillOrigin::Default, true, {false, false, true, true}},
        {FillMethod::Horizontal, 0.0f, FillOrigin::Default, true, {false, false, false, false}},
        // Radial: a wedge from the top, clockwise on screen unless told otherwise.
        {FillMethod::Radial, 0.25f, FillOrigin::Default, true, {false, true, false, false}},
        {FillMethod::Radial, 0.25f, FillOrigin::Default, false, {true, false, false, false}},
        {FillMethod::Radial, 0.75f, FillOrigin::Default, true, {false, true, true, true}},
        {FillMethod::Radial, 0.5f, FillOrigin::Left, true, {true, true, false, false}},
        {FillMethod::Radial, 1.0f, FillOrigin::Default, true, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        image.fill_method = c.method;
        image.fill_origin = c.origin;
        image.clockwise = c.clockwise;
        image.set_fill_amount(c.amount);
        const Bitmap b = frame();
        for (int q = 0; q < 4; ++q) {
            EXPECT_EQ(near(b.at(quadrant[q].x, quadrant[q].y), {0, 1, 0}), c.green[static_cast<std::size_t>(q)])
                << "method " << static_cast<int>(c.method) << ", amount " << c.amount << ", quadrant " << q;
        }
    }
}

TEST_F(Offscreen, ButtonStatesSlidersAndScrollPanelsLookAsTheyShould) {
    open();
    add_camera(*engine, {0, 1, -6}, {0, 1, 0});
    plain_look(*engine);
    SceneObject& canvas = add_canvas(*engine);
    const glm::vec3 face(1.0f, 0.8f, 0.2f);
    Image& button_image = add_image(*engine, canvas, "Button", {100, 100}, {200, 100}, glm::vec4(face, 1));
    Button& button = button_image.object().add_component<Button>();
    Slider& slider = add_element(*engine, canvas, "Slider", {100, 400}, {400, 40}).add_component<Slider>();
    slider.colour = {0.1f, 0.1f, 0.1f, 1};
    slider.fill_colour = {0, 1, 0, 1};
    slider.handle_size = 0;
    slider.set_value(0.25f);
    SceneObject& panel = add_element(*engine, canvas, "Scroll", {700, 100}, {300, 200});
    ScrollPanel& scroll = panel.add_component<ScrollPanel>();
    SceneObject& content = add_element(*engine, panel, "Content", {0, 0}, {300, 600});
    scroll.content = Ref<SceneObject>(&content);
    add_image(*engine, content, "Top", {0, 0}, {300, 300}, {0, 0, 1, 1});
    add_image(*engine, content, "Bottom", {0, 300}, {300, 300}, {1, 0, 0, 1});

    const glm::ivec2 on_button(100, 75);  // window pixels: canvas (200, 150) at half scale
    Bitmap b = frame();
    EXPECT_TRUE(near(b.at(on_button.x, on_button.y), face));
    // The slider's fill reaches a quarter of the track.
    EXPECT_TRUE(near(b.at(60, 210), {0, 1, 0}));
    EXPECT_TRUE(near(b.at(120, 210), {0.1f, 0.1f, 0.1f}));
    // The content's lower half lies below the panel: clipped away.
    EXPECT_TRUE(near(b.at(425, 75), {0, 0, 1}));
    EXPECT_TRUE(near(b.at(425, 160), kSky)) << "below the panel";

    // Pressed: the press lands on the button in the next frame, and the
    // button's face shows the pressed tint while it is held.
    Input& input = *engine->get<Input>();
    input.push_pointer(glm::vec2(on_button), true);
    b = frame();
    EXPECT_EQ(button.state(), ButtonState::Pressed);
    EXPECT_TRUE(near(b.at(on_button.x, on_button.y), face * 0.78f));
    input.push_pointer(glm::vec2(on_button), false);
    b = frame();
    EXPECT_TRUE(near(b.at(on_button.x, on_button.y), face));
    // Not interactable: dimmed and half see-through over the sky.
    button.interactable = false;
    b = frame();
    EXPECT_TRUE(near(b.at(on_button.x, on_button.y), glm::mix(kSky, face * 0.78f, 0.5f), 4));

    // Scrolled by 300 canvas units, the panel shows the red half.
    scroll.set_offset({0, 300});
    b = frame();
    EXPECT_TRUE(near(b.at(425, 75), {1, 0, 0}));
    EXPECT_TRUE(near(b.at(425, 45), kSky)) << "the blue half is scrolled above the panel, clipped";
}

TEST(TextLayout, WrapsAlignsAndKeepsBaselines) {
    FontLibrary fonts;
    ASSERT_TRUE(fonts.ready());
    EXPECT_EQ(std::filesystem::path(fonts.file_for("")).filename(), "DejaVuSans.ttf");
    TTF_Font* font = fonts.font("", 20);
    ASSERT_NE(font, nullptr);
    auto width_of = [&](const char* s) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, s, &w, &h);
        return static_cast<float>(w);
    };
    const auto runs = RichText::parse("alpha beta alpha beta", 20.0f);
    TextBox box;
    box.width = width_of("alpha beta") + 2.0f;
    box.height = 200.0f;

    struct Case {
        bool wrap;
        glm::vec2 align;
        int lines;
    };
    for (const Case c : {Case{true, {0, 0}, 2}, Case{true, {1, 0}, 2}, Case{true, {0.5f, 0.5f}, 2}, Case{false, {0, 0}, 1}}) {
        box.wrap = c.wrap;
        box.align = c.align;
        const TextBlock block = TextLayout::lay_out(runs, fonts, box);
        EXPECT_EQ(block.lines, c.lines) << c.wrap;
        EXPECT_EQ(block.size.y, static_cast<float>(c.lines * TTF_FontLineSkip(font)));
        for (const TextPiece& p : block.pieces) {
            if (c.wrap) {
                EXPECT_LE(p.position.x + p.size.x, box.width + 1.0f) << p.text;
            }
            if (c.align.x == 1.0f) {
                EXPECT_NEAR(p.position.x + p.size.x, box.width, 1.0f) << p.text;
            }
            EXPECT_EQ(p.text.front() == ' ' || p.text.back() == ' ', false) << "\"" << p.text << "\"";
        }
        if (c.align.y == 0.5f) {
            EXPECT_NEAR(block.pieces.front().position.y, (box.height - block.size.y) * 0.5f, 1.0f);
        }
    }
    // A line break holds even when everything would fit; an empty text has no lines.
    box.wrap = true;
    box.align = {0, 0};
    EXPECT_EQ(TextLayout::lay_out(RichText::parse("a\nb", 20.0f), fonts, box).lines, 2);
    EXPECT_EQ(TextLayout::lay_out(RichText::parse("", 20.0f), fonts, box).lines, 0);
    // Runs of two sizes on one line share a baseline.
    box.width = 1000.0f;
    const TextBlock mixed = TextLayout::lay_out(RichText::parse("Loading <size=40>50%</size>", 20.0f), fonts, box);
    ASSERT_EQ(mixed.pieces.size(), 2u);
    EXPECT_GT(mixed.pieces[1].size.y, mixed.pieces[0].size.y);
    EXPECT_NEAR(mixed.pieces[0].position.y + static_cast<float>(TTF_FontAscent(mixed.pieces[0].font)),
                mixed.pieces[1].position.y + static_cast<float>(TTF_FontAscent(mixed.pieces[1].font)), 1.0f);
}

// ---- Screenshots, the window's events, headless runs -------------------------------------------

TEST_F(Offscreen, ScreenshotsWriteTheFrameAsPngAndReportFailures) {
    const auto dir = fresh_dir("shots");
    open(320, 200);
    add_camera(*engine, {0, 1, -6}, {0, 1, 0});
    plain_look(*engine);
    SceneObject& canvas = add_canvas(*engine);
    add_image(*engine, canvas, "Mark", {0, 0}, {400, 360}, {1, 0, 0, 1});
    engine->step(kFrame);
    ASSERT_TRUE(renderer->screenshot(dir / "shot.png")) << renderer->error();
    std::string why;
    const Bitmap back = Bitmap::load(dir / "shot.png", &why);
    ASSERT_FALSE(back.empty()) << why;
    EXPECT_EQ(back.width, 320);
    EXPECT_EQ(back.height, 200);
    EXPECT_TRUE(near(back.at(10, 10), {1, 0, 0}));
    EXPECT_TRUE(near(back.at(300, 190), kSky));
    EXPECT_EQ(back.at(300, 190).a, 255);

    // A file that cannot be made: false, the reason, one log line.
    std::ofstream(dir / "plain_file") << "x";
    LogCapture log;
    EXPECT_FALSE(renderer->screenshot(dir / "plain_file" / "shot.png"));
    EXPECT_NE(renderer->error().find("cannot write"), std::string::npos) << renderer->error();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("plain_file"), std::string::npos);
    // A folder that does not exist is not made: the picture is not written.
    EXPECT_FALSE(renderer->screenshot(dir / "sub" / "shot.png"));
    EXPECT_NE(renderer->error().find("does not exist"), std::string::npos) << renderer->error();
    EXPECT_FALSE(std::filesystem::exists(dir / "sub"));

    // Numbered names never overwrite an earlier screenshot of the same second.
    const auto first = Screenshot::next_file_name(dir);
    std::ofstream(first) << "x";
    const auto second = Screenshot::next_file_name(dir);
    EXPECT_NE(first, second);
    EXPECT_EQ(second.extension(), ".png");
}

SDL_Event key_event(SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    return e;
}

TEST_F(Offscreen, WindowEventsFeedTheInputState) {
    const auto data = fresh_dir("events");
    open(640, 360, data);
    Input& input = *engine->get<Input>();
    engine->step(kFrame);

    // Keys by name; the phone's back button is Escape.
    SDL_Event e = key_event(SDLK_AC_BACK, true);
    SDL_PushEvent(&e);
    e = key_event(SDLK_a, true);
    SDL_PushEvent(&e);
    engine->step(kFrame);
    EXPECT_TRUE(input.key_down("escape"));
    EXPECT_TRUE(input.back_down());
    EXPECT_TRUE(input.key("a"));
    e = key_event(SDLK_a, false);
    SDL_PushEvent(&e);
    engine->step(kFrame);
    EXPECT_TRUE(input.key_up("a"));

    // The mouse is one touch; fingers are touches of their own, at window pixels.
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 100;
    e.button.y = 50;
    SDL_PushEvent(&e);
    for (int finger = 0; finger < 2; ++finger) {
        e = SDL_Event{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 40 + finger;
        e.tfinger.x = 0.25f + 0.5f * static_cast<float>(finger);
        e.tfinger.y = 0.5f;
        SDL_PushEvent(&e);
    }
    engine->step(kFrame);
    ASSERT_EQ(input.touch_count(), 3);
    EXPECT_TRUE(input.pointer_held());
    EXPECT_EQ(input.pointer_position(), glm::vec2(100, 50));
    int from_mouse = 0;
    for (const Touch& t : input.touches()) {
        if (t.from_mouse) {
            ++from_mouse;
            continue;
        }
        EXPECT_EQ(t.position.y, 180.0f);
        EXPECT_TRUE(t.position.x == 160.0f || t.position.x == 480.0f) << t.position.x;
    }
    EXPECT_EQ(from_mouse, 1);

    // Losing focus lets go of everything held.
    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    engine->step(kFrame);
    engine->step(kFrame);
    EXPECT_FALSE(input.pointer_held());

    // F12 saves a screenshot of the frame into the data folder.
    e = key_event(SDLK_F12, true);
    SDL_PushEvent(&e);
    engine->step(kFrame);
    std::vector<std::filesystem::path> shots;
    for (const auto& entry : std::filesystem::directory_iterator(data / "screenshots")) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(Bitmap::load(shots[0]).width, 640);

    // F11 and Alt+Enter switch fullscreen and back.
    Window& window = *renderer->window();
    const bool was = window.fullscreen();
    e = key_event(SDLK_F11, true);
    SDL_PushEvent(&e);
    engine->step(kFrame);
    EXPECT_NE(window.fullscreen(), was);
    e = key_event(SDLK_RETURN, true, KMOD_LALT);
    SDL_PushEvent(&e);
    engine->step(kFrame);
    EXPECT_EQ(window.fullscreen(), was);

    // Closing the window asks the game to quit.
    e = SDL_Event{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    engine->step(kFrame);
    EXPECT_TRUE(renderer->quit_requested());
    EXPECT_TRUE(engine->platform().quit_requested);
}

TEST_F(Offscreen, AGameControllerFeedsButtonsAndSticks) {
    // SDL drops controller input while no window has the keyboard focus, and
    // an offscreen window never has it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    open();
    Input& input = *engine->get<Input>();
    engine->step(kFrame);  // the event pump starts SDL's controller support
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    engine->step(kFrame);
    engine->step(kFrame);
    EXPECT_TRUE(input.controller_connected());

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    engine->step(kFrame);
    EXPECT_TRUE(input.button_down("a"));
    EXPECT_FLOAT_EQ(input.axis("leftx"), 1.0f);
    EXPECT_FLOAT_EQ(input.axis("righttrigger"), 1.0f);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    engine->step(kFrame);
    EXPECT_TRUE(input.button_up("a"));

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    engine->step(kFrame);
    engine->step(kFrame);
    EXPECT_FALSE(input.controller_connected());
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
}

TEST(Headless, TheRendererOpensNothingAndDrawsNothing) {
    Engine engine;  // headless by default
    Renderer* r = engine.get<Renderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->headless());
    EXPECT_FALSE(r->open_window());
    EXPECT_NE(r->error().find("headless"), std::string::npos);
    add_camera(engine, {0, 1, -6}, {0, 1, 0});
    add_mesh(engine, "box", {0, 0, 0}, {1, 0, 0, 1});
    for (int i = 0; i < 3; ++i) engine.step(kFrame);
    EXPECT_FALSE(r->has_window());
    EXPECT_EQ(r->stats().frames_drawn, 0u);
    EXPECT_TRUE(r->read_pixels().empty());
    EXPECT_FALSE(r->screenshot(std::filesystem::temp_directory_path() / "ish_never.png"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "ish_never.png"));
}

// ---- Without a GPU: meshes, culling, batching, shadows, cameras, scene files ---------------------

TEST(Primitives, AreClosedFacingOutwardWithTheirSize) {
    // The signed volume of a closed mesh wound counter-clockwise from outside
    // in this left-handed world is minus its volume; an open or inside-out
    // mesh gives something else.
    constexpr float pi = std::numbers::pi_v<float>;
    struct Case {
        const char* name;
        float volume;
        glm::vec3 size;
        float tolerance;
    };
    const Case cases[] = {
        {"box", 1.0f, {1, 1, 1}, 1e-4f},
        {"sphere", pi / 6.0f, {1, 1, 1}, 0.06f},
        {"cylinder", pi * 0.25f * 2.0f, {1, 2, 1}, 0.04f},
        {"cone", pi * 0.25f / 3.0f, {1, 1, 1}, 0.04f},
        {"capsule", pi * 0.25f * 1.0f + pi / 6.0f, {1, 2, 1}, 0.06f},
    };
    for (const Case& c : cases) {
        const Mesh* m = primitive_mesh(c.name);
        ASSERT_NE(m, nullptr) << c.name;
        ASSERT_EQ(m->vertices.size() % 3, 0u);
        float signed_volume = 0.0f;
        for (std::size_t i = 0; i < m->vertices.size(); i += 3) {
            signed_volume += glm::dot(m->vertices[i].position,
                                      glm::cross(m->vertices[i + 1].position, m->vertices[i + 2].position)) / 6.0f;
        }
        EXPECT_NEAR(-signed_volume, c.volume, c.volume * c.tolerance) << c.name;
        const glm::vec3 size = m->bounds.max - m->bounds.min;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(size[k], c.size[k], 1e-4f) << c.name;
        EXPECT_NEAR(glm::length(m->bounds.centre()), 0.0f, 1e-4f) << c.name;
    }
    // Flat ones face their front: the plane up, the quad toward -Z.
    for (const auto& [name, front] : {std::pair{"plane", glm::vec3(0, 1, 0)}, std::pair{"quad", glm::vec3(0, 0, -1)}}) {
        const Mesh* m = primitive_mesh(name);
        ASSERT_NE(m, nullptr);
        for (std::size_t i = 0; i < m->vertices.size(); i += 3) {
            const glm::vec3 n = -glm::cross(m->vertices[i + 1].position - m->vertices[i].position,
                                            m->vertices[i + 2].position - m->vertices[i].position);
            EXPECT_GT(glm::dot(glm::normalize(n), front), 0.99f) << name;
        }
    }
    EXPECT_EQ(primitive_mesh("torus"), nullptr);
}

TEST(WorldCollector, CullsWhatTheCameraCannotSeeAndBatchesTheCity) {
    Engine engine;
    plain_look(engine);
    StaticBatch& city = build_city(engine, 2000);
    add_camera(engine, {0, 2, -150}, {0, 2, 0});
    // Loose boxes in a row along the camera's axis: those behind it are culled.
    for (int i = 0; i < 20; ++i) add_mesh(engine, "box", {0, 2, -170.0f + 2.0f * static_cast<float>(i)}, {1, 1, 1, 1});
    engine.step(kFrame);
    EXPECT_EQ(city.member_count(), 2001u) << "the boxes and the ground";

    WorldCollector collector;
    WorldFrame frame;
    collector.collect(frame, {1280, 720});
    EXPECT_EQ(frame.stats.renderers_drawn, 10);
    EXPECT_EQ(frame.stats.renderers_culled, 10);
    ASSERT_EQ(frame.groups.size(), 1u) << "the loose boxes share one instanced draw";
    EXPECT_EQ(frame.groups[0].count, 10);
    const int cells = static_cast<int>(city.cells().size());
    EXPECT_EQ(frame.stats.batch_cells_drawn + frame.stats.batch_cells_culled, cells);
    EXPECT_GT(frame.stats.batch_cells_culled, 0);
    EXPECT_LE(frame.batch_parts.size(), 30u);
    std::size_t drawn_triangles = 0;
    for (const StaticBatch::Part* p : frame.batch_parts) drawn_triangles += p->mesh.triangle_count();
    EXPECT_GT(drawn_triangles, 12u * 300u);

    // A member switched off leaves its cell's mesh on the next frame; on again,
    // it is back; destroyed, it is gone for good.
    // Every box keeps its 12 triangles on 8 shared corners.
    auto totals = [&] {
        glm::uvec2 n(0);
        for (const auto& cell : city.cells()) {
            for (const auto& part : cell.parts) n += glm::uvec2(part.mesh.triangle_count(), part.mesh.vertices.size());
        }
        return n;
    };
    const glm::uvec2 all = totals();
    EXPECT_EQ(all, glm::uvec2(2000 * 12 + 2, 2000 * 8 + 4));
    SceneObject& member = city.object().transform().child(5)->object();
    member.set_active(false);
    collector.collect(frame, {1280, 720});
    EXPECT_EQ(totals(), all - glm::uvec2(12, 8));
    member.set_active(true);
    collector.collect(frame, {1280, 720});
    EXPECT_EQ(totals(), all);
    engine.destroy(member);
    engine.step(kFrame);
    collector.collect(frame, {1280, 720});
    EXPECT_EQ(totals(), all - glm::uvec2(12, 8));

    // A camera layer mask leaves out what it does not draw.
    engine.find("Main Camera")->get_component<Camera>()->culling_mask = ~1;  // not layer 0
    collector.collect(frame, {1280, 720});
    EXPECT_EQ(frame.stats.renderers_drawn, 0);
    EXPECT_TRUE(frame.batch_parts.empty());
}

TEST(WorldCollector, BlobShadowsLandOnTheGroundBelowAndFadeWithHeight) {
    Engine engine;
    plain_look(engine);
    SceneObject& city = engine.create_object("City");
    city.add_component<StaticBatch>();
    add_mesh(engine, "box", {0, 2.5f, 0}, {1, 1, 1, 1}, &city, {10, 5, 10});  // a roof at y = 5
    add_mesh(engine, "plane", {0, 0, 0}, {1, 1, 1, 1}, nullptr, {10, 1, 10});
    add_camera(engine, {0, 20, -30}, {0, 0, 0});
    struct Case {
        glm::vec3 position;
        std::optional<float> ground;  // nullopt: no shadow
    };
    const Case cases[] = {
        {{0, 5.5f, 0}, 5.0f},    // on the roof
        {{20, 0.5f, 0}, 0.0f},   // on the street (the plane)
        {{20, 3.0f, 0}, 0.0f},   // flying low, still a shadow
        {{20, 80.0f, 0}, std::nullopt},  // too high to cast one
    };
    for (const Case& c : cases) {
        MeshRenderer& r = add_mesh(engine, "box", c.position, {1, 0, 0, 1});
        engine.step(kFrame);
        WorldCollector collector;
        WorldFrame frame;
        collector.collect(frame, {1280, 720});
        if (c.ground) {
            ASSERT_EQ(frame.blobs.size(), 1u) << c.position.y;
            EXPECT_FLOAT_EQ(frame.blobs[0].centre.y, *c.ground);
            EXPECT_NEAR(frame.blobs[0].centre.x, c.position.x, 1e-4f);
            EXPECT_GT(frame.blobs[0].opacity, 0.0f);
        } else {
            EXPECT_TRUE(frame.blobs.empty()) << c.position.y;
        }
        engine.destroy(r.object());
        engine.step(kFrame);
    }
    // Higher up, a shadow is fainter.
    MeshRenderer& low = add_mesh(engine, "box", {30, 0.5f, 0}, {1, 0, 0, 1});
    MeshRenderer& high = add_mesh(engine, "box", {-30, 4.0f, 0}, {1, 0, 0, 1});
    engine.step(kFrame);
    WorldCollector collector;
    WorldFrame frame;
    collector.collect(frame, {1280, 720});
    ASSERT_EQ(frame.blobs.size(), 2u);
    const auto& blob_low = frame.blobs[0].centre.x > 0 ? frame.blobs[0] : frame.blobs[1];
    const auto& blob_high = frame.blobs[0].centre.x > 0 ? frame.blobs[1] : frame.blobs[0];
    EXPECT_GT(blob_low.opacity, blob_high.opacity);
    (void)low;
    (void)high;
}

TEST(WorldCollector, ParticlesBecomeBillboardsCoveringFarToNearThenAdditive) {
    Engine engine;
    add_camera(engine, {0, 0, 0}, {0, 0, 1});
    auto emitter = [&](float z, ParticleBlend blend) {
        SceneObject& o = engine.create_object("Fx");
        o.transform().set_position({0, 0, z});
        EmitterSettings s;
        s.looping = false;
        s.rate = 0.0f;
        s.bursts = {{0.0f, 3}};
        s.lifetime = {10.0f, 10.0f};
        s.start_speed = {0.0f, 0.0f};
        s.blend = blend;
        o.add_component<ParticleSystem>().set_emitters({s});
    };
    emitter(5, ParticleBlend::Alpha);
    emitter(20, ParticleBlend::Additive);
    emitter(12, ParticleBlend::Alpha);
    emitter(-10, ParticleBlend::Alpha);  // behind the camera
    engine.step(kFrame);
    WorldCollector collector;
    WorldFrame frame;
    collector.collect(frame, {1280, 720});
    ASSERT_EQ(frame.billboards.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        const float expected_z = i < 3 ? 12.0f : i < 6 ? 5.0f : 20.0f;
        EXPECT_FLOAT_EQ(frame.billboards[i].position.z, expected_z) << i;
        EXPECT_EQ(frame.billboards[i].additive, i >= 6) << i;
    }
}

TEST(Camera, ProjectsAndCastsRaysThroughTheScreenAndIsFoundByTag) {
    Engine engine;
    SceneObject& other = engine.create_object("Other");
    Camera& other_camera = other.add_component<Camera>();
    SceneObject& main = add_camera(engine, {1, 2, 3}, {1, 2, 13});
    Camera& cam = *main.get_component<Camera>();
    EXPECT_EQ(Camera::main(), &cam) << "the tagged camera wins over an earlier one";
    const glm::vec3 centre = cam.world_to_screen_point({1, 2, 13});
    EXPECT_NEAR(centre.x, 640.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 360.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-3f);
    // Right on the screen is +X in the world, up is +Y; behind the camera is negative z.
    EXPECT_GT(cam.world_to_screen_point({2, 2, 13}).x, 640.0f);
    EXPECT_LT(cam.world_to_screen_point({1, 3, 13}).y, 360.0f);
    EXPECT_LT(cam.world_to_screen_point({1, 2, -7}).z, 0.0f);
    for (const glm::vec2 p : {glm::vec2(0, 0), glm::vec2(640, 360), glm::vec2(1200, 50)}) {
        const Ray ray = cam.screen_point_to_ray(p);
        const glm::vec3 back = cam.world_to_screen_point(ray.origin + ray.direction * 25.0f);
        EXPECT_NEAR(back.x, p.x, 0.05f);
        EXPECT_NEAR(back.y, p.y, 0.05f);
    }
    main.get_component<Camera>()->set_enabled(false);
    LogCapture log;
    EXPECT_EQ(Camera::main(), &other_camera);
}

TEST(SceneFiles, MaterialsSkyAndRenderSettingsLoadAndRefuseMistakes) {
    Engine engine;
    const auto doc = nlohmann::json::parse(R"({"objects": [
        {"name": "Look", "components": [{"type": "RenderSettings", "shadows": "map", "fog_mode": "exponential",
            "skybox": {"colour": "#ffffff", "floats": {"_Rotation": 45}}}]},
        {"name": "Robot", "components": [{"type": "MeshRenderer", "mesh": "capsule",
            "materials": ["#c83232", {"name": "Glow", "colour": [0, 0, 1], "emissive": "#202020", "tiling": [2, 1]}]}]}]})");
    engine.attach_trees(std::move(build_scene(doc, "look.json", engine)->roots));
    EXPECT_FLOAT_EQ(RenderSettings::skybox_material().get_float("_Rotation"), 45.0f);
    EXPECT_EQ(RenderSettings::current().shadow_mode_value(), ShadowMode::Map);
    EXPECT_EQ(RenderSettings::current().fog_mode_value(), FogMode::Exponential);
    const MeshRenderer& robot = *engine.find("Robot")->get_component<MeshRenderer>();
    ASSERT_EQ(robot.materials.size(), 2u);
    EXPECT_NEAR(robot.materials[0].colour.r, 200.0f / 255.0f, 1e-4f);
    EXPECT_EQ(robot.materials[1].name, "Glow");
    EXPECT_EQ(robot.materials[1].tiling, glm::vec2(2, 1));
    EXPECT_EQ(robot.mesh_data(), primitive_mesh("capsule"));

    struct Case {
        const char* component;
        const char* message;
    };
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "mesh": "torus"})",
         "look.json: /objects/0/components/0/mesh: unknown mesh \"torus\" (known: box, sphere, cylinder, cone, capsule, plane, quad, "
         "and the models made in code"},
        {R"({"type": "MeshRenderer", "materials": [{"color": "#ffffff"}]})", "unknown material key \"color\""},
        {R"({"type": "MeshRenderer", "materials": [{"floats": {"_Rotation": "x"}}]})", "material float \"_Rotation\" is not a number"},
        {R"({"type": "RenderSettings", "shadows": "soft"})", "unknown shadows \"soft\" (known: none, blob, map)"},
        {R"({"type": "RenderSettings", "fog_mode": "thick"})", "unknown fog_mode \"thick\""},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"objects": [{"name": "X", "components": [)") + c.component + "]}]}";
        try {
            (void)build_scene(nlohmann::json::parse(text), "look.json", engine);
            ADD_FAILURE() << "no error for " << c.component;
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(FramePacer, HoldsTheCapAndBoundsAStall) {
    FramePacer pacer(50.0, 0.1);
    EXPECT_DOUBLE_EQ(pacer.next_frame(), 1.0 / 60.0);
    const auto start = std::chrono::steady_clock::now();
    double total = 0.0;
    for (int i = 0; i < 5; ++i) total += pacer.next_frame();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 5.0 / 50.0 - 1e-3) << "no faster than 50 frames a second";
    EXPECT_NEAR(total, elapsed, 0.01) << "the frames add up to the real time";
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_DOUBLE_EQ(pacer.next_frame(), 0.1) << "a stall arrives as one bounded frame";
    pacer.reset();
    EXPECT_DOUBLE_EQ(pacer.next_frame(), 1.0 / 60.0);
}

// ---- Shadow map, world tiling, glow masks, pictures made in code ----------------------------

TEST_F(Offscreen, TheStaticCityCastsIntoAShadowMapDrawnAgainOnlyWhenTheViewMovesFar) {
    open();
    SceneObject& cam = add_camera(*engine, {0, 12, -20}, {0, 0, 0});
    plain_look(*engine, "map");
    engine->find("Sun")->transform().set_euler_angles({50, 0, 0});  // the light runs down and along +Z
    SceneObject& city = engine->create_object("City");
    city.add_component<StaticBatch>();
    add_mesh(*engine, "plane", {0, 0, 0}, {0.7f, 0.7f, 0.7f, 1}, &city, {20, 1, 20});
    add_mesh(*engine, "box", {0, 2, 0}, {0.7f, 0.7f, 0.7f, 1}, &city, {2, 4, 2});
    Bitmap b = frame(3);
    EXPECT_EQ(renderer->stats().shadow_map_draws, 1) << "drawn once, then read";
    const Camera& camera = *cam.get_component<Camera>();
    auto pixel = [&](glm::vec3 world) {
        const glm::vec3 p = camera.world_to_screen_point(world);
        return b.at(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // The box's shadow falls on the ground behind it (+Z); beside it the ground is lit.
    const glm::u8vec4 shaded = pixel({0, 0, 3.5f});
    const glm::u8vec4 lit = pixel({5, 0, 3.5f});
    EXPECT_LT(shaded.r + 25, lit.r) << "shadow " << int(shaded.r) << " lit " << int(lit.r);

    // A small move keeps the map; a long one draws it again where the camera now looks.
    cam.transform().set_position({2, 12, -20});
    b = frame();
    EXPECT_EQ(renderer->stats().shadow_map_draws, 1);
    cam.transform().set_position({400, 12, -20});
    cam.transform().look_at({400, 0, 0});
    b = frame();
    EXPECT_EQ(renderer->stats().shadow_map_draws, 2);
    // Blob mode draws no map at all.
    engine->find("Look")->get_component<RenderSettings>()->shadows = "blob";
    b = frame();
    EXPECT_EQ(renderer->stats().shadow_map_draws, 2);
}

// A cell rebuilt after a member went off or came back carries the other
// members' corners over from its old meshes: the merged mesh must be the one
// a fresh merge makes, in every part, with every index pointing at the
// member's own corners.
TEST(StaticBatchRebuild, MembersOffAndOnAgainLeaveTheMergedMeshesAsAFreshMergeMakesThem) {
    EngineConfig config;
    config.headless = true;
    Engine engine(config);
    SceneObject& city = engine.create_object("City");
    StaticBatch& batch = city.add_component<StaticBatch>();
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 4; ++i) {
        boxes.push_back(&add_mesh(engine, "box", {3.0f * static_cast<float>(i), 1, 0},
                                  {0.2f * static_cast<float>(i + 1), 0.5f, 0.5f, 1}, &city, {1, 1 + static_cast<float>(i), 1}));
    }
    boxes[1]->material().picture = "any.png";  // a part of its own
    engine.step(kFrame);
    ASSERT_EQ(batch.cells().size(), 1u);
    // Each part as a list of triangles, corners in world space with their colours.
    using Corner = std::tuple<float, float, float, uint32_t>;
    auto triangles = [&] {
        std::map<std::string, std::vector<std::array<Corner, 3>>> out;
        for (const auto& part : batch.cells()[0].parts) {
            const Mesh& m = part.mesh;
            EXPECT_EQ(m.indices.size() % 3, 0u);
            for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                std::array<Corner, 3> t;
                for (int k = 0; k < 3; ++k) {
                    const MeshVertex& v = m.vertices.at(m.indices[i + static_cast<std::size_t>(k)]);
                    t[static_cast<std::size_t>(k)] = {v.position.x, v.position.y, v.position.z, v.colour};
                }
                out[part.picture].push_back(t);
            }
        }
        return out;
    };
    auto corners = [&] {
        return glm::uvec2(batch.cells()[0].parts.at(0).mesh.vertices.size(), batch.cells()[0].parts.at(1).mesh.vertices.size());
    };
    const glm::uvec2 first_corners = corners();
    EXPECT_EQ(first_corners.x, 24u) << "three plain boxes on 8 shared corners each";
    const auto all = triangles();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at("").size(), 36u);
    EXPECT_EQ(all.at("any.png").size(), 12u);

    // Off: the first box's triangles leave; the boxes after it move up in
    // the mesh and keep their own corners.
    boxes[0]->object().set_active(false);
    batch.refresh();
    auto without_first = all;
    without_first.at("").erase(without_first.at("").begin(), without_first.at("").begin() + 12);
    EXPECT_EQ(triangles(), without_first);
    // The pictured box alone off: its part goes, the plain part stays as it was.
    boxes[1]->object().set_active(false);
    batch.refresh();
    EXPECT_EQ(triangles().count("any.png"), 0u);
    EXPECT_EQ(triangles().at(""), without_first.at(""));
    // Both back: the same meshes as the first merge.
    boxes[0]->object().set_active(true);
    boxes[1]->object().set_active(true);
    batch.refresh();
    EXPECT_EQ(triangles(), all);
    EXPECT_EQ(corners(), first_corners) << "no corner stored twice, however often a member was merged";

    // A member moved while off comes back where it is then.
    boxes[3]->object().set_active(false);
    batch.refresh();
    boxes[3]->transform().set_position({9, 5, 0});
    boxes[3]->object().set_active(true);
    batch.refresh();
    float top = 0.0f;
    const auto moved = triangles();
    for (const auto& t : moved.at("")) {
        for (const Corner& c : t) top = std::max(top, std::get<1>(c));
    }
    EXPECT_FLOAT_EQ(top, 7.0f) << "the 4-high box now stands 5 up";
}

TEST(StaticBatchTiling, AWorldTiledPictureRepeatsPerWorldUnitOnEveryFace) {
    EngineConfig config;
    config.headless = true;
    Engine engine(config);
    SceneObject& city = engine.create_object("City");
    StaticBatch& batch = city.add_component<StaticBatch>();
    // A wall 12 wide, 6 high and 3 deep, a picture every 3 × 2 units.
    MeshRenderer& wall = add_mesh(engine, "box", {0, 3, 0}, {1, 1, 1, 1}, &city, {12, 6, 3});
    wall.material().picture = "any.png";
    wall.material().tiling = {1.0f / 3.0f, 0.5f};
    wall.material().world_tiling = true;
    engine.step(kFrame);
    ASSERT_EQ(batch.cells().size(), 1u);
    const Mesh& mesh = batch.cells()[0].parts.at(0).mesh;
    // Per face (by its normal axis): the largest picture coordinates.
    glm::vec2 widest_x_face(0.0f), widest_z_face(0.0f), top(0.0f);
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
        const glm::vec3 n = glm::abs(glm::cross(b.position - a.position, c.position - a.position));
        glm::vec2& slot = n.x > n.y && n.x > n.z ? widest_x_face : (n.z > n.y ? widest_z_face : top);
        for (const MeshVertex* v : {&a, &b, &c}) slot = glm::max(slot, glm::abs(v->uv));
    }
    EXPECT_NEAR(widest_z_face.x, 4.0f, 1e-4f) << "12 units across: four pictures";
    EXPECT_NEAR(widest_z_face.y, 3.0f, 1e-4f) << "6 units up: three";
    EXPECT_NEAR(widest_x_face.x, 1.0f, 1e-4f) << "the 3-unit side: one";
    EXPECT_NEAR(widest_x_face.y, 3.0f, 1e-4f);
}

TEST_F(Offscreen, AGlowMaskLightsOnlyThePictureSeeThroughPartsAndAMadePictureIsUsedByName) {
    // Left half opaque, right half see-through (a lit window), both black.
    register_picture_maker("test/half_glow", [] {
        Bitmap b;
        b.width = 2;
        b.height = 1;
        b.pixels = {0, 0, 0, 255, 0, 0, 0, 0};
        return b;
    });
    open();
    add_camera(*engine, {0, 0, -3}, {0, 0, 0});
    plain_look(*engine);
    for (const bool mask : {true, false}) {
        MeshRenderer& r = add_mesh(*engine, "quad", {mask ? -0.6f : 0.6f, 0, 0}, {1, 1, 1, 1});
        r.material().picture = "test/half_glow";
        r.material().emissive = {1.0f, 0.8f, 0.4f, 1.0f};
        r.material().glow_mask = mask;
        r.cast_shadows = false;
    }
    const Bitmap b = frame();
    const Camera& camera = *engine->find("Main Camera")->get_component<Camera>();
    auto pixel = [&](glm::vec3 world) {
        const glm::vec3 p = camera.world_to_screen_point(world);
        return b.at(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_LT(pixel({-0.85f, 0, 0}).r, 60) << "masked, opaque picture: no glow";
    EXPECT_GT(pixel({-0.35f, 0, 0}).r, 200) << "masked, see-through picture: glows";
    EXPECT_GT(pixel({0.35f, 0, 0}).r, 200) << "unmasked: glows everywhere";
    EXPECT_GT(pixel({0.85f, 0, 0}).r, 200);
}

}  // namespace
