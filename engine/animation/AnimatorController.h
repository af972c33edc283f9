#pragma once
// An animation controller: the parameters, clips, states and transitions an
// Animator runs. Controllers are assets, read from
// assets/animation/<name>.json, immutable once loaded and shared by every
// animator that names them.
//
// File format (JSON):
//
//   {"description": "any text (ignored)",
//    "parameters": {"horizontal": "float", "flymode": {"type": "bool", "default": false},
//                   "fireplay": "trigger", "lives": {"type": "int", "default": 3}},
//    "clips": {
//      "idle": {"length": 2.0, "loop": true, "interpolation": "smooth",
//               "relative_position": true,
//               "tracks": {"Body": {"position": [[0, [0, 0, 0]], [1, [0, 0.05, 0]], [2, [0, 0, 0]]]},
//                          "LeftArm": {"rotation": [[0, [5, 0, 0]], {"time": 1, "value": [-5, 0, 0]}]}}}},
//    "layers": [
//      {"name": "base", "weight": 1, "default": "idle",
//       "states": [
//         {"name": "idle", "clip": "idle"},
//         {"name": "walk", "speed": 1.2, "blend": {"type": "2d", "parameters": ["horizontal", "vertical"],
//            "motions": [{"clip": "idle", "position": [0, 0]}, {"clip": "walk_forward", "position": [0, 1]}]}},
//         {"name": "climb", "blend": {"type": "1d", "parameter": "slope",
//            "motions": [{"clip": "walk", "threshold": 0}, {"clip": "climb", "threshold": 1}]}},
//         {"name": "empty"}],
//       "transitions": [
//         {"from": "idle", "to": "walk", "duration": 0.2,
//          "conditions": [{"parameter": "vertical", "mode": "greater", "value": 0.1}]},
//         {"from": "any", "to": "fire", "to_self": true, "duration": 0.05,
//          "conditions": [{"parameter": "fireplay", "mode": "trigger"}]},
//         {"from": "fire", "to": "idle", "exit_time": 0.95, "duration": 0.2}]}]}
//
// A file with one layer may put "states", "transitions" and "default" at the
// top level instead of "layers".
//
// Clips: "length" in seconds (default: the last key's time), "loop" (default
// true), "interpolation" "linear" (default), "smooth" or "step",
// "relative_position" (positions are offsets from the rest position). A
// track names a child path ("" is the animator's own object) and holds any of
// "position", "rotation" (Euler degrees) and "scale"; a key is [time, [x, y, z]]
// or {"time": t, "value": [x, y, z]}, times increasing.
//
// States: "clip" (a clip name) or "blend" (see BlendTree.h), or neither (an
// empty state that leaves the transforms to the layers below); "speed"
// (multiplier, default 1) and "speed_parameter" (a float parameter that
// multiplies the speed). An empty state lasts one second for exit times.
// The first state is the default unless "default" names another.
//
// Transitions: "from" a state name or "any"; "to" a state; all "conditions"
// must hold: modes "greater"/"less" (float or int against "value"),
// "equals"/"not_equal" (int), "true"/"false" (bool), "trigger" (trigger set;
// the trigger is consumed when the transition is taken). "exit_time": the
// source's normalized time (1 = one run through its clip) from which the
// transition may be taken; without it the conditions alone decide, and a
// transition needs one or the other. "duration": cross-fade seconds (default
// 0.1). "offset": normalized time the destination starts at. "to_self"
// (any-state only): may restart the state that is already playing.
//
// Layers run in order; each mixes its pose over the layers below with its
// weight, and only for the transforms and channels its current clips animate,
// so an upper-body layer can fire while the legs keep walking.
#include "engine/animation/AnimationClip.h"
#include "engine/animation/BlendTree.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ish {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
[[nodiscard]] const char* parameter_type_name(AnimatorParameterType type);

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float default_float = 0.0f;
    int default_int = 0;
    bool default_bool = false;
};

enum class ConditionMode { Greater, Less, Equals, NotEqual, True, False, Trigger };

struct AnimatorCondition {
    int parameter = -1;  // index into parameters
    ConditionMode mode = ConditionMode::True;
    float value = 0.0f;  // threshold for greater/less/equals/not_equal
};

struct AnimatorTransition {
    int from = -1;  // state index in the layer; -1 = any state
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exit_time;  // normalized source time
    float duration = 0.1f;           // cross-fade seconds
    float offset = 0.0f;             // normalized destination start
    bool to_self = false;
};

struct AnimatorState {
    std::string name;
    int clip = -1;                   // single clip, or -1
    std::optional<BlendTree> blend;  // or a blend tree
    float speed = 1.0f;
    int speed_parameter = -1;        // float parameter multiplying speed, or -1
    std::vector<int> transitions;    // indices into the layer's transitions, in file order
    [[nodiscard]] bool empty() const { return clip < 0 && !blend; }
};

struct AnimatorLayer {
    std::string name;
    float weight = 1.0f;
    int default_state = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> any_state_transitions;  // indices into transitions, in file order
    [[nodiscard]] int find_state(std::string_view state_name) const;
};

// A transform the controller animates: its child path and the channels
// (channel_bit mask) some clip drives.
struct AnimatorBinding {
    std::string path;
    uint8_t channels = 0;
};

class AnimatorController {
public:
    std::string source;  // file path or name, for messages
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorLayer> layers;
    std::vector<AnimatorBinding> bindings;

    [[nodiscard]] int find_parameter(std::string_view name) const;
    [[nodiscard]] int find_clip(std::string_view name) const;
    [[nodiscard]] int find_layer(std::string_view name) const;

    // Reads a controller file. Throws AnimationError "<file>: <json path>: <problem>"
    // for a missing file, a syntax error (with line and column) or bad content.
    [[nodiscard]] static std::shared_ptr<const AnimatorController> load_file(const std::filesystem::path& file);
    // Builds a controller from JSON already in memory; `source` names it in messages.
    [[nodiscard]] static std::shared_ptr<const AnimatorController> from_json(const nlohmann::json& doc,
                                                                           const std::string& source);
    // load_file through a cache keyed by path: every animator naming the same
    // controller shares one copy. Errors are not cached.
    [[nodiscard]] static std::shared_ptr<const AnimatorController> load_cached(const std::filesystem::path& file);
    static void clear_cache();

private:
    std::unordered_map<std::string, int> parameter_index_;
    std::unordered_map<std::string, int> clip_index_;
    friend class ControllerReader;
};

}  // namespace ish
