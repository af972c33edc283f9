// The UI: rectangles anchored to their parents and scaled with the canvas,
// hit-testing in draw order, button clicks from scene bindings and code
// listeners, sliders, images' fill amounts, texts and their rich-text markup.
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace ish;

namespace {

// The tests step the engine by this fixed time, so results do not depend on the speed of the
// machine.
constexpr double kFrame = 1.0 / 60.0;

// Global because scene bindings create and call the probe components themselves, leaving no way to
// hand them a list. The fixture empties it before each test.
std::vector<std::string> g_calls;

// The receiver of click bindings: every operation records what it got.
class UiProbe : public Component {
public:
    void Hit() { g_calls.push_back("Hit"); }
    // A binding without an argument is recorded as "Take 0", so a missing argument shows up as the
    // default value.
    void Take(int n) { g_calls.push_back("Take " + std::to_string(n)); }
    void Named(std::string s) { g_calls.push_back("Named " + s); }
    void Flag(bool b) { g_calls.push_back(std::string("Flag ") + (b ? "true" : "false")); }
    // `std::to_string` prints six decimals, so an argument of 2 is recorded as "Amount 2.000000".
    void Amount(float f) { g_calls.push_back("Amount " + std::to_string(f)); }
    // An empty or dead reference is recorded as "-" instead of being followed.
    void Point(Ref<SceneObject> o) { g_calls.push_back("Point " + (o.get() != nullptr ? o.get()->name : "-")); }
    // Destroys the button that was clicked (a dialog closing itself).
    void Close(Ref<SceneObject> o) {
        g_calls.push_back("Close");
        if (SceneObject* target = o.get()) Engine::current().destroy(*target);
    }
};

// Makes the operations available under the names that the "call" entries of the scenes use. Each
// name is tied to its method here, so an operation left out could not be bound.
ISH_REGISTER_TYPE(UiProbe) {
    t.op("Hit", &UiProbe::Hit);
    t.op("Take", &UiProbe::Take);
    t.op("Named", &UiProbe::Named);
    t.op("Flag", &UiProbe::Flag);
    t.op("Amount", &UiProbe::Amount);
    t.op("Point", &UiProbe::Point);
    t.op("Close", &UiProbe::Close);
}

// A second type with an operation of the same name, to tell "Type.op" from "op".
class UiOtherProbe : public Component {
public:
    void Hit() { g_calls.push_back("Other Hit"); }
};

ISH_REGISTER_TYPE(UiOtherProbe) { t.op("Hit", &UiOtherProbe::Hit); }

// The process id separates test programs running at the same time, and the counter separates the
// tests within one program, so no two fixtures share a folder.
std::filesystem::path make_asset_dir() {
    static int counter = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("ish_ui_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(dir / "scenes");
    return dir;
}

EngineConfig config_for(const std::filesystem::path& dir) {
    EngineConfig c;
    c.asset_dir = dir;
    return c;
}

class UiTest : public ::testing::Test {
protected:
    // The calls are cleared here because the global list outlives each fixture. `dir_` must be
    // ready before the engine is built from it, which the order of the members below ensures.
    UiTest() : dir_(make_asset_dir()), engine(config_for(dir_)) { g_calls.clear(); }
    ~UiTest() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a failed cleanup cannot end the
        // program from inside the destructor.
        std::filesystem::remove_all(dir_, ec);
    }

    // Writes a scene file and adds it to the build order.
    void write_scene(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before anything reads it.
        std::ofstream(dir_ / "scenes" / (name + ".json")) << text;
        // A scene already in the build order only has its file replaced. The test of broken
        // bindings relies on this: it rewrites "Broken" for every case and registers it once.
        if (engine.scenes().index_of(name) >= 0) return;
        // The new build file repeats the present order and appends the name, so scenes registered
        // earlier stay known when the engine reads the order again.
        nlohmann::json build{{"scenes", engine.scenes().build_order()}};
        build["scenes"].push_back(name);
        std::ofstream(dir_ / "build.json") << build.dump();
        engine.scenes().read_build_order();
    }
    void load(const std::string& name, const std::string& text) {
        write_scene(name, text);
        engine.scenes().load_now(name);
        // One frame is run after loading, so tests start from a scene that has been stepped at
        // least once.
        engine.step(kFrame);
    }
    SceneObject& object(const std::string& name) {
        // This lookup also finds inactive objects, which the tests need to switch hidden ones on.
        // A wrong name throws and fails the test with that name, instead of following a null
        // pointer.
        SceneObject* o = engine.find_any(name);
        if (o == nullptr) throw std::runtime_error("no object " + name);
        return *o;
    }
    template <typename T>
    T& component(const std::string& name) {
        T* c = object(name).get_component<T>();
        if (c == nullptr) throw std::runtime_error("no component on " + name);
        return *c;
    }
    // Dereferences the optional without a check, so the object must lie under a canvas;
    // `screen_rect` gives no value for one outside.
    ScreenRect rect(const std::string& name) { return *UI::current().screen_rect(object(name)); }
    Input& input() { return Input::current(); }
    // A mouse press and release at `p`, a frame each, as a player clicks.
    void click_at(glm::vec2 p) {
        // Press and release are a frame apart, so the UI handles the press, with its choice of
        // button, before it sees the release.
        input().push_pointer(p, true);
        engine.step(kFrame);
        input().push_pointer(p, false);
        engine.step(kFrame);
    }
    std::vector<std::string> take_calls() {
        std::vector<std::string> out;
        // The swap empties the global list, so each check sees only the calls made since the
        // previous one.
        out.swap(g_calls);
        return out;
    }

    // Must stay above `engine`: members are built in the order of declaration, and the engine's
    // configuration needs this path.
    std::filesystem::path dir_;
    Engine engine;
};

using Calls = std::vector<std::string>;

void expect_rect(const ScreenRect& r, glm::vec2 min, glm::vec2 max, const std::string& what) {
    // The tolerance of a hundredth of a pixel absorbs float rounding, for example from the √2
    // scale.
    EXPECT_NEAR(r.min.x, min.x, 0.01f) << what;
    EXPECT_NEAR(r.min.y, min.y, 0.01f) << what;
    EXPECT_NEAR(r.max.x, max.x, 0.01f) << what;
    EXPECT_NEAR(r.max.y, max.y, 0.01f) << what;
}

// ---- Layout ----------------------------------------------------------------------

TEST_F(UiTest, RectanglesFollowAnchorsPivotSizeAndOffsetAndScaleWithTheWindow) {
    // Each case: one element directly under the canvas (reference 1280×720),
    // its placement in canvas units, and where it lands at 1280×720, at
    // 1920×1080 (uniform scale 1.5) and at 2560×720 (a wider window: scale
    // √2 by the width/height blend, so the canvas is 1810×509 units wide and
    // anchored edges must follow the window's edges, not the reference's).
    struct Case {
        const char* name;
        // Anchors and pivot are fractions of a rectangle, with y running downwards. Size is added
        // to the box between the anchors, so a negative size leaves a margin in a stretched
        // element.
        glm::vec2 anchor_min, anchor_max, pivot, size, position;
        glm::vec2 min, max;  // at the reference resolution
    };
    // Worked through for "bottom right": both anchors are at (1280, 720), the offset moves that to
    // (1270, 710), and pivot (1, 1) puts the 100×50 box before it, from (1170, 660). For
    // "stretched with margin", 1280 − 20 leaves a width of 1260, centred from 10 to 1270.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {540, 310}, {740, 410}},
        {"top left", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {20, 30}, {20, 30}, {120, 80}},
        {"bottom right", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}, {1170, 660}, {1270, 710}},
        {"stretched with margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {10, 10}, {1270, 710}},
        {"top bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 60}, {0, 0}, {0, 0}, {1280, 60}},
        {"pivot at its bottom left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {100, 100}, {0, 0}, {640, 260}, {740, 360}},
        {"offset from the pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {-100, 50}, {490, 360}, {590, 460}},
        {"shrunk below nothing", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-10, -10}, {0, 0}, {640, 360}, {640, 360}},
    };

    // The scene is built from the same table as the expected values, so a new case needs one row
    // only. The case's name becomes the object's name and is what `rect` looks up.
    std::string objects;
    for (const Case& c : cases) {
        if (!objects.empty()) objects += ",\n";
        objects += std::string(R"({"name": ")") + c.name + R"(", "components": [{"type": "RectTransform", )" +
                   "\"anchor_min\": [" + std::to_string(c.anchor_min.x) + ", " + std::to_string(c.anchor_min.y) + "], " +
                   "\"anchor_max\": [" + std::to_string(c.anchor_max.x) + ", " + std::to_string(c.anchor_max.y) + "], " +
                   "\"pivot\": [" + std::to_string(c.pivot.x) + ", " + std::to_string(c.pivot.y) + "], " +
                   "\"size\": [" + std::to_string(c.size.x) + ", " + std::to_string(c.size.y) + "], " +
                   "\"position\": [" + std::to_string(c.position.x) + ", " + std::to_string(c.position.y) + "]}]}";
    }
    load("Layout", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" + objects +
                       "]}]}");

    for (const Case& c : cases) expect_rect(rect(c.name), c.min, c.max, std::string(c.name) + " at 1280x720");

    input().set_screen_size({1920, 1080});
    // Both sides grow by 1.5 (1920/1280 and 1080/720), so each corner is simply multiplied.
    for (const Case& c : cases) expect_rect(rect(c.name), c.min * 1.5f, c.max * 1.5f, std::string(c.name) + " at 1920x1080");

    // The wide window: a canvas unit is √2 pixels; points are placed in a
    // canvas of (2560, 720) / √2 units.
    input().set_screen_size({2560, 720});
    // The width is 2 times the reference and the height 1 time; an even blend of the two is their
    // geometric mean, √(2 · 1).
    const float s = std::sqrt(2.0f);
    const glm::vec2 units = glm::vec2(2560, 720) / s;
    // Works out the expected rectangle from the case alone. Here a multiple of the reference
    // result would be wrong, because the canvas has another shape than 1280×720.
    auto place = [&](const Case& c) {
        // The same placement rule, written out for the wider parent.
        const glm::vec2 box_min = units * c.anchor_min;
        const glm::vec2 box_size = units * c.anchor_max - box_min;
        // A size below zero becomes zero. For "shrunk below nothing" the anchors give a box of 0
        // and the size is −10, so the element ends as a point at its pivot and not as a rectangle
        // turned inside out.
        const glm::vec2 own = glm::max(box_size + c.size, glm::vec2(0));
        const glm::vec2 min = box_min + box_size * c.pivot + c.position - own * c.pivot;
        return ScreenRect{min * s, (min + own) * s};
    };
    for (const Case& c : cases) {
        const ScreenRect want = place(c);
        expect_rect(rect(c.name), want.min, want.max, std::string(c.name) + " at 2560x720");
    }
    // Spot checks in window pixels: the corner element keeps its 10-unit gap
    // to the window's own corner, the stretched one spans the whole width.
    expect_rect(rect("bottom right"), {2560 - 110 * s, 720 - 60 * s}, {2560 - 10 * s, 720 - 10 * s}, "corner");
    // The 10-unit margin is scaled to about 14 pixels, while the far edges come from the window's
    // 2560×720.
    expect_rect(rect("stretched with margin"), {10 * s, 10 * s}, {2560 - 10 * s, 720 - 10 * s}, "stretch");
}

// Four levels of nesting, each placed within the rectangle of the one above it, with figures that
// can be checked by hand.
TEST_F(UiTest, ChildrenAreAnchoredInTheirParentsRectangle) {
    load("Nested", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0],
                                         "pivot": [0, 0], "size": [400, 300], "position": [100, 100]}],
       "children": [
         {"name": "Close", "components": [{"type": "RectTransform", "anchor_min": [1, 0], "anchor_max": [1, 0],
                                            "pivot": [1, 0], "size": [50, 20], "position": [-10, 10]}]},
         {"name": "Fill", "children": [
           {"name": "Deep", "components": [{"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [1, 1],
                                             "pivot": [0.5, 1], "size": [-40, 30], "position": [0, -5]}]}]}]}]}]})");
    expect_rect(rect("Panel"), {100, 100}, {500, 400}, "Panel");
    // The panel's top right corner is (500, 100). The offset gives (490, 110), and pivot (1, 0)
    // lets the 50×20 box run left and down from there.
    expect_rect(rect("Close"), {440, 110}, {490, 130}, "Close");
    // An object without a RectTransform fills its parent.
    expect_rect(rect("Fill"), {100, 100}, {500, 400}, "Fill");
    // Stretched along the bottom of "Fill", which is 400 wide: 400 − 40 = 360 wide, centred from
    // 120 to 480. With the pivot at its bottom edge and an offset of −5 it ends at 395 and starts
    // 30 higher, at 365.
    expect_rect(rect("Deep"), {120, 365}, {480, 395}, "Deep");
    expect_rect(rect("Canvas"), {0, 0}, {1280, 720}, "Canvas");
    // The object's own 3D transform plays no part in its UI rectangle.
    object("Close").transform().set_local_position({500, 500, 0});
    expect_rect(rect("Close"), {440, 110}, {490, 130}, "Close after a 3D move");
    // An object outside any canvas has no UI rectangle, so the result is empty rather than a
    // rectangle of size zero.
    EXPECT_FALSE(UI::current().screen_rect(engine.create_object("Loose")).has_value());
}

// ---- Hit testing ---------------------------------------------------------------

// Two canvases, the one with the higher sorting order written second in
// the file: "Front" (order 5) and "Back" (order 0), plus an inactive
// full-screen overlay that must not take anything.
constexpr const char* kHitScene = R"({"objects": [
  {"name": "Receiver", "components": [{"type": "UiProbe"}]},
  {"name": "Back", "components": [{"type": "Canvas", "sorting_order": 0}], "children": [
    {"name": "BackButton", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [400, 300], "position": [100, 100]},
      {"type": "Image"},
      {"type": "Button", "on_click": [{"target": "Receiver", "call": "Named", "arg": "BackButton"}]}]},
    {"name": "WideButton", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [350, 300], "position": [650, 50]},
      {"type": "Button", "on_click": [{"target": "Receiver", "call": "Named", "arg": "WideButton"}]}]},
    {"name": "UnderLocked", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [350, 170], "position": [650, 380]},
      {"type": "Button", "on_click": [{"target": "Receiver", "call": "Named", "arg": "UnderLocked"}]}]}]},
  {"name": "Overlay", "active": false, "components": [{"type": "Canvas", "sorting_order": 10}, {"type": "Image"}]},
  {"name": "Front", "components": [{"type": "Canvas", "sorting_order": 5}], "children": [
    {"name": "FrontButton", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [300, 100], "position": [300, 100]},
      {"type": "Image"},
      {"type": "Button", "on_click": [{"target": "Receiver", "call": "Named", "arg": "FrontButton"}]}]},
    {"name": "Ghost", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [150, 100], "position": [300, 250]},
      {"type": "Image", "raycast_target": false}]},
    {"name": "Label", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [150, 80], "position": [100, 300]},
      {"type": "Text", "text": "a label over a button"}]},
    {"name": "Hidden", "active": false, "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [200, 200], "position": [700, 100]},
      {"type": "Image"},
      {"type": "Button", "on_click": [{"target": "Receiver", "call": "Named", "arg": "Hidden"}]}]},
    {"name": "Locked", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [200, 100], "position": [700, 400]},
      {"type": "Image"},
      {"type": "Button", "interactable": false, "on_click": [{"target": "Receiver", "call": "Named", "arg": "Locked"}]}],
     "children": [{"name": "LockOverlay", "components": [
       {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [30, 30]},
       {"type": "Image"}]}]},
    {"name": "Switched", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [200, 100], "position": [1000, 600]},
      {"type": "Image"},
      {"type": "Button", "enabled": false, "on_click": [{"target": "Receiver", "call": "Named", "arg": "Switched"}]}]},
    {"name": "SiblingA", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [200, 150], "position": [100, 500]},
      {"type": "Button", "on_click": [{"target": "Receiver", "call": "Named", "arg": "SiblingA"}]}]},
    {"name": "SiblingB", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [200, 150], "position": [200, 550]},
      {"type": "Button", "on_click": [{"target": "Receiver", "call": "Named", "arg": "SiblingB"}]}]},
    {"name": "Parent", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [200, 200], "position": [450, 500]},
      {"type": "Image"},
      {"type": "Button", "on_click": [{"target": "Receiver", "call": "Named", "arg": "Parent"}]}],
     "children": [
      {"name": "Child", "components": [
        {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [100, 100], "position": [50, 50]},
        {"type": "Button", "on_click": [{"target": "Receiver", "call": "Named", "arg": "Child"}]}]},
      {"name": "ParentIcon", "components": [
        {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [30, 30], "position": [10, 10]},
        {"type": "Image"}]}]}]}
]})";

// Runs one table of points against the scene twice, at the reference size and at 1.5 times that
// size, then makes hidden objects active and checks that they come out on top.
TEST_F(UiTest, APressGoesToTheTopMostTargetInSortingAndSiblingOrder) {
    load("Hits", kHitScene);
    struct Case {
        const char* what;
        glm::vec2 point;
        // What lies on top and what gets the press may differ: a plain image over a button is the
        // element, while the button's object is the receiver.
        const char* element;   // top-most raycast target there ("" none)
        const char* receiver;  // the object a press goes to ("" none)
    };
    // Examples from the scene: at (800, 450) "Locked" lies over "UnderLocked" and keeps the press
    // although it is not interactable. At (400, 200) the point is exactly on the lower limit of
    // "FrontButton", whose y runs from 100 to 200; maximum edges do not belong to a rectangle, so
    // "BackButton" gets it.
    const Case cases[] = {
        {"higher canvas order wins, though written later", {400, 150}, "FrontButton", "FrontButton"},
        {"lower canvas where nothing covers it", {150, 150}, "BackButton", "BackButton"},
        {"an image that ignores raycasts lets the press through", {350, 300}, "BackButton", "BackButton"},
        {"a text is no target by default", {150, 350}, "BackButton", "BackButton"},
        {"an inactive button is not there", {800, 200}, "WideButton", "WideButton"},
        {"a locked button takes its press", {800, 450}, "Locked", "Locked"},
        {"its lock overlay passes the press to it", {710, 410}, "LockOverlay", "Locked"},
        {"a disabled button's image still blocks", {1100, 650}, "Switched", "Switched"},
        {"the later sibling lies on top", {250, 600}, "SiblingB", "SiblingB"},
        {"the earlier sibling where it is alone", {150, 520}, "SiblingA", "SiblingA"},
        {"a child lies over its parent", {550, 600}, "Child", "Child"},
        {"a plain image child hands the press to its button", {470, 520}, "ParentIcon", "Parent"},
        {"the parent around its children", {640, 690}, "Parent", "Parent"},
        {"empty space: nothing", {1200, 100}, "", ""},
        {"a right edge belongs to the neighbour", {400, 200}, "BackButton", "BackButton"},
    };
    for (const Case& c : cases) {
        const UIHit hit = UI::current().hit_test(c.point);
        // The null check turns "nothing there" into the empty name used by the table, so one
        // comparison serves both outcomes.
        EXPECT_EQ(hit.element != nullptr ? hit.element->name : "", c.element) << c.what;
        EXPECT_EQ(hit.receiving_object() != nullptr ? hit.receiving_object()->name : "", c.receiver) << c.what;
    }
    // The press on a disabled button's image is taken (nothing below gets it)
    // but no component receives it.
    EXPECT_EQ(UI::current().hit_test({1100, 650}).receiver, nullptr);
    // In a larger window the same places, scaled, give the same answers.
    input().set_screen_size({1920, 1080});
    for (const Case& c : cases) {
        // `element_at` is compared with the receiver column: it gives the object the press goes
        // to, not the image on top.
        const SceneObject* o = UI::current().element_at(c.point * 1.5f);
        EXPECT_EQ(o != nullptr ? o->name : "", c.receiver) << c.what << " at 1920x1080";
    }
    input().set_screen_size({1280, 720});

    // Showing the hidden button and the overlay changes what lies on top.
    object("Hidden").set_active(true);
    // "Hidden" covers x 700 to 900 and y 100 to 300 on the canvas of order 5, so once active it
    // lies over "WideButton" on the canvas of order 0.
    EXPECT_EQ(UI::current().element_at({800, 200})->name, "Hidden");
    object("Overlay").set_active(true);
    // The overlay's canvas has order 10, above both others, and its image fills the window, so it
    // also takes the point that was empty before.
    EXPECT_EQ(UI::current().element_at({800, 200})->name, "Overlay");
    EXPECT_EQ(UI::current().element_at({1200, 100})->name, "Overlay");
}

// Goes one step further than the hit test: real presses and releases are sent, and the recorded
// calls show which bindings ran.
TEST_F(UiTest, ClicksReachOnlyTheButtonOnTopAndNeverALockedOne) {
    load("Hits", kHitScene);
    struct Case {
        glm::vec2 point;
        Calls calls;
    };
    // An empty list means that nothing may run at all. At (710, 410) the lock overlay hands the
    // press to "Locked", which is not interactable, so there is no click.
    const Case cases[] = {
        {{400, 150}, {"Named FrontButton"}},
        {{350, 300}, {"Named BackButton"}},
        {{800, 450}, {}},  // locked: no click, and the button below gets none either
        {{710, 410}, {}},
        {{1100, 650}, {}},
        {{250, 600}, {"Named SiblingB"}},
        {{550, 600}, {"Named Child"}},
        {{470, 520}, {"Named Parent"}},
        {{1200, 100}, {}},
    };
    for (const Case& c : cases) {
        click_at(c.point);
        // Taking the calls also clears them, so a click that wrongly runs a binding fails its own
        // case and does not spill into the next.
        EXPECT_EQ(take_calls(), c.calls) << "click at " << c.point.x << "," << c.point.y;
    }
    EXPECT_TRUE(UI::current().last_press_taken() == false);  // the last press hit empty space

    // Unlocking makes it click.
    component<Button>("Locked").interactable = true;
    click_at({800, 450});
    // The same point gave nothing before, so the position was right all along and only
    // `interactable` held the click back.
    EXPECT_EQ(take_calls(), (Calls{"Named Locked"}));
}

TEST_F(UiTest, AClickNeedsTheReleaseOverTheButtonItWentDownOn) {
    load("Hits", kHitScene);
    // Kept as a reference through the whole test, including the time its object is inactive; the
    // object is never destroyed here.
    Button& front = component<Button>("FrontButton");

    // Down on the button, dragged off, released elsewhere: no click.
    input().push_pointer({400, 150}, true);
    engine.step(kFrame);
    EXPECT_TRUE(front.held());
    // Two things are tracked: `held` says that the press belongs to this button, and the state
    // also needs the pointer to be over it. Both hold in this frame; after the move away only
    // `held` does.
    EXPECT_EQ(front.state(), ButtonState::Pressed);
    EXPECT_TRUE(UI::current().pointer_taken());
    input().push_pointer_move({1200, 100});
    engine.step(kFrame);
    EXPECT_TRUE(front.held());
    EXPECT_EQ(front.state(), ButtonState::Normal);  // the pressed look only while over it
    input().push_pointer({1200, 100}, false);
    engine.step(kFrame);
    EXPECT_FALSE(front.held());
    EXPECT_EQ(take_calls(), Calls{});

    // Down in empty space and released over the button: no click either.
    input().push_pointer({1200, 100}, true);
    engine.step(kFrame);
    // Nothing lies at (1200, 100), so the press stays free for others, and moving onto a button
    // later does not give it to that button.
    EXPECT_FALSE(UI::current().pointer_taken());
    input().push_pointer_move({400, 150});
    engine.step(kFrame);
    input().push_pointer({400, 150}, false);
    engine.step(kFrame);
    EXPECT_EQ(take_calls(), Calls{});

    // Moving about on the button and back before the release still clicks.
    input().push_pointer({400, 150}, true);
    engine.step(kFrame);
    input().push_pointer_move({1200, 100});
    engine.step(kFrame);
    input().push_pointer_move({410, 160});
    engine.step(kFrame);
    input().push_pointer({410, 160}, false);
    engine.step(kFrame);
    // The release is at (410, 160), not where the press began; it counts because it lies on the
    // same button.
    EXPECT_EQ(take_calls(), (Calls{"Named FrontButton"}));

    // A button hidden while it is held loses its press without a click.
    input().push_pointer({400, 150}, true);
    engine.step(kFrame);
    object("FrontButton").set_active(false);
    // This frame runs while the held button is inactive. The button is active again before the
    // release, so the missing click shows that the press was dropped, not that the button was
    // still hidden.
    engine.step(kFrame);
    object("FrontButton").set_active(true);
    input().push_pointer({400, 150}, false);
    engine.step(kFrame);
    EXPECT_FALSE(front.held());
    EXPECT_EQ(take_calls(), Calls{});
}

// Each finger keeps its own press under its touch id, so ending one must not release or click the
// button held by the other.
TEST_F(UiTest, TwoFingersPressTwoButtonsAtOnce) {
    load("Hits", kHitScene);
    input().push_touch(11, {400, 150}, TouchPhase::Began);
    // At (150, 520) only "SiblingA" is hit: "SiblingB" starts at x 200 and y 550.
    input().push_touch(12, {150, 520}, TouchPhase::Began);
    engine.step(kFrame);
    EXPECT_TRUE(component<Button>("FrontButton").held());
    EXPECT_TRUE(component<Button>("SiblingA").held());
    input().push_touch(12, {150, 520}, TouchPhase::Ended);
    engine.step(kFrame);
    EXPECT_EQ(take_calls(), (Calls{"Named SiblingA"}));
    // The first finger is still down after the second one has clicked, so its button must remain
    // held.
    EXPECT_TRUE(component<Button>("FrontButton").held());
    input().push_touch(11, {400, 150}, TouchPhase::Ended);
    engine.step(kFrame);
    EXPECT_EQ(take_calls(), (Calls{"Named FrontButton"}));
}

// ---- Click bindings and listeners ------------------------------------------------

constexpr const char* kBindingScene = R"({"objects": [
  {"name": "Receiver", "components": [{"type": "UiProbe"}, {"type": "UiOtherProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Multi", "components": [
      {"type": "RectTransform", "size": [200, 80]},
      {"type": "Button", "on_click": [
        {"target": "Receiver", "call": "Hit"},
        {"target": "Receiver", "call": "UiProbe.Take", "arg": 3},
        {"target": "Receiver", "call": "Named", "arg": "Level 2"},
        {"target": "Receiver", "call": "Flag", "arg": true},
        {"target": "Receiver", "call": "Amount", "arg": 2},
        {"target": "Receiver", "call": "Take", "arg": 4.0},
        {"target": "Receiver", "call": "Point", "arg": {"object": "Multi"}},
        {"target": "Receiver", "call": "UiOtherProbe.Hit"},
        {"target": "Receiver", "call": "Take"}]}]},
    {"name": "Fragile", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [100, 50]},
      {"type": "Button", "on_click": [
        {"target": "Doomed", "call": "Hit"},
        {"target": "Receiver", "call": "Hit"}]}]},
    {"name": "Closer", "components": [
      {"type": "RectTransform", "anchor_min": [1, 1], "anchor_max": [1, 1], "pivot": [1, 1], "size": [100, 50]},
      {"type": "Button", "on_click": [
        {"target": "Receiver", "call": "Close", "arg": {"object": "Closer"}},
        {"target": "Receiver", "call": "Named", "arg": "after close"}]}]}]},
  {"name": "Doomed", "components": [{"type": "UiProbe"}]}
]})";

// Covers every kind of argument the probes accept, the order of the calls, and `click()` called
// from code, which returns whether the click went through.
TEST_F(UiTest, SceneBindingsRunInOrderWithTheirArgumentsThenCodeListeners) {
    load("Bindings", kBindingScene);
    Button& multi = component<Button>("Multi");
    // The connections are kept in variables because a listener ends when its connection is
    // destroyed.
    Connection first = multi.add_listener([] { g_calls.push_back("listener 1"); });
    Connection second = multi.add_listener([] { g_calls.push_back("listener 2"); });

    click_at(*UI::current().centre(object("Multi")));
    // The nine bindings in file order, then the two listeners. The integer 2 arrives as a float,
    // 4.0 arrives as the integer 4, and "Take" without an argument gets 0. Plain "Hit" goes to
    // UiProbe, the first component of the receiver; only the name with the type reaches
    // UiOtherProbe.
    const Calls expected{"Hit",  "Take 3", "Named Level 2", "Flag true", "Amount 2.000000", "Take 4",
                         "Point Multi", "Other Hit", "Take 0", "listener 1", "listener 2"};
    EXPECT_EQ(take_calls(), expected);

    // A dropped connection takes its listener away; a released one stays.
    first.disconnect();
    // `release()` gives up control without ending the listener, which then no longer depends on
    // this variable.
    second.release();
    EXPECT_TRUE(multi.click());
    Calls after = expected;
    // The last two entries are the listeners, so `end() - 2` removes "listener 1", the one that
    // was disconnected.
    after.erase(after.end() - 2);
    EXPECT_EQ(take_calls(), after);

    // Not interactable or not active: click() does nothing.
    multi.interactable = false;
    EXPECT_FALSE(multi.click());
    multi.interactable = true;
    object("Multi").set_active(false);
    EXPECT_FALSE(multi.click());
    EXPECT_EQ(take_calls(), Calls{});
}

// The receiving type and operation must be filled in by the load itself, before a click happens,
// and again for the new objects of each later load.
TEST_F(UiTest, BindingsResolveWhenTheSceneLoadsAndAfterEveryReload) {
    // What each binding of "Multi" calls: the receiving type and operation.
    const std::pair<const char*, const char*> resolved[] = {
        {"UiProbe", "Hit"},  {"UiProbe", "Take"}, {"UiProbe", "Named"},     {"UiProbe", "Flag"},
        {"UiProbe", "Amount"}, {"UiProbe", "Take"}, {"UiProbe", "Point"}, {"UiOtherProbe", "Hit"},
        {"UiProbe", "Take"}};
    const Calls expected{"Hit", "Take 3", "Named Level 2", "Flag true", "Amount 2.000000", "Take 4",
                         "Point Multi", "Other Hit", "Take 0"};
    load("Bindings", kBindingScene);
    load("Other", R"({"objects": []})");
    // The first round comes after another scene, the second loads "Bindings" while it is already
    // running. The objects are new both times, so bindings must not keep pointing at old ones.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        engine.scenes().load_now("Bindings");
        engine.step(kFrame);
        const Button& multi = component<Button>("Multi");
        // The loop below reads `resolved` with the same index, so a different count has to stop
        // the test here.
        ASSERT_EQ(multi.on_click.size(), std::size(resolved));
        for (std::size_t i = 0; i < multi.on_click.size(); ++i) {
            const ClickBinding& b = multi.on_click[i];
            ASSERT_NE(b.receiver_type, nullptr) << b.call;
            EXPECT_EQ(b.receiver_type->name, resolved[i].first) << b.call;
            // `op` is an index into the operation list of the receiving type. `at` throws for an
            // index out of range, and a negative one becomes a huge number in the cast and throws
            // too.
            EXPECT_EQ(b.receiver_type->ops.at(static_cast<std::size_t>(b.op)).name, resolved[i].second) << b.call;
        }
        click_at(*UI::current().centre(object("Multi")));
        EXPECT_EQ(take_calls(), expected);
    }

    // A binding made in code is looked up on its first click.
    Button& multi = component<Button>("Multi");
    // Only the target and the call text are set, as code would do it, so no load has resolved this
    // binding; `click()` has to do it.
    multi.on_click = {ClickBinding{Ref<SceneObject>(&object("Receiver")), "UiOtherProbe.Hit", {}}};
    EXPECT_TRUE(multi.click());
    EXPECT_EQ(take_calls(), (Calls{"Other Hit"}));
}

TEST_F(UiTest, AListenerEndsWithItsConnectionOrItsOwner) {
    load("Bindings", kBindingScene);
    Button& multi = component<Button>("Multi");
    // Removes the bindings from the scene, so the recorded calls come from listeners alone.
    multi.on_click.clear();
    SceneObject& owner_object = engine.create_object("Owner");
    Component& owner = owner_object.add_component<UiProbe>();
    // `release()` keeps the listener beyond the temporary connection. From then on its life
    // depends on `owner`, the component passed as first argument.
    multi.add_listener(owner, [] { g_calls.push_back("owned"); }).release();
    {
        // Not released, so it ends with the block; the click after the block must no longer run
        // it.
        Connection scoped = multi.add_listener([] { g_calls.push_back("scoped"); });
        multi.click();
        EXPECT_EQ(take_calls(), (Calls{"owned", "scoped"}));
    }
    multi.click();
    EXPECT_EQ(take_calls(), (Calls{"owned"}));
    engine.destroy(owner_object);
    // Lets a frame pass after the request to destroy the owner before the button is clicked again.
    engine.step(kFrame);
    multi.click();
    EXPECT_EQ(take_calls(), Calls{});
    // The listener is gone from the button and not merely skipped, so dead entries do not pile up.
    EXPECT_EQ(multi.listener_count(), 0u);
}

// Puts a failing entry before a working one, both among the bindings and among the listeners, and
// expects the working ones to run and the failures to be logged.
TEST_F(UiTest, AFailingBindingOrListenerStopsOnlyItself) {
    load("Bindings", kBindingScene);
    LogCapture log;
    // An empty reference is required under the name "panel", which makes this listener fail. The
    // log is searched for that name below.
    component<Button>("Fragile").add_listener([] { Ref<SceneObject>().require("panel"); }).release();
    component<Button>("Fragile").add_listener([] { g_calls.push_back("last listener"); }).release();
    // "Doomed" is the target of the first binding of "Fragile", so that binding has lost its
    // receiver when the click comes. The frame after it lets the object go.
    engine.destroy(object("Doomed"));
    engine.step(kFrame);

    click_at(*UI::current().centre(object("Fragile")));
    // "Hit" is from the second binding and "last listener" from the second listener; the first of
    // each kind has failed.
    EXPECT_EQ(take_calls(), (Calls{"Hit", "last listener"}));
    EXPECT_TRUE(log.contains_substring("on_click[0].target")) << "the gone target is named";
    EXPECT_TRUE(log.contains_substring("panel")) << "the failing listener's field is named";

    // A binding that destroys its own button: the bindings after it still run.
    click_at(*UI::current().centre(object("Closer")));
    // The first binding destroys the object that owns the list being run, so the click must not
    // depend on the button staying alive until its end.
    EXPECT_EQ(take_calls(), (Calls{"Close", "Named after close"}));
    EXPECT_EQ(engine.find_any("Closer"), nullptr);
}

// Each case holds one faulty binding within an otherwise correct scene. The error must name the
// file, the place inside it and the problem.
TEST_F(UiTest, BrokenBindingsStopTheLoadNamingFileAndPlace) {
    // A sound scene runs first, so the end of the test can show that the failed loads left it in
    // place.
    load("Bindings", kBindingScene);
    struct Case {
        const char* binding;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"target": "Receiver", "call": "Nope"})", "no component of object \"Receiver\" has an operation \"Nope\""},
        {R"({"target": "Receiver", "call": "UiProbe.Nope"})", "UiProbe has no operation \"Nope\""},
        {R"({"target": "Receiver", "call": "Ghost.Hit"})", "unknown component type \"Ghost\""},
        {R"({"target": "Plain", "call": "UiProbe.Hit"})", "object \"Plain\" has no UiProbe"},
        {R"({"target": "Receiver", "call": "Take", "arg": "three"})", "the operation takes int, not string"},
        {R"({"target": "Receiver", "call": "Flag", "arg": 1})", "the operation takes bool, not int"},
        {R"({"target": "Receiver", "call": "Hit", "arg": 1})", "the operation takes no argument"},
        {R"({"target": "Nobody", "call": "Hit"})", "dangling reference \"Nobody\""},
        {R"({"call": "Hit"})", "has no target object"},
        {R"({"target": "Receiver"})", "click binding needs \"call\""},
        {R"({"target": "Receiver", "call": "Hit", "args": 1})", "unknown key \"args\""},
        {R"({"target": "Receiver", "call": "Take", "arg": [1]})", "an argument"},
    };
    for (const Case& c : cases) {
        const std::string problem = c.problem;
        write_scene("Broken", std::string(R"({"objects": [
  {"name": "Receiver", "components": [{"type": "UiProbe"}]},
  {"name": "Plain"},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Button", "on_click": [)") +
                                  c.binding + "]}]}]}]}");
        try {
            engine.scenes().load_scene("Broken");
            // Reached only when no exception came, which means that the faulty binding was
            // accepted.
            ADD_FAILURE() << "loaded: " << c.binding;
        } catch (const SceneError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("Broken.json"), std::string::npos) << text;
            // The path counts from zero: the canvas is the third object, "B" its first child, and
            // the button the second component of "B".
            EXPECT_NE(text.find("/objects/2/children/0/components/1/on_click"), std::string::npos) << text;
            EXPECT_NE(text.find(problem), std::string::npos) << "expected \"" << problem << "\" in: " << text;
        }
    }
    // The running scene is untouched.
    engine.step(kFrame);
    EXPECT_EQ(engine.scenes().current_name(), "Bindings");
    // The name of the scene alone would not show that its objects survived, so one of them is
    // looked up too.
    EXPECT_NE(engine.find("Multi"), nullptr);
}

// References inside a template name objects of the template. After a copy is made they must lead
// to the objects of that copy.
TEST_F(UiTest, BindingsInATemplateCallTheSpawnedCopy) {
    std::filesystem::create_directories(dir_ / "prefabs");
    std::ofstream(dir_ / "prefabs" / "Dialog.json") << R"({"object":
      {"name": "Dialog", "components": [{"type": "Canvas"}, {"type": "UiProbe"}], "children": [
        {"name": "Ok", "components": [{"type": "RectTransform", "size": [100, 40]},
          {"type": "Button", "on_click": [{"target": "Dialog", "call": "Point", "arg": {"object": "Ok"}}]}]}]}})";
    // The scene has no objects, so the dialog that is clicked can only come from the template.
    load("Empty", R"({"objects": []})");
    SceneObject& copy = engine.instantiate(engine.prefab("Dialog"));
    engine.step(kFrame);
    Button* ok = copy.transform().find("Ok")->object().get_component<Button>();
    ASSERT_NE(ok, nullptr);
    ASSERT_EQ(ok->on_click.size(), 1u);
    // Compares addresses, because template and copy have the same names: the recorded "Point Ok"
    // alone could not tell them apart.
    EXPECT_EQ(ok->on_click[0].target.get(), &copy) << "the binding points into the copy, not the template";
    click_at(*UI::current().centre(ok->object()));
    EXPECT_EQ(take_calls(), (Calls{"Point Ok"}));
}

// ---- Sliders, images, texts ----------------------------------------------------

TEST_F(UiTest, SlidersClampToTheirRangeAndReachTheMaximumExactly) {
    // Three sliders with different settings: "Bar" uses the defaults, "Volume" has a range that
    // includes negative values, and "Steps" takes whole numbers only. The scene gives the last two
    // values that have to be corrected.
    load("Sliders", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "components": [
        {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [400, 40], "position": [100, 100]},
        {"type": "Slider"}]},
      {"name": "Volume", "components": [
        {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [400, 40], "position": [100, 300]},
        {"type": "Slider", "min": -10, "max": 10, "value": 25}]},
      {"name": "Steps", "components": [
        {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [400, 40], "position": [100, 500]},
        {"type": "Slider", "min": 0, "max": 5, "whole_numbers": true, "value": 2.6}]}]}]})");
    Slider& bar = component<Slider>("Bar");
    Slider& volume = component<Slider>("Volume");
    Slider& steps = component<Slider>("Steps");

    // A scene value outside the range reads clamped.
    EXPECT_EQ(volume.value(), 10.0f);
    // 2.6 is rounded to the nearest whole number and not cut down to 2.
    EXPECT_EQ(steps.value(), 3.0f);

    struct Case {
        float set;
        float bar;
        float volume;
        float steps;
    };
    // Each row gives the value set and what the ranges 0 to 1, −10 to 10 and 0 to 5 make of it.
    // For 12 that is 1, 10 and 5. With whole numbers 0.5 becomes 1, so halves go up. NaN cannot be
    // ordered and ends at the minimum, here 0, −10 and 0.
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, 1.0f},  {-3.0f, 0.0f, -3.0f, 0.0f}, {12.0f, 1.0f, 10.0f, 5.0f},
        {1.0f, 1.0f, 1.0f, 1.0f},  {std::nanf(""), 0.0f, -10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        bar.set_value(c.set);
        volume.set_value(c.set);
        steps.set_value(c.set);
        EXPECT_EQ(bar.value(), c.bar) << "set " << c.set;
        EXPECT_EQ(volume.value(), c.volume) << "set " << c.set;
        EXPECT_EQ(steps.value(), c.steps) << "set " << c.set;
    }
    volume.set_value(5.0f);
    // From −10, the value 5 is 15 of the 20 units of the range, which is 0.75.
    EXPECT_FLOAT_EQ(volume.normalized_value(), 0.75f);

    // A loading bar adds a fifth of the frame time every frame: after five
    // seconds it stands at exactly 1, so "value == 1" ends the wait.
    bar.set_value(0.0f);
    int frames = 0;
    // The limit of 1000 frames ends the loop if the bar never reaches exactly 1; the checks below
    // then fail instead of the test hanging.
    while (bar.value() != 1.0f && frames < 1000) {
        bar.set_value(bar.value() + static_cast<float>(kFrame * 0.2));
        ++frames;
    }
    EXPECT_EQ(bar.value(), 1.0f);
    // Each frame adds a 300th, so 300 frames reach the end. Rounding in the float sum may leave it
    // just short, which costs one frame more; the last step is clamped to 1.
    EXPECT_GE(frames, 300);
    EXPECT_LE(frames, 301);

    // Listeners hear changes only.
    std::vector<float> heard;
    // The connection is held until the end of the test; if it were dropped, the listener would
    // hear nothing.
    Connection c = volume.add_listener([&](float v) { heard.push_back(v); });
    volume.set_value(7.0f);
    volume.set_value(7.0f);
    volume.set_value(50.0f);
    // The slider stood at 5. Setting 7 is a change, setting 7 again is none, and 50 is heard as
    // 10, the value after clamping.
    EXPECT_EQ(heard, (std::vector<float>{7.0f, 10.0f}));

    // Dragging sets the value from where the finger is, clamped at the ends.
    input().push_pointer({200, 120}, true);  // a quarter along the bar
    engine.step(kFrame);
    // The bar runs from x 100 to 500, so a press at 200 is 100 of 400 units along.
    EXPECT_FLOAT_EQ(bar.value(), 0.25f);
    input().push_pointer_move({900, 120});  // far past its end
    engine.step(kFrame);
    // The pointer has left the rectangle, yet the slider follows it because the press began there.
    EXPECT_EQ(bar.value(), 1.0f);
    input().push_pointer({900, 120}, false);
    engine.step(kFrame);
    bar.interactable = false;
    click_at({150, 120});
    // A press at x 150 would have set 0.125, so the unchanged value shows that it was ignored.
    EXPECT_EQ(bar.value(), 1.0f) << "a slider that is not interactable ignores the finger";
}

// Covers the limits on the amount, whether it comes from the scene or from code, and the part of a
// rectangle that each fill method leaves visible.
TEST_F(UiTest, AnImagesFillAmountStaysWithinZeroAndOne) {
    load("Images", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Health", "components": [{"type": "Image", "fill_amount": 1.5, "fill_method": "horizontal",
                                         "colour": "#ff000080", "picture": "bar"}]},
      {"name": "Timer", "components": [{"type": "Image", "fill_method": "Radial", "fill_origin": "top"}]}]}]})");
    Image& health = component<Image>("Health");
    EXPECT_EQ(health.fill_amount(), 1.0f);
    EXPECT_EQ(health.picture, "bar");
    // The last two hex digits are the alpha, and 80 in hex is 128 of 255.
    EXPECT_NEAR(health.colour.a, 128.0f / 255.0f, 1e-3f);
    // This method is written with a capital letter in the scene and the other one in lower case;
    // both spellings must load.
    EXPECT_EQ(component<Image>("Timer").fill_method, FillMethod::Radial);

    struct Case {
        float set;
        float read;
    };
    // Values outside 0 to 1 go to the nearer end, and NaN reads as 0, so drawing code gets a
    // usable number.
    for (const Case c : {Case{0.25f, 0.25f}, Case{2.0f, 1.0f}, Case{-0.5f, 0.0f}, Case{0.0f, 0.0f},
                         Case{std::nanf(""), 0.0f}}) {
        health.set_fill_amount(c.set);
        EXPECT_EQ(health.fill_amount(), c.read) << "set " << c.set;
    }

    // The filled part of a 200×20 bar at (0,0), by method and origin.
    const ScreenRect bar{{0, 0}, {200, 20}};
    struct FillCase {
        FillMethod method;
        FillOrigin origin;
        ScreenRect part;
    };
    // A quarter of 200×20 is 50 wide or 5 high. By default a horizontal fill starts at the left
    // and a vertical one at the bottom, hence y 15 to 20. With no fill method the amount has no
    // effect and the whole rectangle remains.
    const FillCase fills[] = {
        {FillMethod::Horizontal, FillOrigin::Default, {{0, 0}, {50, 20}}},
        {FillMethod::Horizontal, FillOrigin::Right, {{150, 0}, {200, 20}}},
        {FillMethod::Vertical, FillOrigin::Default, {{0, 15}, {200, 20}}},
        {FillMethod::Vertical, FillOrigin::Top, {{0, 0}, {200, 5}}},
        {FillMethod::None, FillOrigin::Default, {{0, 0}, {200, 20}}},
    };
    health.set_fill_amount(0.25f);
    for (const FillCase& f : fills) {
        health.fill_method = f.method;
        health.fill_origin = f.origin;
        // Exact comparison works here because 0.25, 50, 150, 15 and 5 all have exact float values.
        EXPECT_EQ(health.filled_rect(bar), f.part) << static_cast<int>(f.method) << "/" << static_cast<int>(f.origin);
    }

    write_scene("BadImage", R"({"objects": [{"name": "I", "components": [{"type": "Image", "fill_method": "diagonal"}]}]})");
    try {
        // Loading must throw here, so the next line runs only if the unknown name was accepted.
        // The message has to give the path of the field and the name that was not understood.
        engine.scenes().load_scene("BadImage");
        ADD_FAILURE() << "an unknown fill method loaded";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("/objects/0/components/0/fill_method: unknown name \"diagonal\""),
                  std::string::npos)
            << e.what();
    }
}

// The text component keeps its markup as written and derives the plain text on request. The second
// half tests the parser directly, run by run.
TEST_F(UiTest, TextsKeepTheirMarkupAndShowItsPlainText) {
    load("Texts", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Loading", "components": [{"type": "Text", "text": "<size=35>50%</size>", "alignment": "centre", "font_size": 28}]},
      {"name": "Raw", "components": [{"type": "Text", "text": "<size=35>50%</size>", "rich_text": false}]}]}]})");
    Text& loading = component<Text>("Loading");
    EXPECT_EQ(loading.text, "<size=35>50%</size>");
    EXPECT_EQ(loading.plain_text(), "50%");
    // With `rich_text` off the tags are ordinary characters and stay in the plain text.
    EXPECT_EQ(component<Text>("Raw").plain_text(), "<size=35>50%</size>");
    // The factors give the position across and down, from 0 at left and top to 1 at right and
    // bottom, so "centre" means half on both axes.
    EXPECT_EQ(loading.alignment_factors(), glm::vec2(0.5f, 0.5f));
    loading.alignment = TextAlignment::BottomRight;
    EXPECT_EQ(loading.alignment_factors(), glm::vec2(1.0f, 1.0f));
    loading.text = "Time recorded: 12 Sec";
    // The text was changed in code after the first reading, so the plain text has to follow the
    // present value and not a stored result.
    EXPECT_EQ(loading.plain_text(), "Time recorded: 12 Sec");

    struct Run {
        std::string text;
        float size;
        bool bold;
    };
    struct Case {
        const char* markup;
        std::vector<Run> runs;
    };
    // The base size is 20. In the second case "Level " has size 20, "3" has size 40 and is bold,
    // and " of 10" is back at 20 once the tags close. Tags that are unknown, have a size of 0 or
    // close nothing stay as visible text, and an unclosed tag lasts to the end.
    const Case cases[] = {
        {"<size=35>50%</size>", {{"50%", 35, false}}},
        {"Level <size=40><b>3</b></size> of 10", {{"Level ", 20, false}, {"3", 40, true}, {" of 10", 20, false}}},
        {"a < b and <bogus>tags</bogus>", {{"a < b and <bogus>tags</bogus>", 20, false}}},
        {"<size=0>bad size</size>", {{"<size=0>bad size</size>", 20, false}}},
        {"<b>open to the end", {{"open to the end", 20, true}}},
        {"stray </b> close", {{"stray </b> close", 20, false}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const std::vector<TextRun> runs = RichText::parse(c.markup, 20.0f);
        // An ASSERT, because the loop reads both lists with the same index.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.markup;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.markup;
            EXPECT_EQ(runs[i].size, c.runs[i].size) << c.markup;
            EXPECT_EQ(runs[i].bold, c.runs[i].bold) << c.markup;
        }
    }
    const std::vector<TextRun> coloured = RichText::parse("<color=#ff0000>red</color> plain", 20.0f);
    ASSERT_EQ(coloured.size(), 2u);
    // Six hex digits carry no alpha, so the colour is opaque. Text outside the tag has the
    // default, opaque white.
    EXPECT_EQ(coloured[0].colour, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(coloured[1].colour, glm::vec4(1));
}

// ---- Scroll panels ---------------------------------------------------------------

TEST_F(UiTest, AScrollPanelClipsPressesToItselfAndScrollsWithinItsContent) {
    // "Behind" has no RectTransform and therefore fills the canvas, so it catches presses that the
    // panel does not take. "Content" is 600 high within a panel of 200, and "Deep" lies 500 down
    // inside it.
    load("Scroll", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Behind", "components": [{"type": "Button", "on_click": [{"target": "Behind", "call": "Hit"}]}, {"type": "UiProbe"}]},
      {"name": "Panel", "components": [
        {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [400, 200], "position": [100, 100]},
        {"type": "Image"},
        {"type": "ScrollPanel", "content": "Content"}],
       "children": [{"name": "Content", "components": [
         {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 0], "pivot": [0.5, 0], "size": [0, 600]}],
         "children": [{"name": "Deep", "components": [
           {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [100, 50], "position": [0, 500]},
           {"type": "Button", "on_click": [{"target": "Deep", "call": "Named", "arg": "Deep"}]}, {"type": "UiProbe"}]}]}]}]}]})");
    // Deep lies at y 600..650, below the panel's bottom (300): clipped away,
    // the press goes to the full-screen button behind.
    EXPECT_EQ(UI::current().element_at({150, 620})->name, "Behind");

    // Dragging up by 300 pixels scrolls the content up by 300 units; the
    // panel takes the drag even though it began on no button of its own.
    input().push_pointer({300, 250}, true);
    // The press falls on the panel's own image, at a place where no button lies, and is handled in
    // its own frame before the drag starts.
    engine.step(kFrame);
    input().push_pointer_move({300, 100});
    engine.step(kFrame);
    input().push_pointer_move({300, -50});
    // The pointer is now above the window, at y −50. The panel keeps following it because the drag
    // began inside.
    engine.step(kFrame);
    input().push_pointer({300, -50}, false);
    engine.step(kFrame);
    ScrollPanel& panel = component<ScrollPanel>("Panel");
    // From 250 to −50 the finger moved 300 pixels up, and at 1280×720 one pixel is one unit.
    EXPECT_FLOAT_EQ(panel.offset().y, 300.0f);
    // It was at y 600 to 650 and is now 300 higher. The panel's own lower limit is 300, so "Deep"
    // is still just outside the visible part.
    expect_rect(rect("Deep"), {100, 300}, {200, 350}, "Deep after scrolling");
    // Scrolling stops where the content's bottom meets the panel's.
    input().push_pointer_move({300, 250});
    // The drag left the pointer above the window, so it is brought back over the panel before the
    // wheel turns. The amount is large enough to run into the end of the content.
    input().push_scroll(-20.0f);
    engine.step(kFrame);
    // The content's 600 units less the panel's 200 leave 400 to scroll.
    EXPECT_FLOAT_EQ(panel.offset().y, 400.0f);
    // With an offset of 400 "Deep" lies at y 200 to 250, inside the panel, so a click at 220 now
    // reaches it and not the button behind.
    click_at({150, 220});
    EXPECT_EQ(take_calls(), (Calls{"Named Deep"}));
}

}  // namespace

// Checks the rectangle of a SafeArea for several window shapes and insets, together with a child
// anchored to its bottom right corner, which has to move along with it.
TEST_F(UiTest, ASafeAreaKeepsItsContentOffTheEdgesNotchesAndWideCorners) {
    // With "match" 1 the scale follows the height alone, so a unit is height / 720 pixels whatever
    // the width.
    load("Safe", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "match": 1}], "children": [
      {"name": "Safe", "components": [{"type": "SafeArea", "margin": [16, 12], "wide_margin": 44}], "children": [
        {"name": "Corner", "components": [{"type": "RectTransform", "anchor_min": [1, 1], "anchor_max": [1, 1],
                                            "pivot": [1, 1], "size": [100, 100]}]}]}]}]})");
    struct Case {
        glm::vec2 screen;
        glm::vec4 insets;  // window pixels: left, top, right, bottom
        glm::vec2 min, max;  // the safe area, window pixels
    };
    // At a height of 1080 the scale is 1.5, so margins of 16 and 12 become 24 and 18 pixels. At
    // 2400×1080 the sides take 44 · 1.5 = 66, giving 66 to 2334. With the notch the left side is
    // 90 + 24 = 114 and the bottom is 1080 − 30 − 18 = 1032.
    const Case cases[] = {
        {{1280, 720}, {}, {16, 12}, {1264, 708}},
        // 1.5 pixels a unit.
        {{1920, 1080}, {}, {24, 18}, {1896, 1062}},
        // Wider than 2:1: the corners take 44 units at the sides.
        {{2400, 1080}, {}, {66, 18}, {2334, 1062}},
        // A notch of 90 pixels on the left, on top of the margin.
        {{1920, 1080}, {90, 0, 0, 30}, {114, 18}, {1896, 1032}},
    };
    for (const Case& c : cases) {
        SafeArea::set_screen_insets(c.insets);
        input().set_screen_size(c.screen);
        expect_rect(rect("Safe"), c.min, c.max, "safe area");
        // The child is 100 units square, so 150 pixels at a height of 1080, measured back from the
        // corner of the SafeArea.
        expect_rect(rect("Corner"), c.max - glm::vec2(100.0f * c.screen.y / 720.0f), c.max, "its corner's child");
    }
    // The insets are set through the class and not on this test's engine, so they are put back to
    // zero for the tests that run afterwards.
    SafeArea::set_screen_insets({});
}

// The result is the part of the picture to show, in fractions from 0 to 1, so that it fills the
// rectangle without distortion. The excess is cut equally from both ends of the side that is too
// long.
TEST_F(UiTest, ACoveringPictureShowsTheMiddleOfItsLongerSide) {
    struct Case {
        float rect_aspect, picture_aspect;
        glm::vec2 min, max;
    };
    // A 2:1 picture in a square shows 1/2 of its width, from 0.25 to 0.75. For 16:9 art on a 20:9
    // screen the visible height is (16/9) / (20/9) = 0.8, from 0.1 to 0.9. An aspect of 0 has no
    // sensible ratio, so the whole picture is returned.
    const Case cases[] = {
        {1.0f, 2.0f, {0.25f, 0.0f}, {0.75f, 1.0f}},       // a wide picture in a square: its middle half across
        {20.0f / 9.0f, 16.0f / 9.0f, {0.0f, 0.1f}, {1.0f, 0.9f}},  // 16:9 art on a 20:9 screen: a tenth off top and bottom
        {16.0f / 9.0f, 16.0f / 9.0f, {0.0f, 0.0f}, {1.0f, 1.0f}},  // the same shape: all of it
        {0.0f, 2.0f, {0.0f, 0.0f}, {1.0f, 1.0f}},          // a rectangle of no size: all of it
    };
    for (const Case& c : cases) {
        const ScreenRect uv = Image::cover_uv(c.rect_aspect, c.picture_aspect);
        // The helper meant for pixel rectangles is used on fractions here, so its tolerance of
        // 0.01 stands for a hundredth of the picture.
        expect_rect(uv, c.min, c.max, "cover " + std::to_string(c.rect_aspect) + " / " + std::to_string(c.picture_aspect));
    }
}
