// The cost of one drawn frame of a gameplay-sized scene, offscreen at
// 1280 × 720: a city of 2,000 boxes under one static batch, a few loose
// vehicles, 200 live particles and a full in-level HUD (texts, buttons,
// joysticks, a radial timer, a health slider). Reports frames per second,
// draw calls (3D and UI) and what culling left. Run with
// SDL_VIDEODRIVER=offscreen (no display needed; Mesa's software rasteriser).
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatch.h"
#include "engine/ui/UI.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace ish;

namespace {

// Length of one simulated frame in seconds, used both for the warm-up and for the timed loop. The
// 150 warm-up steps therefore cover 2.5 s, longer than the 2 s a particle lives, so births and
// deaths already balance when timing starts.
constexpr double kFrame = 1.0 / 60.0;

// The position is set in world space but the scale is local, so a scaled parent would stretch the
// mesh as well. The city root keeps its default transform, which lets both be given as plain world
// values. A null parent makes a root object, outside the static batch.
MeshRenderer& add_mesh(Engine& e, const char* mesh, glm::vec3 position, glm::vec3 scale, glm::vec4 colour,
                       SceneObject* parent) {
    SceneObject& o = e.create_object(mesh, parent);
    MeshRenderer& r = o.add_component<MeshRenderer>();
    r.mesh = mesh;
    r.material().colour = colour;
    o.transform().set_position(position);
    o.transform().set_local_scale(scale);
    return r;
}

// 40 blocks across, 50 deep, streets 6 units apart, heights 2..14.
void build_city(Engine& e) {
    SceneObject& city = e.create_object("City");
    city.add_component<StaticBatch>();
    add_mesh(e, "plane", {0, 0, 0}, {40, 1, 40}, {0.42f, 0.45f, 0.40f, 1}, &city);
    for (int i = 0; i < 2000; ++i) {
        // The index runs along x first, then z. Block 85 has col 5 and row 2, which puts it at x =
        // -117 + 30 = -87 and z = -147 + 12 = -135. The grid spans -117..117 by -147..147, centred
        // on the origin.
        const int col = i % 40;
        const int row = i / 40;
        const float height = 2.0f + static_cast<float>((i * 7) % 7) * 2.0f;
        // The three channels cycle with periods 5, 3 and 4, so the colours repeat only after 60
        // blocks.
        const glm::vec4 colour(0.55f + 0.08f * static_cast<float>(i % 5), 0.5f + 0.05f * static_cast<float>(i % 3),
                               0.45f + 0.1f * static_cast<float>(i % 4), 1.0f);
        add_mesh(e, "box", {-117.0f + 6.0f * static_cast<float>(col), height * 0.5f, -147.0f + 6.0f * static_cast<float>(row)},
                 {4, height, 4}, colour, &city);
    }
    // Vehicles and forms on the street, drawn on their own (they move).
    for (int i = 0; i < 12; ++i) {
        // Every third form is a capsule, giving 4 capsules and 8 boxes. They alternate between x =
        // -1.2 and 1.2 and run from z = -120 to -54, ahead of the camera, which stands at z = -135
        // and looks towards +z.
        add_mesh(e, i % 3 == 0 ? "capsule" : "box", {0.0f + (i % 2 == 0 ? -1.2f : 1.2f), 0.6f, -120.0f + 6.0f * static_cast<float>(i)},
                 {1.6f, 1.2f, 3.2f}, {0.8f, 0.2f + 0.05f * static_cast<float>(i), 0.2f, 1}, nullptr);
    }
}

// Four emitters of 50 live particles each: smoke, fire, sparks, a glow.
void add_particles(Engine& e) {
    for (int i = 0; i < 4; ++i) {
        SceneObject& o = e.create_object("Fx");
        o.transform().set_position({-3.0f + 2.0f * static_cast<float>(i), 1.0f, -110.0f + 4.0f * static_cast<float>(i)});
        EmitterSettings s;
        // Rate times lifetime gives the live count: 25 per second for 2 s is 50 per emitter, 200
        // in all. Both ends of the lifetime range are equal to keep that count steady; changing
        // either value changes the load being measured.
        s.rate = 25.0f;
        s.lifetime = {2.0f, 2.0f};
        s.start_speed = {0.5f, 1.5f};
        s.spread = 40.0f;
        s.direction = {0, 1, 0};
        s.start_size = {0.6f, 1.2f};
        s.gravity_modifier = i == 0 ? -0.05f : 0.1f;
        // Blend mode and start colour use the same parity test and belong together: emitters 0 and
        // 2 are grey with alpha blending, 1 and 3 orange and additive.
        s.blend = i % 2 == 0 ? ParticleBlend::Alpha : ParticleBlend::Additive;
        s.start_colour = i % 2 == 0 ? glm::vec4(0.5f, 0.5f, 0.5f, 0.6f) : glm::vec4(1.0f, 0.6f, 0.2f, 0.9f);
        s.colour_over_life = ColourGradient({{0.0f, {1, 1, 1, 1}}, {1.0f, {1, 1, 1, 0}}});
        o.add_component<ParticleSystem>().set_emitters({s});
    }
}

// The anchor doubles as the pivot, so the offset runs from a point on the parent to the same point
// on the element. Offsets must point inwards: positive from an edge at 0, negative from an edge at
// 1. Anchor (1, 1) with offset (-30, -30) leaves a 30-unit margin at both edges.
SceneObject& element(Engine& e, SceneObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                     glm::vec2 size) {
    SceneObject& o = e.create_object(name, &parent);
    RectTransform& rt = o.add_component<RectTransform>();
    rt.set_anchor(anchor);
    rt.pivot = anchor;
    rt.position = position;
    rt.size = size;
    return o;
}

// Unlike element(), this sets no anchor, offset or size for the object.
Text& label(Engine& e, SceneObject& parent, const std::string& name, const std::string& text, int size) {
    Text& t = e.create_object(name, &parent).add_component<Text>();
    t.text = text;
    t.font_size = size;
    t.alignment = TextAlignment::Centre;
    return t;
}

// The in-level controls as the gameplay scenes lay them out.
void build_hud(Engine& e) {
    SceneObject& canvas = e.create_object("GameControls");
    canvas.add_component<Canvas>();
    SceneObject& timer = element(e, canvas, "TimerBackground", {0.5f, 0.0f}, {0, 10}, {260, 70});
    timer.add_component<Image>().colour = {0, 0, 0, 0.5f};
    label(e, timer, "TimerText", "05:42", 40);
    SceneObject& counter = element(e, canvas, "Counter", {0.0f, 0.0f}, {20, 10}, {360, 60});
    counter.add_component<Image>().colour = {0, 0, 0, 0.5f};
    // The inline tag asks for size 35 inside a label of size 28, so this string mixes two font
    // sizes.
    label(e, counter, "CounterCaptionText", "Destroyed <size=35>3</size> / 10", 28);
    SceneObject& health = element(e, canvas, "Health", {1.0f, 0.0f}, {-20, 20}, {300, 30});
    Slider& slider = health.add_component<Slider>();
    slider.fill_colour = {0.2f, 0.9f, 0.3f, 1};
    slider.set_value(0.7f);
    SceneObject& clock = element(e, canvas, "PlayClock", {1.0f, 0.0f}, {-20, 70}, {80, 80});
    Image& ring = clock.add_component<Image>();
    ring.colour = {1, 0.8f, 0.2f, 0.9f};
    ring.fill_method = FillMethod::Radial;
    ring.set_fill_amount(0.62f);
    const char* buttons[] = {"FireButton",       "GunButton",  "TakeOffButton", "LandButton",  "RobotButton",
                             "GroundButton",     "BikeButton", "HelicopterButton", "PlaneButton", "PauseButton"};
    for (int i = 0; i < 10; ++i) {
        // The first four buttons form a 2 by 2 block: button 3 lands at (-160, -160). The other
        // six form a row at y = -290, from x = -30 to -580. The block reaches 270 units from the
        // edge, which leaves 20 between it and the row. The loop bound of 10 must match the length
        // of the name array.
        const glm::vec2 at = i < 4 ? glm::vec2(-30.0f - 130.0f * static_cast<float>(i % 2), -30.0f - 130.0f * static_cast<float>(i / 2))
                                   : glm::vec2(-30.0f - 110.0f * static_cast<float>(i - 4), -290.0f);
        SceneObject& b = element(e, canvas, buttons[i], {1.0f, 1.0f}, at, i < 4 ? glm::vec2(110, 110) : glm::vec2(100, 60));
        b.add_component<Image>().colour = {0.15f, 0.2f, 0.3f, 0.8f};
        b.add_component<Button>();
        label(e, b, std::string(buttons[i]) + "Label", std::string(buttons[i]).substr(0, 5), 22);
    }
    SceneObject& stick = element(e, canvas, "playerjoystick", {0.0f, 1.0f}, {40, -40}, {220, 220});
    stick.add_component<Image>().colour = {1, 1, 1, 0.25f};
    SceneObject& knob = element(e, stick, "Knob", {0.5f, 0.5f}, {0, 0}, {90, 90});
    knob.add_component<Image>().colour = {1, 1, 1, 0.6f};
    SceneObject& text = element(e, canvas, "StatementText", {0.5f, 0.0f}, {0, 100}, {700, 80});
    Text& statement = text.add_component<Text>();
    statement.text = "Destroy the enemy cars before the time runs out. Watch for the droids on the bridge.";
    statement.font_size = 24;
    statement.alignment = TextAlignment::Top;
}

// The engine is owned here, while the renderer pointer is borrowed from it and must not outlive
// it. Moving a Scene leaves the Engine at the same address, so the pointer stays valid. A
// non-empty error means that the scene was not built.
struct Scene {
    std::unique_ptr<Engine> engine;
    Renderer* renderer = nullptr;
    std::string error;
};

Scene make_scene(const char* shadows) {
    log_set_quiet(true);
    // The frame is what is measured: no sound device is needed.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    Scene s;
    EngineConfig config;
    config.headless = false;
    s.engine = std::make_unique<Engine>(config);
    s.renderer = s.engine->get<Renderer>();
    if (!s.renderer->open_window({1280, 720, false, false})) {
        // The early return hands back an engine without any scene objects; the caller has to check
        // the error before stepping it.
        s.error = s.renderer->error();
        return s;
    }
    Engine& e = *s.engine;
    RenderSettings& look = e.create_object("Look").add_component<RenderSettings>();
    look.shadows = shadows;
    look.fog_start = 30.0f;
    look.fog_end = 260.0f;
    e.create_object("Sun").add_component<Light>().transform().set_euler_angles({45, -35, 0});
    SceneObject& cam = e.create_object("Main Camera");
    cam.set_tag("MainCamera");
    // The farthest blocks are about 305 units from the camera, so they lie inside this range
    // though past the fog's end at 260.
    cam.add_component<Camera>().far_clip = 400.0f;
    cam.transform().set_position({0, 6, -135});
    // Aiming depends on where the camera stands, so the position has to be set first. The view
    // tilts down by about 3 degrees.
    cam.transform().look_at({0, 2, -60});
    build_city(e);
    add_particles(e);
    build_hud(e);
    // Let the emitters fill up to their steady 200 particles.
    for (int i = 0; i < 150; ++i) e.step(kFrame);
    return s;
}

// Building and warming up the scene happens before the loop and stays out of the timing. The
// library may call this function several times while it settles on an iteration count, and each
// call builds a new scene.
void BM_CityFrame(benchmark::State& state, const char* shadows) {
    Scene scene = make_scene(shadows);
    if (!scene.error.empty()) {
        state.SkipWithError(("no GL window: " + scene.error).c_str());
        return;
    }
    Engine& e = *scene.engine;
    for (auto _ : state) {
        e.step(kFrame);
        glFinish();  // the frame is done, not just queued
    }
    // Read once after the loop, so these counters are not averages over the iterations. The
    // reference comes from the renderer and is used while the scene is still alive.
    const FrameStats& s = scene.renderer->stats();
    // kIsRate divides the iteration count by the elapsed time: 120 frames in 3 s report 40.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["world_calls"] = s.world_draw_calls;
    state.counters["ui_calls"] = s.ui_draw_calls;
    state.counters["cells_drawn"] = s.world.batch_cells_drawn;
    state.counters["cells_culled"] = s.world.batch_cells_culled;
    state.counters["particles"] = s.world.billboards;
}
// Wall-clock time: the software rasteriser draws on threads of its own.
BENCHMARK_CAPTURE(BM_CityFrame, blob_shadows, "blob")->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_CityFrame, shadow_map, "map")->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
