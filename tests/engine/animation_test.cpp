// The animation state machine: parameters, triggers taken by transitions,
// states played by name, clip sampling on child transforms, blend trees,
// cross-fades, layers, freezing, time modes, broken controller files, and the
// game's own robot and transformation controllers.
#include "engine/animation/AnimationError.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/BlendTree.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace ish;

namespace {

// The tests drive an Animator in two ways, through whole engine frames or by calling advance()
// with a number of seconds, and then read back state names, normalized times and the transforms of
// child objects. The first fixture writes its own controller JSON into a scratch asset folder and
// builds a rig whose child names match the clip tracks; the second loads the game's controllers
// from the source tree. A rig has to be built before part() is used, because that helper looks
// children up under the newest rig. The blend weight and controller file tests run without an
// engine.
constexpr double kFrame = 1.0 / 60.0;

// Degrees between two rotations.
float angle_between(const glm::quat& a, const glm::quat& b) {
    // A quaternion and its negation are the same rotation, hence the absolute value. Rounding can
    // push the dot product of two equal rotations slightly past 1, where acos returns NaN, hence
    // the cap.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    // The dot product of unit quaternions is the cosine of half the angle between them. Rotations
    // 90 degrees apart give 0.7071, acos gives 45 degrees, and doubling restores 90.
    return glm::degrees(2.0f * std::acos(d));
}

// A small controller whose numbers make every sampled value easy to predict.
constexpr const char* kTestController = R"({
  "parameters": {
    "speed": "float", "blend": "float", "x": "float", "y": "float",
    "flying": "bool", "mode": {"type": "int", "default": 2},
    "fire": "trigger", "unused": "trigger", "wave": "trigger", "glide": {"type": "float", "default": 0.25}
  },
  "clips": {
    "idle":  {"length": 1, "tracks": {"Body": {"position": [[0, [0, 1, 0]]]}}},
    "swing": {"length": 2, "tracks": {"LeftArm": {"rotation": [[0, [0, 0, 0]], [1, [90, 0, 0]], [2, [0, 0, 0]]]}}},
    "rise":  {"length": 1, "loop": false, "tracks": {"Body": {"position": [[0, [0, 1, 0]], [1, [0, 3, 0]]]}}},
    "fire":  {"length": 0.5, "loop": false, "tracks": {"Body/Head": {"scale": [[0, [1, 1, 1]], [0.5, [2, 2, 2]]]}}},
    "arm0":  {"tracks": {"LeftArm": {"rotation": [[0, [0, 0, 0]]]}}},
    "arm90": {"tracks": {"LeftArm": {"rotation": [[0, [90, 0, 0]]]}}},
    "armL":  {"tracks": {"LeftArm": {"rotation": [[0, [0, 0, 60]]]}}},
    "nod":   {"length": 1, "interpolation": "step", "relative_position": true,
              "tracks": {"Body/Head": {"position": [[0, [0, 0, 0]], [0.5, [0, 0.5, 0]]]}}},
    "ease":  {"length": 1, "loop": false, "interpolation": "smooth",
              "tracks": {"LeftArm": {"rotation": [[0, [0, 0, 0]], [1, [0, 80, 0]]]}}}
  },
  "layers": [
    {"name": "base", "default": "idle",
     "states": [
       {"name": "idle", "clip": "idle"},
       {"name": "swing", "clip": "swing"},
       {"name": "rise", "clip": "rise"},
       {"name": "fire", "clip": "fire"},
       {"name": "mix1d", "blend": {"type": "1d", "parameter": "blend",
          "motions": [{"clip": "arm90", "threshold": 1}, {"clip": "arm0", "threshold": 0}]}},
       {"name": "mix2d", "blend": {"type": "2d", "parameters": ["x", "y"],
          "motions": [{"clip": "arm0", "position": [0, 0]}, {"clip": "arm90", "position": [0, 1]},
                      {"clip": "armL", "position": [-1, 0]}]}},
       {"name": "nod", "clip": "nod"},
       {"name": "ease", "clip": "ease"},
       {"name": "slow", "clip": "swing", "speed": 2, "speed_parameter": "glide"},
       {"name": "fadeout", "clip": "arm90"}
     ],
     "transitions": [
       {"from": "idle", "to": "swing", "duration": 0, "conditions": [{"parameter": "speed", "mode": "greater", "value": 0.5}]},
       {"from": "swing", "to": "idle", "duration": 0, "conditions": [{"parameter": "speed", "mode": "less", "value": 0.5}]},
       {"from": "any", "to": "rise", "duration": 0, "conditions": [{"parameter": "flying", "mode": "true"}]},
       {"from": "any", "to": "fire", "duration": 0, "to_self": true, "conditions": [{"parameter": "fire", "mode": "trigger"}]},
       {"from": "fire", "to": "idle", "duration": 0, "exit_time": 1},
       {"from": "fadeout", "to": "swing", "duration": 1, "conditions": [{"parameter": "mode", "mode": "equals", "value": 5}]}
     ]},
    {"name": "upper", "default": "none",
     "states": [{"name": "none"}, {"name": "wave", "clip": "armL"}],
     "transitions": [
       {"from": "any", "to": "wave", "duration": 0, "conditions": [{"parameter": "wave", "mode": "trigger"}]},
       {"from": "wave", "to": "none", "duration": 0, "exit_time": 1}
     ]}
  ]
})";

// Fixture with a private asset folder and an engine that reads from it. Tests get their Animator
// from make_rig() and reach the animated children through part().
class AnimatorTest : public ::testing::Test {
protected:
    // The engine's configuration is made from dir_, so dir_ has to be initialised first. The
    // controller file is written after the engine exists but before a rig asks for it, and the
    // cache is cleared so that a controller kept from an earlier test cannot stand in for this
    // one.
    AnimatorTest() : dir_(make_dir()), engine(config(dir_)) {
        write_controller("test", kTestController);
        AnimatorController::clear_cache();
    }
    // The body runs before the members are destroyed, so the engine is still alive while its asset
    // folder is deleted. The error_code overload reports a failed removal through ec, where the
    // plain one would throw out of a destructor.
    ~AnimatorTest() override {
        AnimatorController::clear_cache();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Static because it runs in the constructor's initialiser list. The process id separates test
    // programs running side by side and the counter separates tests within one process, giving for
    // process 4711 the folders ish_anim_4711_1, ish_anim_4711_2 and so on. The animation subfolder
    // is made here because an ofstream does not create folders.
    static std::filesystem::path make_dir() {
        static int counter = 0;
        auto dir = std::filesystem::temp_directory_path() /
                   ("ish_anim_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(dir / "animation");
        return dir;
    }
    // Sets the asset folder alone; the remaining engine settings keep their defaults.
    static EngineConfig config(const std::filesystem::path& dir) {
        EngineConfig c;
        c.asset_dir = dir;
        return c;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // following set_controller() reads it. The name is given without .json, just as make_rig()
    // takes it.
    void write_controller(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "animation" / (name + ".json")) << text;
    }

    // A rig: Rig → Body → Head, Rig → LeftArm. Body rests at (0, 1, 0).
    Animator& make_rig(const std::string& controller = "test") {
        SceneObject& rig = engine.create_object("Rig");
        SceneObject& body = engine.create_object("Body", &rig);
        // The rest positions are in place before the Animator is added, since tests depend on
        // them: swing has no Body track and must show (0, 1, 0), and the relative clip nod adds
        // its offsets to the Head's (0, 0.5, 0).
        body.transform().set_local_position({0, 1, 0});
        engine.create_object("Head", &body).transform().set_local_position({0, 0.5f, 0});
        engine.create_object("LeftArm", &rig);
        // part() works on the rig built last. The pointer is not cleared when a test destroys the
        // rig, so part() must not be called between that and the next make_rig().
        rig_ = &rig;
        Animator& a = rig.add_component<Animator>();
        // The result is not checked here, because the broken-controller test uses this helper too.
        // Tests that need a working controller ask has_controller() themselves.
        a.set_controller(controller);
        return a;
    }
    // The path starts below the rig, as in "Body/Head". The result of find() is dereferenced
    // without a check, so the child has to exist.
    Transform& part(const std::string& path) { return *rig_->transform().find(path); }
    void run(double seconds) {
        // Rounded rather than cut off: 0.1 s is 6 frames, and a quotient landing just under 6
        // would otherwise lose one.
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) engine.step(kFrame);
    }

    // Must stay declared above engine, because members are initialised in declaration order and
    // the engine's configuration reads this path.
    std::filesystem::path dir_;
    Engine engine;
    SceneObject* rig_ = nullptr;
};

// ---- Parameters ----------------------------------------------------------------

TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndKeepWhatIsSet) {
    Animator& a = make_rig();
    ASSERT_TRUE(a.has_controller()) << a.controller_error();
    // mode and glide use the object form with a default in the JSON, while flying and fire give
    // just a type and so start at false.
    EXPECT_EQ(a.get_int("mode"), 2);
    EXPECT_FLOAT_EQ(a.get_float("glide"), 0.25f);
    EXPECT_FALSE(a.get_bool("flying"));
    EXPECT_FALSE(a.get_trigger("fire"));

    // No frame is stepped in this test, so no transition can act between the setters and the
    // getters.
    a.set_float("speed", 0.75f);
    a.set_int("mode", -4);
    a.set_bool("flying", true);
    a.set_trigger("unused");
    EXPECT_FLOAT_EQ(a.get_float("speed"), 0.75f);
    EXPECT_EQ(a.get_int("mode"), -4);
    EXPECT_TRUE(a.get_bool("flying"));
    EXPECT_TRUE(a.get_trigger("unused"));
    a.reset_trigger("unused");
    EXPECT_FALSE(a.get_trigger("unused"));
    EXPECT_TRUE(a.has_parameter("x"));
    // Parameter names are case-sensitive: the controller declares "x" but not "X".
    EXPECT_FALSE(a.has_parameter("X"));
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersLogOncePerNameAndChangeNothing) {
    Animator& a = make_rig();
    LogCapture log;
    // Nine faulty calls in three kinds. The counts of 1 further down show that repeats of the same
    // mistake stay quiet.
    for (int i = 0; i < 3; ++i) {
        a.set_float("flymod", 1.0f);
        a.set_bool("speed", true);  // a float used as a bool
        a.set_trigger("flying");    // a bool used as a trigger
    }
    // An unknown float reads as 0. The log is counted after this read, so the read must not add a
    // second line about "flymod" either.
    EXPECT_FLOAT_EQ(a.get_float("flymod"), 0.0f);
    EXPECT_FLOAT_EQ(a.get_float("speed"), 0.0f);
    EXPECT_FALSE(a.get_bool("flying"));
    EXPECT_EQ(log.count("Animator on \"Rig\": no parameter \"flymod\" in " + (dir_ / "animation" / "test.json").string()), 1u);
    EXPECT_EQ(log.count("Animator on \"Rig\": parameter \"speed\" is a float, not a bool (set_bool ignored)"), 1u);
    EXPECT_EQ(log.count("Animator on \"Rig\": parameter \"flying\" is a bool, not a trigger (set_trigger ignored)"), 1u);
    // Nothing else moved: the machine still idles.
    run(0.1);
    // Had set_bool stored 1 in "speed", idle would have left for swing, whose condition is greater
    // than 0.5. Had the trigger call set "flying", the any-state transition would have led to
    // rise.
    EXPECT_EQ(a.current_state(), "idle");
}

// ---- Transitions ---------------------------------------------------------------

TEST_F(AnimatorTest, ATriggerIsTakenByTheTransitionThatUsesItAndOthersStaySet) {
    Animator& a = make_rig();
    engine.step(kFrame);
    a.set_trigger("fire");
    a.set_trigger("unused");
    // Setting a trigger does not switch the state by itself; the transition is taken when the next
    // frame evaluates its conditions.
    EXPECT_EQ(a.current_state(), "idle");
    engine.step(kFrame);
    EXPECT_EQ(a.current_state(), "fire");
    EXPECT_FALSE(a.get_trigger("fire")) << "the transition consumes its trigger";
    EXPECT_TRUE(a.get_trigger("unused")) << "no transition reads this one: it stays set";

    // The fire state runs once (0.5 s) and leaves on its exit time.
    run(0.25);
    // 0.25 s is half of the 0.5 s clip, so normalized time stands near 0.5 and the exit time of 1
    // is not reached yet.
    EXPECT_EQ(a.current_state(), "fire");
    // Set again mid-way, the any-state transition restarts it (to_self).
    a.set_trigger("fire");
    engine.step(kFrame);
    EXPECT_EQ(a.current_state(), "fire");
    // The state name alone cannot show a restart, so the time is checked too. Going on from before
    // would give more than 0.5, while one frame after a restart is at most 1/60 over 0.5, about
    // 0.03.
    EXPECT_LT(a.normalized_time(), 0.1);
    // 0.6 s is longer than the 0.5 s clip, so the exit time passes. With "speed" still at 0, idle
    // then has no reason to leave.
    run(0.6);
    EXPECT_EQ(a.current_state(), "idle");
}

TEST_F(AnimatorTest, ConditionsOnFloatsBoolsAndIntsDecideTheTransitions) {
    Animator& a = make_rig();
    struct Step {
        const char* what;
        std::function<void(Animator&)> change;
        const char* expected_state;
    };
    // The steps share one Animator and build on each other, so their order matters. "bool held"
    // changes nothing and relies on "flying" staying true from the step before.
    const std::vector<Step> steps = {
        {"speed at the threshold is not greater", [](Animator& x) { x.set_float("speed", 0.5f); }, "idle"},
        {"speed above it", [](Animator& x) { x.set_float("speed", 0.51f); }, "swing"},
        {"speed back below", [](Animator& x) { x.set_float("speed", 0.1f); }, "idle"},
        {"bool from any state", [](Animator& x) { x.set_bool("flying", true); }, "rise"},
        {"bool held: no restart", [](Animator&) {}, "rise"},
        {"int equals (from fadeout)",
         [](Animator& x) {
             // "flying" has to be cleared first, or the any-state transition would pull the
             // machine out of fadeout into rise again.
             x.set_bool("flying", false);
             // Keeps swing from dropping back to idle once the cross-fade has arrived there.
             x.set_float("speed", 1.0f);
             x.play("fadeout");
             x.set_int("mode", 5);
         },
         "fadeout"},
    };
    for (const Step& s : steps) {
        s.change(a);
        // 0.1 s is 6 frames: enough for the transitions of duration 0, yet well inside the
        // one-second fade of the last step, which is why that step still expects "fadeout".
        run(0.1);
        EXPECT_EQ(a.current_state(), s.expected_state) << s.what;
    }
    // The int transition cross-fades over one second: the source is still
    // current, the destination is next.
    EXPECT_TRUE(a.in_transition());
    EXPECT_EQ(a.next_state(), "swing");
    // Together with the 0.1 s already run this makes 1.1 s, past the fade's one second.
    run(1.0);
    EXPECT_EQ(a.current_state(), "swing");
    EXPECT_FALSE(a.in_transition());
    // Held in "rise" by the bool, normalized time keeps counting although the
    // clip holds its last frame.
    a.set_bool("flying", true);
    run(2.0);
    EXPECT_EQ(a.current_state(), "rise");
    // Two seconds in a 1 s clip give 2.0. This also proves that the held bool does not restart
    // rise, as a restart would set the time back; the tolerance allows three frames.
    EXPECT_NEAR(a.normalized_time(), 2.0, 0.05);
}

TEST_F(AnimatorTest, PlayByNameSwitchesAtOnceAndAnUnknownStateIsLoggedOnce) {
    Animator& a = make_rig();
    a.set_float("speed", 1.0f);  // keeps "swing" from falling back to idle
    a.play("swing");
    // play() takes effect during the call, with no engine frame in between.
    EXPECT_EQ(a.current_state(), "swing");
    EXPECT_DOUBLE_EQ(a.normalized_time(), 0.0);
    // The arguments after the name are the layer and the normalized start time. 0.25 of the 2 s
    // clip is 0.5 s, where the arm stands at 45 degrees.
    a.play("swing", 0, 0.25f);
    engine.step(kFrame);
    // The frame just stepped may carry the arm on by 1.5 degrees, since swing turns 90 degrees in
    // its first second. The tolerance is that wide for this reason.
    EXPECT_NEAR(angle_between(part("LeftArm").local_rotation(), quat_from_euler({45, 0, 0})), 0.0f, 1.5f);

    LogCapture log;
    a.play("swim");
    a.play("swim");
    EXPECT_EQ(a.current_state(), "swing");
    // Counts whatever was logged since the capture began, so an unrelated line would fail the test
    // as well as a repeated one.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains_substring("no state \"swim\""));

    // The registered operation plays by name as well (buttons, delayed calls).
    EXPECT_TRUE(engine.call(a, "play", std::string("rise")));
    EXPECT_EQ(a.current_state(), "rise");
    // A state of the upper layer is found there.
    a.play("wave");
    EXPECT_EQ(a.current_state(1), "wave");
    // Layers keep separate current states: playing "wave" on layer 1 leaves "rise" running on
    // layer 0.
    EXPECT_EQ(a.current_state(0), "rise");
}

// ---- Clips -----------------------------------------------------------------------

TEST_F(AnimatorTest, ClipsMoveTheChildTransformsTheyName) {
    Animator& a = make_rig();
    a.set_float("speed", 1.0f);  // keeps "swing" from falling back to idle
    struct Case {
        const char* state;
        double seconds;
        const char* path;
        char channel;  // 'p' position, 'r' rotation (Euler), 's' scale
        glm::vec3 expected;
    };
    // Expected values follow from the keys in the test controller. Swing at 2.5 s wraps to 0.5 s
    // of its 2 s loop, half-way to 90 degrees. Rise at 0.5 s lies between heights 1 and 3. The
    // smooth-step of 0.25 is 3 × 0.0625 − 2 × 0.015625 = 0.15625, which turns ease's arm by 12.5
    // of its 80 degrees.
    const Case cases[] = {
        {"swing", 0.5, "LeftArm", 'r', {45, 0, 0}},    // linear between keys
        {"swing", 1.0, "LeftArm", 'r', {90, 0, 0}},    // on a key
        {"swing", 2.5, "LeftArm", 'r', {45, 0, 0}},    // looped into the second run
        {"swing", 0.5, "Body", 'p', {0, 1, 0}},        // not animated by swing: rest value
        {"rise", 0.5, "Body", 'p', {0, 2, 0}},
        {"rise", 3.0, "Body", 'p', {0, 3, 0}},         // no loop: holds the last frame
        {"fire", 0.25, "Body/Head", 's', {1.5f, 1.5f, 1.5f}},
        {"nod", 0.25, "Body/Head", 'p', {0, 0.5f, 0}},  // step: holds the first key; relative to rest (0, 0.5, 0)
        {"nod", 0.75, "Body/Head", 'p', {0, 1.0f, 0}},  // second key, offset from rest
        {"ease", 0.25, "LeftArm", 'r', {0, 80 * 0.15625f, 0}},  // smooth-step of 0.25
    };
    for (const Case& c : cases) {
        // Playing a state starts it at time 0 even when it is already current, so each row's
        // seconds count from the clip's start although the rows share one Animator.
        a.play(c.state);
        // Moves this Animator alone, in a single step of any size and without an engine frame. The
        // 3 s row therefore jumps straight past the end of its 1 s clip.
        a.advance(c.seconds);
        Transform& t = part(c.path);
        const std::string label = std::string(c.state) + " at " + std::to_string(c.seconds) + " s, " + c.path;
        if (c.channel == 'r') {
            // Rotations are compared by the angle between them, because different Euler triples
            // can describe the same rotation.
            EXPECT_NEAR(angle_between(t.local_rotation(), quat_from_euler(c.expected)), 0.0f, 0.2f) << label;
        } else {
            const glm::vec3 v = c.channel == 'p' ? t.local_position() : t.local_scale();
            EXPECT_NEAR(glm::distance(v, c.expected), 0.0f, 1e-4f) << label << " got " << v.x << "," << v.y << "," << v.z;
        }
    }
}

TEST_F(AnimatorTest, StateSpeedAndItsParameterScaleTheClipTime) {
    Animator& a = make_rig();
    a.play("slow");  // speed 2 × glide 0.25 = half speed
    a.advance(1.0);
    EXPECT_NEAR(a.normalized_time(), 0.25, 1e-6);  // 0.5 s of a 2 s clip
    // The rate becomes 2 × 1 = 2, so 0.5 s adds 1 s of the 2 s clip, and 0.25 + 0.5 makes 0.75.
    // Time already played is not rescaled when the parameter changes.
    a.set_float("glide", 1.0f);
    a.advance(0.5);
    EXPECT_NEAR(a.normalized_time(), 0.75, 1e-6);
    // This is a field of the component and has nothing to do with the controller's own parameter
    // named "speed", which other tests set through set_float().
    a.speed = 0.0f;  // the component's own multiplier
    a.advance(1.0);
    EXPECT_NEAR(a.normalized_time(), 0.75, 1e-6);
}

// ---- Blends ----------------------------------------------------------------------

TEST(BlendTreeWeights, OneDimensionMixesTheNeighbouringThresholds) {
    BlendTree tree;
    tree.kind = BlendTree::Kind::OneD;
    // Weights come back in this listed order, not sorted by threshold. For x = 0.25 the neighbours
    // are threshold 0 (motion 2) and threshold 1 (motion 0), giving {0.25, 0, 0.75}. Outside −1 to
    // 1 the nearest end motion takes the full weight.
    tree.motions = {{0, 1.0f, {}}, {1, -1.0f, {}}, {2, 0.0f, {}}};  // listed out of order
    struct Case {
        float x;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {-3.0f, {0, 1, 0}}, {-1.0f, {0, 1, 0}}, {-0.5f, {0, 0.5f, 0.5f}},
        {0.0f, {0, 0, 1}},  {0.25f, {0.25f, 0, 0.75f}}, {1.0f, {1, 0, 0}}, {9.0f, {1, 0, 0}},
        // Not a number counts as 0; no weights at all would sample a pose of scale 0.
        {std::nanf(""), {0, 0, 1}},
    };
    std::vector<float> w;
    for (const Case& c : cases) {
        // The same vector is reused from case to case, so weights() must replace the old contents;
        // leftovers would show up as a wrong size or wrong values.
        tree.weights(c.x, 0.0f, w);
        ASSERT_EQ(w.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(w[i], c.expected[i], 1e-6f) << "x=" << c.x << " motion " << i;
    }
}

TEST(BlendTreeWeights, TwoDimensionsFollowTheStickAroundTheCentre) {
    // The walk layout: idle, forward, back, left, right.
    BlendTree tree;
    tree.kind = BlendTree::Kind::TwoD;
    // The first number of a motion matches its place in this list, so w[1] is forward and w[4] is
    // right in the checks below.
    tree.motions = {{0, 0, {0, 0}}, {1, 0, {0, 1}}, {2, 0, {0, -1}}, {3, 0, {-1, 0}}, {4, 0, {1, 0}}};
    struct Case {
        glm::vec2 p;
        std::vector<float> expected;
    };
    // At (0, 0.5) the point is half-way between the centre motion and the forward one, so they
    // share the weight equally. At (0, 3) the result equals that for (0, 1).
    const Case cases[] = {
        {{0, 0}, {1, 0, 0, 0, 0}},
        {{0, 1}, {0, 1, 0, 0, 0}},
        {{0, -1}, {0, 0, 1, 0, 0}},
        {{1, 0}, {0, 0, 0, 0, 1}},
        {{0, 0.5f}, {0.5f, 0.5f, 0, 0, 0}},
        {{0, 3}, {0, 1, 0, 0, 0}},  // beyond the stick's range: the outer motion alone
    };
    std::vector<float> w;
    for (const Case& c : cases) {
        tree.weights(c.p.x, c.p.y, w);
        float sum = 0;
        for (std::size_t i = 0; i < w.size(); ++i) {
            EXPECT_NEAR(w[i], c.expected[i], 1e-5f) << "(" << c.p.x << "," << c.p.y << ") motion " << i;
            sum += w[i];
        }
        // The weights have to add up to 1 wherever the stick points, or the mixed pose would be
        // scaled.
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
    }
    // A diagonal mixes its two neighbours equally and keeps back and left out.
    tree.weights(0.7071f, 0.7071f, w);
    EXPECT_NEAR(w[1], w[4], 1e-4f);
    // The bound is well under one half, which leaves room for the centre motion to keep a share on
    // the diagonal.
    EXPECT_GT(w[1], 0.3f);
    // Compared with exactly 0: the motions on the far side have to be left out entirely, not just
    // be small.
    EXPECT_EQ(w[2], 0.0f);
    EXPECT_EQ(w[3], 0.0f);
}

TEST_F(AnimatorTest, BlendStatesMixTheirClipsByTheParameters) {
    Animator& a = make_rig();
    a.play("mix1d");
    struct Case {
        float blend;
        float pitch;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.5f, 45.0f}, Case{1.0f, 90.0f}, Case{2.0f, 90.0f}}) {
        a.set_float("blend", c.blend);
        // The blend parameter is read when the pose is next computed, so a frame has to pass after
        // setting it. Its length does not matter, as these clips have a single key.
        a.advance(kFrame);
        // The thresholds are 0 for an arm at 0 degrees and 1 for an arm at 90, so blend 0.5 gives
        // 45. Blend 2 lies beyond the last threshold and stays at 90.
        EXPECT_NEAR(angle_between(part("LeftArm").local_rotation(), quat_from_euler({c.pitch, 0, 0})), 0.0f, 0.5f)
            << "blend " << c.blend;
    }
    a.play("mix2d");
    a.set_float("x", 0.0f);
    a.set_float("y", 0.5f);
    a.advance(kFrame);
    // (0, 0.5) is half-way between arm0 at the centre and arm90 at (0, 1), hence 45 degrees. (−1,
    // 0) below lies exactly on armL, which turns the arm 60 degrees about another axis.
    EXPECT_NEAR(angle_between(part("LeftArm").local_rotation(), quat_from_euler({45, 0, 0})), 0.0f, 0.5f);
    a.set_float("x", -1.0f);
    a.set_float("y", 0.0f);
    a.advance(kFrame);
    EXPECT_NEAR(angle_between(part("LeftArm").local_rotation(), quat_from_euler({0, 0, 60})), 0.0f, 0.5f);
}

TEST_F(AnimatorTest, ACrossFadeMovesFromTheOldPoseToTheNewOverItsDuration) {
    Animator& a = make_rig();
    a.play("fadeout");  // arm at 90
    a.advance(kFrame);
    a.set_float("speed", 1.0f);  // swing would otherwise leave for idle
    a.set_int("mode", 5);        // → swing over 1 s, swing starts at 0
    // A step of zero length evaluates the conditions and starts the fade without using up any of
    // it, so the half-way point below falls exactly at 0.5 s.
    a.advance(0.0);
    ASSERT_TRUE(a.in_transition());
    // Half-way: fadeout holds 90, swing has reached 45 at 0.5 s → mix 67.5.
    a.advance(0.5);
    EXPECT_NEAR(angle_between(part("LeftArm").local_rotation(), quat_from_euler({67.5f, 0, 0})), 0.0f, 0.5f);
    a.advance(0.5);
    EXPECT_FALSE(a.in_transition());
    EXPECT_EQ(a.current_state(), "swing");
    // After the full second swing stands on its middle key, which is 90 degrees.
    EXPECT_NEAR(angle_between(part("LeftArm").local_rotation(), quat_from_euler({90, 0, 0})), 0.0f, 0.5f);

    // A cross-fade asked for by code, interrupted half-way by another: the
    // second fade starts from the pose shown, with no jump.
    a.set_int("mode", 0);
    // With "mode" back at 0, fadeout's own transition to swing stays closed, leaving just the
    // fades requested from code.
    a.play("fadeout");
    a.advance(kFrame);
    a.cross_fade("mix1d", 1.0f);  // blend 0 → arm 0
    a.advance(0.5);               // arm at 45
    const glm::quat shown = part("LeftArm").local_rotation();
    // The arm shows 45 degrees here. Fading from either state of the interrupted fade instead of
    // from the shown pose would make it jump to 90 or to 0.
    a.cross_fade("ease", 1.0f);
    a.advance(0.0);
    EXPECT_NEAR(angle_between(part("LeftArm").local_rotation(), shown), 0.0f, 0.5f);
    a.advance(1.0);
    EXPECT_EQ(a.current_state(), "ease");
}

TEST_F(AnimatorTest, AnUpperLayerAnimatesOnlyItsOwnTransformsOverTheBase) {
    Animator& a = make_rig();
    a.play("rise");
    a.set_trigger("wave");
    a.advance(0.5);
    EXPECT_EQ(a.current_state(1), "wave");
    // The upper layer turns the arm; the base layer keeps raising the body.
    EXPECT_NEAR(angle_between(part("LeftArm").local_rotation(), quat_from_euler({0, 0, 60})), 0.0f, 0.5f);
    // Rise has played 0.5 s of its 1 s between heights 1 and 3, which puts the body at 2.
    EXPECT_NEAR(part("Body").local_position().y, 2.0f, 1e-4f);
    // At half weight the arm is half-way between the base (rest) and the wave.
    a.set_layer_weight(1, 0.5f);
    // A zero step computes the pose again with the new weight while both layers' clip times stand
    // still. Half of the wave's 60 degrees over a resting arm is 30.
    a.advance(0.0);
    EXPECT_NEAR(angle_between(part("LeftArm").local_rotation(), quat_from_euler({0, 0, 30})), 0.0f, 0.5f);
    // The wave ends on its exit time; the empty state gives the arm back.
    a.set_layer_weight(1, 1.0f);
    a.advance(1.0);
    // The state "none" has no clip, so the upper layer contributes nothing and the arm returns to
    // what the base layer shows, its rest rotation.
    EXPECT_EQ(a.current_state(1), "none");
    EXPECT_NEAR(angle_between(part("LeftArm").local_rotation(), glm::quat(1, 0, 0, 0)), 0.0f, 0.5f);
}

// ---- Time, freezing, hiding ---------------------------------------------------------

TEST_F(AnimatorTest, DisablingTheAnimatorFreezesItsPoseAndTime) {
    Animator& a = make_rig();
    a.set_float("speed", 1.0f);
    a.play("swing");
    run(0.5);
    const double t = a.normalized_time();
    const glm::quat pose = part("LeftArm").local_rotation();
    // Disabling only pauses. Deactivating the whole object, tested further down, resets the
    // machine to its default states instead.
    a.set_enabled(false);
    run(0.5);
    // Time and rotation are compared without a tolerance, because a disabled Animator must not
    // move either of them at all.
    EXPECT_DOUBLE_EQ(a.normalized_time(), t);
    EXPECT_EQ(part("LeftArm").local_rotation(), pose);
    EXPECT_EQ(a.current_state(), "swing");
    a.set_enabled(true);
    run(0.1);
    EXPECT_GT(a.normalized_time(), t) << "it goes on from where it stood";
    EXPECT_NE(part("LeftArm").local_rotation(), pose);

    // Parameters may be set while frozen; they act once it runs again.
    a.set_enabled(false);
    // This meets swing's condition for leaving, below 0.5, yet no transition is evaluated until
    // the Animator is enabled again.
    a.set_float("speed", 0.0f);
    run(0.1);
    EXPECT_EQ(a.current_state(), "swing");
    a.set_enabled(true);
    engine.step(kFrame);
    EXPECT_EQ(a.current_state(), "idle");
}

TEST_F(AnimatorTest, NormalModeFollowsTheTimeScaleAndUnscaledModeDoesNot) {
    struct Case {
        AnimatorUpdateMode mode;
        double time_scale;
        double expected;  // normalized time after 0.5 s of real time in a 2 s clip
    };
    // The 0.5 s run is a quarter of the 2 s clip. Normal mode multiplies that by the time scale,
    // so 0.5 gives 0.125 and 0 gives no motion, while unscaled mode still reaches 0.25 at scale 0.
    const Case cases[] = {
        {AnimatorUpdateMode::Normal, 1.0, 0.25},
        {AnimatorUpdateMode::Normal, 0.0, 0.0},
        {AnimatorUpdateMode::Normal, 0.5, 0.125},
        {AnimatorUpdateMode::UnscaledTime, 0.0, 0.25},
    };
    for (const Case& c : cases) {
        Animator& a = make_rig();
        a.update_mode = c.mode;
        a.set_float("speed", 1.0f);
        a.play("swing");
        engine.clock.time_scale = c.time_scale;
        run(0.5);
        EXPECT_NEAR(a.normalized_time(), c.expected, 1e-6) << "time scale " << c.time_scale;
        engine.destroy(*rig_);
        // The scale goes back to 1 before the frame that separates the rows, so the next row's rig
        // is not built under a stopped or slowed clock.
        engine.clock.time_scale = 1.0;
        engine.step(kFrame);
    }
}

TEST_F(AnimatorTest, HidingTheObjectStartsItOverFromTheDefaultStates) {
    Animator& a = make_rig();
    a.set_bool("flying", true);
    run(0.5);
    ASSERT_EQ(a.current_state(), "rise");
    rig_->set_active(false);
    // The reset happens during set_active(false), with no frame needed in between.
    EXPECT_EQ(a.current_state(), "idle");
    EXPECT_TRUE(a.get_bool("flying")) << "parameters keep their values";
    rig_->set_active(true);
    run(0.1);
    EXPECT_EQ(a.current_state(), "rise");
    // "flying" is still true, so idle leaves for rise again. After 0.1 s the 1 s clip is near 0.1;
    // resuming from before the hiding would give about 0.6.
    EXPECT_LT(a.normalized_time(), 0.2);
}

// ---- Scene files and broken controllers ----------------------------------------------

TEST_F(AnimatorTest, AScenePicksTheControllerAndTheUpdateMode) {
    const auto doc = nlohmann::json::parse(R"({"objects": [{"name": "Robo", "children": [{"name": "LeftArm"}],
        "components": [{"type": "Animator", "controller": "test", "update_mode": "unscaled_time", "speed": 2}]}]})");
    // The loaded objects are not in the engine until their trees are attached, so find() below
    // depends on this call.
    engine.attach_trees(std::move(build_scene(doc, "s.json", engine)->roots));
    Animator* a = engine.find("Robo")->get_component<Animator>();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->has_controller()) << a->controller_error();
    EXPECT_EQ(a->update_mode, AnimatorUpdateMode::UnscaledTime);
    a->set_float("speed", 1.0f);
    a->play("swing");
    // At scale 0 an Animator in normal mode would stand still, so the progress checked below shows
    // that "unscaled_time" was really taken from the scene file.
    engine.clock.time_scale = 0.0;
    run(0.5);
    EXPECT_NEAR(a->normalized_time(), 0.5, 1e-6);  // 0.5 s × speed 2 of a 2 s clip

    // A spawned copy reads the same controller on waking.
    SceneObject& copy = engine.instantiate(*engine.find("Robo"));
    Animator* b = copy.get_component<Animator>();
    ASSERT_TRUE(b->has_controller());
    // The original is in the middle of swing at this point; the copy does not take over that state
    // but begins at the default.
    EXPECT_EQ(b->current_state(), "idle");

    const auto bad = nlohmann::json::parse(
        R"({"objects": [{"name": "R", "components": [{"type": "Animator", "update_mode": "sometimes"}]}]})");
    // Caught by hand because the text matters: the message has to carry the scene's name and the
    // path to the faulty value.
    try {
        (void)build_scene(bad, "s.json", engine);
        ADD_FAILURE() << "a bad update mode loaded";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("s.json: /objects/0/components/0/update_mode"), std::string::npos) << e.what();
    }
}

TEST(AnimatorControllerFile, BrokenControllersNameTheFileThePlaceAndTheProblem) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Places in the messages are JSON Pointers, in which array entries are numbered from 0 and a
    // slash inside a key is written ~1. The track "Body/Head" therefore appears as Body~1Head. The
    // misspelt "transitons" is intended: an unknown key must be an error, not be skipped.
    const Case cases[] = {
        {R"([])", "c.json: /: a controller is a JSON object"},
        {R"({"parameters": {}})", "c.json: /: a controller needs \"states\""},
        {R"({"states": [{"name": "a"}], "transitons": []})", "c.json: /transitons: unknown key \"transitons\""},
        {R"({"parameters": {"p": "double"}, "states": [{"name": "a"}]})",
         "c.json: /parameters/p: unknown parameter type \"double\""},
        {R"({"parameters": {"t": {"type": "trigger", "default": true}}, "states": [{"name": "a"}]})",
         "c.json: /parameters/t/default: a trigger has no default"},
        {R"({"states": [{"name": "a", "clip": "walk"}]})", "c.json: /states/0/clip: no clip \"walk\""},
        {R"({"clips": {"w": {"tracks": {"Arm": {"rotation": [[0, [0, 0, 0]], [0, [1, 0, 0]]]}}}}, "states": [{"name": "a"}]})",
         "c.json: /clips/w/tracks/Arm/rotation/1: key times must increase"},
        {R"({"clips": {"w": {"tracks": {"Arm": {"rotation": [[0, [0, 0]]]}}}}, "states": [{"name": "a"}]})",
         "c.json: /clips/w/tracks/Arm/rotation/0/1: expected [x, y, z], got [0,0]"},
        {R"({"clips": {"w": {"tracks": {"Body/Head": {"spin": [[0, [0, 0, 0]]]}}}}, "states": [{"name": "a"}]})",
         "c.json: /clips/w/tracks/Body~1Head/spin: unknown key \"spin\""},
        {R"({"clips": {"w": {"length": 1, "tracks": {"A": {"scale": [[2, [1, 1, 1]]]}}}}, "states": [{"name": "a"}]})",
         "c.json: /clips/w/length: keys run to 2 s, past the clip's length"},
        {R"({"clips": {"w": {"length": 0, "tracks": {"A": {"scale": [[0, [1, 1, 1]]]}}}}, "states": [{"name": "a"}]})",
         "c.json: /clips/w/length: a clip's length must be more than 0 seconds"},
        {R"({"states": [{"name": "a"}, {"name": "a"}]})", "c.json: /states/1/name: two states are named \"a\""},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "b", "exit_time": 1}]})",
         "c.json: /transitions/0/to: no state \"b\" in this layer"},
        {R"({"states": [{"name": "a"}, {"name": "b"}], "transitions": [{"from": "a", "to": "b"}]})",
         "c.json: /transitions/0: a transition needs conditions or an exit_time"},
        {R"({"parameters": {"f": "float"}, "states": [{"name": "a"}, {"name": "b"}],
             "transitions": [{"from": "a", "to": "b", "conditions": [{"parameter": "f", "mode": "true"}]}]})",
         "c.json: /transitions/0/conditions/0/mode: mode \"true\" does not fit parameter \"f\", a float"},
        {R"({"parameters": {"f": "float"}, "states": [{"name": "a"}, {"name": "b"}],
             "transitions": [{"from": "a", "to": "b", "conditions": [{"parameter": "f", "mode": "greater"}]}]})",
         "c.json: /transitions/0/conditions/0: missing \"value\""},
        {R"({"states": [{"name": "a"}, {"name": "b"}],
             "transitions": [{"from": "a", "to": "b", "conditions": [{"parameter": "g", "mode": "true"}]}]})",
         "c.json: /transitions/0/conditions/0/parameter: no parameter \"g\""},
        {R"({"parameters": {"b": "bool"}, "clips": {"w": {"tracks": {"A": {"scale": [[0, [1, 1, 1]]]}}}},
             "states": [{"name": "a", "blend": {"type": "1d", "parameter": "b", "motions": [{"clip": "w", "threshold": 0}]}}]})",
         "c.json: /states/0/blend/parameter: parameter \"b\" is a bool; a blend parameter is a float"},
        {R"({"parameters": {"x": "float", "y": "float"}, "clips": {"w": {"tracks": {"A": {"scale": [[0, [1, 1, 1]]]}}}},
             "states": [{"name": "a", "blend": {"type": "2d", "parameters": ["x", "y"],
               "motions": [{"clip": "w", "position": [0, 1]}, {"clip": "w", "position": [0, 1]}]}}]})",
         "c.json: /states/0/blend/motions/1/position: two motions share this position"},
        {R"({"states": [{"name": "a"}], "default": "b"})", "c.json: /default: no state \"b\" in this layer"},
        {R"({"layers": [{"name": "x", "states": [{"name": "a"}]}, {"name": "x", "states": [{"name": "a"}]}]})",
         "c.json: /layers/1/name: two layers are named \"x\""},
        {R"({"states": [{"name": "a"}, {"name": "b"}],
             "transitions": [{"from": "a", "to": "b", "exit_time": 1, "to_self": true}]})",
         "c.json: /transitions/0/to_self: only a transition from \"any\" state can restart itself"},
    };
    for (const Case& c : cases) {
        try {
            (void)AnimatorController::from_json(nlohmann::json::parse(c.json), "c.json");
            // Reached when the broken controller loads without complaint. It records a failure
            // without throwing, so the remaining rows still run.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const AnimationError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what() << "\n  for " << c.json;
        }
    }
}

TEST_F(AnimatorTest, AnUnreadableControllerIsLoggedOnceAndLeavesTheAnimatorInert) {
    // The text breaks off after 24 characters, so the parser fails on column 25, one past the end.
    // That is the position the expected message names.
    write_controller("truncated", "{\"states\": [{\"name\": \"a\"");
    // Valid JSON whose content is wrong, so it passes the parser and fails when the clip name is
    // looked up.
    write_controller("bad", R"({"states": [{"name": "a", "clip": "nope"}]})");
    struct Case {
        const char* name;
        std::string message;
    };
    const std::string folder = (dir_ / "animation").string();
    const Case cases[] = {
        {"missing", folder + "/missing.json: cannot be read"},
        {"truncated", folder + "/truncated.json: parse error at line 1, column 25"},
        {"bad", folder + "/bad.json: /states/0/clip: no clip \"nope\""},
        {"../secrets", "controller name \"../secrets\" is not a plain asset name"},
    };
    for (const Case& c : cases) {
        // Created anew for each row and before the rig, so it holds the load error of this row and
        // nothing from the rows before.
        LogCapture log;
        Animator& a = make_rig(c.name);
        EXPECT_FALSE(a.has_controller()) << c.name;
        EXPECT_NE(a.controller_error().find(c.message), std::string::npos) << a.controller_error();
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        // rfind() with position 0 can match at the very start only, which makes this a "begins
        // with" test: the line opens by saying which object is affected.
        EXPECT_EQ(log.lines()[0].rfind("Animator on \"Rig\": ", 0), 0u) << log.lines()[0];
        // Game code goes on calling it: one more line at most, no crash, no motion.
        for (int i = 0; i < 3; ++i) {
            a.set_float("horizontal", 1.0f);
            a.play("walk");
        }
        run(0.1);
        // The three rounds make six calls on an Animator without a controller. The bound leaves
        // room for the load error and one line for each of the two kinds of call, but not for a
        // line per call.
        EXPECT_LE(log.lines().size(), 3u);
        EXPECT_EQ(a.current_state(), "");
        engine.destroy(*rig_);
        engine.step(kFrame);
    }
}

TEST_F(AnimatorTest, AMissingChildIsReportedOnceAndTheOthersStillMove) {
    LogCapture log;
    SceneObject& rig = engine.create_object("Rig");
    engine.create_object("LeftArm", &rig);  // no Body: its tracks have nowhere to go
    rig_ = &rig;
    Animator& a = rig.add_component<Animator>();
    // Loading succeeds although the rig lacks Body: a missing child is reported in the log and is
    // not a controller error.
    ASSERT_TRUE(a.set_controller("test"));
    a.play("rise");
    run(0.5);
    a.set_float("speed", 1.0f);
    a.play("swing");
    run(0.5);
    // About 60 frames have run by now, so a report made per frame would be counted many times
    // over.
    EXPECT_EQ(log.count("Animator on \"Rig\": no child \"Body\" for the tracks of " +
                        (dir_ / "animation" / "test.json").string()),
              1u);
    // The clips with Body/Head tracks, fire and nod, are not played in this test. The missing
    // child is reported all the same, under its own path.
    EXPECT_TRUE(log.contains_substring("no child \"Body/Head\""));
    EXPECT_FALSE(part("LeftArm").local_rotation() == glm::quat(1, 0, 0, 0));
}

// ---- The game's controllers ------------------------------------------------------------

class GameControllerTest : public ::testing::Test {
protected:
    GameControllerTest() : engine(config()) { AnimatorController::clear_cache(); }
    static EngineConfig config() {
        EngineConfig c;
        // The controllers come from the source tree, so these tests exercise the asset files the
        // game itself uses and will notice edits to them.
        c.asset_dir = std::string(ISH_SOURCE_DIR) + "/assets";
        return c;
    }
    // The robot the game's clips are made for: its joints on a Model child,
    // as the RobotModel prefab has them.
    Animator& robot(const std::string& controller) {
        SceneObject& root = engine.create_object("robot");
        SceneObject& model = engine.create_object("Model", &root);
        const std::pair<const char*, glm::vec3> parts[] = {
            {"Body", {0, 1.6f, 0}},         {"Head", {0, 2.5f, 0}},         {"LeftArm", {-0.7f, 2.2f, 0}},
            {"RightArm", {0.7f, 2.2f, 0}}, {"LeftLeg", {-0.3f, 1.1f, 0}}, {"RightLeg", {0.3f, 1.1f, 0}}};
        // The joints are siblings under Model, so the positions are relative to Model and the Head
        // does not hang below the Body as it does in the other fixture's rig. Paths are
        // accordingly "Model/Head", "Model/LeftArm" and so on.
        for (const auto& [name, at] : parts) engine.create_object(name, &model).transform().set_local_position(at);
        root_ = &root;
        Animator& a = root.add_component<Animator>();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns a reference.
        EXPECT_TRUE(a.set_controller(controller)) << a.controller_error();
        return a;
    }
    Transform& part(const std::string& path) { return *root_->transform().find(path); }
    // The largest turn of a part away from its rest pose over `seconds`.
    float swing_of(const std::string& path, double seconds) {
        // Keeps the maximum over the frames, since a swinging limb passes through its rest pose
        // and a single sample could catch it there. The helper steps the engine as it measures, so
        // some callers discard the result and use it just to let time pass.
        float most = 0.0f;
        for (double t = 0; t < seconds; t += kFrame) {
            engine.step(kFrame);
            // The identity is the rest rotation here, as robot() gives its joints positions and no
            // turn.
            most = std::max(most, angle_between(part(path).local_rotation(), glm::quat(1, 0, 0, 0)));
        }
        return most;
    }
    Engine engine;
    SceneObject* root_ = nullptr;
};

TEST_F(GameControllerTest, TheRobotWalksFliesAndFiresOnTheGamesParameters) {
    Animator& a = robot("robot");
    for (const char* p : {"horizontal", "vertical", "flymode", "fireplay", "go", "back", "left", "right"}) {
        EXPECT_TRUE(a.has_parameter(p)) << p;
    }
    engine.step(kFrame);
    EXPECT_EQ(a.current_state(), "idle");
    // Sets the baseline for the walk checks below, which ask for more than 20 and more than 10
    // degrees from the same leg.
    EXPECT_LT(swing_of("Model/LeftLeg", 1.0), 8.0f) << "standing still the legs barely move";

    // Stick forward: the walk blend swings the legs, the two in opposite phase.
    a.set_float("vertical", 1.0f);
    EXPECT_GT(swing_of("Model/LeftLeg", 1.2), 20.0f);
    EXPECT_EQ(a.current_state(), "walk");
    // The legs also cross in the middle, where neither is clearly ahead, so up to 60 frames are
    // searched and one clear moment is enough.
    bool opposite = false;
    for (int i = 0; i < 60 && !opposite; ++i) {
        engine.step(kFrame);
        const float l = euler_from_quat(part("Model/LeftLeg").local_rotation()).x;
        const float r = euler_from_quat(part("Model/RightLeg").local_rotation()).x;
        // Maps angles above 180 to negative ones, so 350 becomes −10 and a backward turn gets the
        // opposite sign to a forward one.
        const auto signed_deg = [](float d) { return d > 180.0f ? d - 360.0f : d; };
        // A product below 0 means the legs point opposite ways. The limit of −25 asks for a
        // visible spread: 6 and −6 give −36 and pass, 4 and −4 give −16 and do not.
        opposite = signed_deg(l) * signed_deg(r) < -25.0f;
    }
    EXPECT_TRUE(opposite) << "one leg forward while the other is back";

    // Sideways moves the legs another way than forward.
    a.set_float("vertical", 0.0f);
    a.set_float("horizontal", 1.0f);
    EXPECT_GT(swing_of("Model/LeftLeg", 1.2), 10.0f);
    // Walking sideways stays in the same state as walking forward; the direction comes from the
    // parameters and not from a state of its own.
    EXPECT_EQ(a.current_state(), "walk");

    // Released: back to idle.
    a.set_float("horizontal", 0.0f);
    (void)swing_of("Model/LeftLeg", 0.6);
    EXPECT_EQ(a.current_state(), "idle");

    // Firing plays on the upper body and consumes the trigger; the legs keep walking.
    a.set_float("vertical", 1.0f);
    (void)swing_of("Model/LeftLeg", 0.5);
    a.set_trigger("fireplay");
    engine.step(kFrame);
    const int upper = a.layer_index("upper");
    // The index is used in the lookups below, so the test stops here if the controller has no
    // layer of that name.
    ASSERT_GE(upper, 0);
    // If the shot is cross-faded in, "fire" is the next state and not yet the current one, so
    // either counts.
    EXPECT_TRUE(a.current_state(upper) == "fire" || a.next_state(upper) == "fire");
    EXPECT_FALSE(a.get_trigger("fireplay"));
    EXPECT_EQ(a.current_state(), "walk");
    (void)swing_of("Model/RightArm", 2.0);
    EXPECT_NE(a.current_state(upper), "fire") << "the shot ends by itself";

    // Flight overrides the walk while "flymode" holds, and ends with it.
    a.set_bool("flymode", true);
    (void)swing_of("Model/LeftLeg", 0.5);
    EXPECT_EQ(a.current_state(), "fly");
    a.set_bool("flymode", false);
    // "vertical" is still 1 from the firing part. Left that way, the end of the flight would lead
    // back to walking instead of idle.
    a.set_float("vertical", 0.0f);
    (void)swing_of("Model/LeftLeg", 0.5);
    EXPECT_EQ(a.current_state(), "idle");

    // The leopard-style names are playable too.
    a.play("run");
    EXPECT_EQ(a.current_state(), "run");
}

TEST_F(GameControllerTest, TheTransformationModelPlaysWhileStartIsTrue) {
    Animator& a = robot("transform");
    engine.step(kFrame);
    EXPECT_EQ(a.current_state(), "idle");
    // A copy of the rotation, not a reference, so it still holds the pose from before the sequence
    // when compared below.
    const glm::quat arm_rest = part("Model/LeftArm").local_rotation();
    a.set_bool("start", true);
    for (int i = 0; i < 90; ++i) engine.step(kFrame);  // 1.5 s into the sequence
    EXPECT_TRUE(a.current_state() == "transform") << a.current_state();
    EXPECT_GT(angle_between(part("Model/LeftArm").local_rotation(), arm_rest), 30.0f);
    // 1.6 is the height robot() gives the Body, so a lower value means that the clip has moved it
    // down.
    EXPECT_LT(part("Model/Body").local_position().y, 1.6f) << "the body folds down toward the vehicle";
    a.set_bool("start", false);
    for (int i = 0; i < 30; ++i) engine.step(kFrame);
    // Half a second after "start" goes false the machine is back in idle; the sequence needs the
    // bool held to keep playing.
    EXPECT_EQ(a.current_state(), "idle");
}

}  // namespace
