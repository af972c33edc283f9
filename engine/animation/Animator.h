#pragma once
// Animator: the animation state machine of a scene object. It runs a
// controller (AnimatorController.h, read from assets/animation/<controller>.json)
// whose clips move the object's child transforms ("LeftArm", "Body/Head"...).
//
// Game code drives it through parameters and states:
//   anim->set_float("horizontal", x);   // blend trees and conditions read them
//   anim->set_bool("flymode", true);
//   anim->set_trigger("fireplay");      // stays set until a transition takes it
//   anim->play("run");                  // jumps to a state at once
//   anim->set_enabled(false);           // the whole machine stops where it is
//
// Each frame (update) the animator advances by the game clock's scaled frame
// time (update mode "normal") or by real time ("unscaled_time"), times
// `speed`; then every layer takes at most one transition, and the blended
// pose is written to the bound transforms' local position, rotation and scale
// (only the channels some clip of the controller animates; others are left to
// game code).
//
// Mistakes do not stop the game: a parameter or state name the controller does
// not have, or a parameter used as the wrong type, logs one line per name and
// does nothing; a controller file that cannot be read logs its file and place
// once and leaves the animator inert. A child path that is missing is logged
// once and skipped.
//
// Disabling the component freezes the pose and the state times; parameters
// may still be set. When the object itself is deactivated (a hidden form) the
// layers return to their default states, so the object plays from the start
// when it is shown again; parameters keep their values.
#include "engine/animation/AnimationPose.h"
#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ish {

class AnimatorController;  // AnimatorController.h
struct AnimatorState;
struct AnimatorTransition;
enum class AnimatorParameterType;

enum class AnimatorUpdateMode {
    Normal,        // scaled game time: stops while the time scale is 0
    UnscaledTime,  // real time: keeps playing in pause menus
};

// In scene files the update mode is written "normal" or "unscaled_time"
// (the form is in Animator.cpp).
template <>
struct FieldTraits<AnimatorUpdateMode>;

class Animator : public Component {
public:
    // ---- Editor fields --------------------------------------------------------
    // Controller name: assets/animation/<controller>.json (subfolders allowed,
    // no "..", no absolute paths). Read when the object wakes.
    std::string controller;
    // Multiplies the time the animator advances by (0 holds it still).
    float speed = 1.0f;
    AnimatorUpdateMode update_mode = AnimatorUpdateMode::Normal;

    void awake() override;
    void update() override;
    void on_disable() override;

    // ---- Controller -------------------------------------------------------------
    // Loads assets/animation/<name>.json (cached) and starts its default
    // states. On failure logs the file and place once, keeps no controller
    // and returns false.
    bool set_controller(std::string_view name);
    // Uses a controller built elsewhere (tools, tests).
    void set_controller(std::shared_ptr<const AnimatorController> loaded);
    [[nodiscard]] bool has_controller() const { return controller_ != nullptr; }
    [[nodiscard]] const AnimatorController* controller_data() const { return controller_.get(); }
    // The message of the last failed load ("" when none).
    [[nodiscard]] const std::string& controller_error() const { return error_; }
    // Resolves the child paths again (after children were added or renamed)
    // and takes their current local values as the rest pose.
    void rebind();

    // ---- Parameters -------------------------------------------------------------
    void set_float(std::string_view name, float value);
    void set_int(std::string_view name, int value);
    void set_bool(std::string_view name, bool value);
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);
    // Unknown names (and wrong types) read as 0 / false, with one log line.
    [[nodiscard]] float get_float(std::string_view name) const;
    [[nodiscard]] int get_int(std::string_view name) const;
    [[nodiscard]] bool get_bool(std::string_view name) const;
    [[nodiscard]] bool get_trigger(std::string_view name) const;
    [[nodiscard]] bool has_parameter(std::string_view name) const;

    // ---- States -----------------------------------------------------------------
    // Switches to `state` at once (no cross-fade), at normalized time 0. The
    // first layer that has a state of that name is used.
    void play(std::string_view state);
    // Same, on a given layer (-1: the first that has it), at `normalized_time`.
    void play(std::string_view state, int layer, float normalized_time = 0.0f);
    // Cross-fades to `state` over `seconds`.
    void cross_fade(std::string_view state, float seconds, int layer = -1);

    // The playing state of a layer; during a cross-fade the state being left.
    // "" without a controller.
    [[nodiscard]] const std::string& current_state(int layer = 0) const;
    // The state a cross-fade leads to ("" when none runs).
    [[nodiscard]] const std::string& next_state(int layer = 0) const;
    [[nodiscard]] bool in_transition(int layer = 0) const;
    // Runs through the current state's clip: 0 at its start, 1 at its end,
    // growing past 1 while a looping state goes on (2.5 = half-way through
    // the third loop). During a cross-fade this is the state being left;
    // next_normalized_time() gives the destination's.
    [[nodiscard]] double normalized_time(int layer = 0) const;
    [[nodiscard]] double next_normalized_time(int layer = 0) const;
    [[nodiscard]] int layer_count() const;
    [[nodiscard]] int layer_index(std::string_view name) const;
    [[nodiscard]] float layer_weight(int layer) const;
    void set_layer_weight(int layer, float weight);

    // Advances the machine by `seconds` (times `speed`) and writes the pose,
    // as update() does with the frame time. The enabled flag is not checked.
    void advance(double seconds);

    // ---- Registered operations (buttons, delayed calls) --------------------
    // "play", "set_trigger" and "reset_trigger", each taking a name.
    void op_play(const std::string& state) { play(state); }
    void op_set_trigger(const std::string& name) { set_trigger(name); }
    void op_reset_trigger(const std::string& name) { reset_trigger(name); }

private:
    struct Playing {
        int state = -1;
        double time = 0.0;  // normalized
    };
    struct LayerRun {
        Playing current;
        Playing next;  // state -1 unless cross-fading
        double fade_elapsed = 0.0;
        double fade_duration = 0.0;
        bool source_frozen = false;  // a fade interrupted by another: fade from `frozen`
        AnimationPose frozen;
        std::vector<uint8_t> frozen_mask;
        AnimationPose output;        // this layer's last pose (before its weight)
        std::vector<uint8_t> output_mask;  // channels it animated, per binding
        float weight = 1.0f;
    };
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct Bound {
        Ref<SceneObject> object;  // empty when the path was not found
    };

    void reset_parameters();
    void reset_layers();
    void bind();
    [[nodiscard]] int parameter_for(std::string_view name, AnimatorParameterType type, const char* use) const;
    void warn_once(const std::string& key, const std::string& line) const;
    [[nodiscard]] std::string who() const;

    [[nodiscard]] double state_length(const AnimatorState& state) const;
    [[nodiscard]] double state_rate(const AnimatorState& state) const;
    [[nodiscard]] bool conditions_hold(const AnimatorTransition& t) const;
    void consume_triggers(const AnimatorTransition& t);
    void start_fade(int layer, int to, double duration, double offset);
    void evaluate_transitions(int layer);
    // `out` = `base` with the channels the state's clips animate replaced by
    // their (blended) values; `mask` gets those channels per binding.
    void sample_state(int layer, const Playing& p, const AnimationPose& base, AnimationPose& out, std::vector<uint8_t>& mask);
    void apply_pose(const AnimationPose& pose);

    std::shared_ptr<const AnimatorController> controller_;
    std::string error_;
    std::string loaded_name_;
    std::vector<Value> values_;
    std::vector<LayerRun> layers_;
    std::vector<Bound> bound_;
    AnimationPose rest_;
    bool bound_once_ = false;
    bool need_bind_ = true;
    mutable std::unordered_set<std::string> warned_;
    // Scratch poses, kept to avoid allocating every frame.
    AnimationPose base_, source_, dest_, motion_;
    std::vector<uint8_t> source_mask_, dest_mask_;
    std::vector<float> weights_;
};

}  // namespace ish
