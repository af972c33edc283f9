/*
 * Runs layered animation state machines over a shared, read-only controller and writes the blended
 * result to child transforms. Setting a controller rebuilds the parameter values and the layer
 * runs; the child paths are resolved later, by the next advance(). That method first moves every
 * layer's state times and lets each layer take at most one transition, then samples the layers
 * from the rest pose upwards and applies the final pose. Parameters, states and bindings are plain
 * indices into the controller, so values_, layers_, bound_ and rest_ must keep the controller's
 * order.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimationError.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/files/Printable.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <cmath>

namespace ish {

// The header only declares this specialization; it has to be complete before the registration
// below uses the update_mode field.
template <>
struct FieldTraits<AnimatorUpdateMode> {
    static const char* kind() { return "animator update mode"; }
    static void load(AnimatorUpdateMode& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const AnimatorUpdateMode& v);
    // An enum refers to no other object, so there is nothing to redirect.
    static void remap(AnimatorUpdateMode&, const CloneMap&) {}
};

void FieldTraits<AnimatorUpdateMode>::load(AnimatorUpdateMode& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string mode = j.get<std::string>();
        if (mode == "normal") {
            v = AnimatorUpdateMode::Normal;
            return;
        }
        if (mode == "unscaled_time") {
            v = AnimatorUpdateMode::UnscaledTime;
            return;
        }
    }
    // Reached both for a value that is not a string and for an unknown string; v has not been
    // changed in either case.
    detail::wrong_type(ctx, "\"normal\" or \"unscaled_time\"", j);
}

nlohmann::json FieldTraits<AnimatorUpdateMode>::save(const AnimatorUpdateMode& v) {
    return v == AnimatorUpdateMode::Normal ? "normal" : "unscaled_time";
}

// Only these three fields are registered; parameter values, layer states and weights are run-time
// data. play is overloaded, so its address alone would be ambiguous, while op_play names exactly
// one function.
ISH_REGISTER_TYPE(Animator) {
    t.field("controller", &Animator::controller);
    t.field("speed", &Animator::speed);
    t.field("update_mode", &Animator::update_mode);
    t.op("play", &Animator::op_play);
    t.op("set_trigger", &Animator::op_set_trigger);
    t.op("reset_trigger", &Animator::op_reset_trigger);
}

namespace {

// The state name getters return a reference, so "no state" needs a string that outlives the call.
const std::string kNoState;

// A controller name is a relative path of plain parts below assets/animation.
bool plain_asset_name(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    std::size_t start = 0;
    // Checks one part per round. For "mobs/robot" (10 characters) the parts are [0,4) and [5,10);
    // the last round sets start to 11, which ends the loop. An empty part, as in "a//b", is
    // refused.
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (const char ch : part) {
            const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                            ch == '_' || ch == '-' || ch == '.' || ch == ' ';
            if (!ok) return false;
        }
        start = slash + 1;
    }
    return true;
}

// q and -q are the same rotation, but blending them component by component takes the long way
// round or cancels out. Flipping q when the dot product is negative puts both on the same side.
glm::quat aligned(const glm::quat& q, const glm::quat& reference) {
    return glm::dot(q, reference) < 0.0f ? -q : q;
}

// a + (b - a) · t for every binding; rotations by normalized lerp on the
// shorter arc.
void mix_poses(const AnimationPose& a, const AnimationPose& b, float t, AnimationPose& out) {
    // `out` may be the same pose as `a`, as advance() does with base_: the resize then changes
    // nothing, and each member is computed from its old value before it is overwritten.
    out.resize(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        out[i].position = glm::mix(a[i].position, b[i].position, t);
        out[i].scale = glm::mix(a[i].scale, b[i].scale, t);
        const glm::quat qb = aligned(b[i].rotation, a[i].rotation);
        // With unit inputs on the same side the sum cannot reach zero length: even at dot 0 and t
        // = 0.5 it is about 0.71, so normalizing is well defined.
        out[i].rotation = glm::normalize(a[i].rotation * (1.0f - t) + qb * t);
    }
}

}  // namespace

std::string Animator::who() const { return "Animator on \"" + object().path() + "\""; }

void Animator::warn_once(const std::string& key, const std::string& line) const {
    // The key decides, not the text: a second message under a known key is dropped. warned_ is
    // mutable because the const getters report through here too.
    if (warned_.insert(key).second) log(line);
}

void Animator::awake() {
    // loaded_name_ is recorded even for a failed load, so a name that was already tried through
    // set_controller() is not loaded again on waking.
    if (!controller.empty() && loaded_name_ != controller) set_controller(controller);
}

void Animator::on_disable() {
    // The component's own flag still on means its object was hidden: start
    // over from the default states when it is shown again. A component
    // switched off by itself just holds still.
    if (enabled() && controller_) reset_layers();
}

void Animator::update() {
    const Engine* engine = Engine::current_or_null();
    if (engine == nullptr) return;
    advance(update_mode == AnimatorUpdateMode::Normal ? engine->clock.delta : engine->clock.real_delta);
}

// ---- Controller ---------------------------------------------------------------

bool Animator::set_controller(std::string_view name) {
    controller = std::string(name);
    loaded_name_ = controller;
    // Dropped before the checks, so a failed load leaves no controller instead of the previous
    // one. values_ and layers_ may still hold old entries then, which is why other methods test
    // controller_ or layer_count() first.
    controller_.reset();
    if (!plain_asset_name(name)) {
        error_ = "controller name " + quote(name) +
                 " is not a plain asset name (letters, digits, '_', '-', '.', '/' between parts, no \"..\")";
        warn_once("load:" + error_, who() + ": " + error_);
        return false;
    }
    const Engine* engine = Engine::current_or_null();
    const std::filesystem::path assets = engine != nullptr ? engine->config().asset_dir : std::filesystem::path("assets");
    // Only AnimationError becomes a logged failure; any other exception leaves this method.
    try {
        // Picks the shared_ptr overload, which clears error_ and warned_. A failed load skips it
        // and keeps warned_, so repeating the same failure logs nothing new.
        set_controller(AnimatorController::load_cached(assets / "animation" / (std::string(name) + ".json")));
        return true;
    } catch (const AnimationError& e) {
        error_ = e.what();
        warn_once("load:" + error_, who() + ": " + error_);
        return false;
    }
}

void Animator::set_controller(std::shared_ptr<const AnimatorController> loaded) {
    // Has to come first, since both resets below read controller_. A null pointer is accepted and
    // leaves no parameters and no layers.
    controller_ = std::move(loaded);
    error_.clear();
    warned_.clear();
    // Binding waits for the next advance(), so the rest pose is taken from the transforms as they
    // are at that moment.
    need_bind_ = true;
    reset_parameters();
    reset_layers();
}

void Animator::reset_parameters() {
    // One entry per controller parameter, in the same order, because the index from
    // find_parameter() is used directly on values_. All three members are filled whatever the
    // type; the type decides which one is read.
    values_.clear();
    if (!controller_) return;
    for (const AnimatorParameter& p : controller_->parameters) {
        values_.push_back({p.default_float, p.default_int, p.default_bool});
    }
}

void Animator::reset_layers() {
    const std::size_t count = controller_ ? controller_->layers.size() : 0;
    std::vector<float> weights;
    // The weights must be collected before assign() below, which replaces every run and with it
    // any fade, frozen pose and last output.
    for (const LayerRun& r : layers_) weights.push_back(r.weight);
    layers_.assign(count, LayerRun{});
    for (std::size_t i = 0; i < count; ++i) {
        layers_[i].current.state = controller_->layers[i].default_state;
        // A weight set by code outlives a restart; the first time it comes
        // from the file.
        layers_[i].weight = i < weights.size() ? weights[i] : controller_->layers[i].weight;
    }
}

// Only raises a flag, so several calls before the next advance() cost a single bind().
void Animator::rebind() { need_bind_ = true; }

void Animator::bind() {
    need_bind_ = false;
    const std::size_t count = controller_ ? controller_->bindings.size() : 0;
    bound_.assign(count, Bound{});
    // Entries whose path is not found keep an empty reference and an identity rest pose. They are
    // not removed, since that would shift the indices the clips' tracks use.
    rest_.assign(count, TransformPose{});
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& path = controller_->bindings[i].path;
        Transform* t = path.empty() ? &transform() : transform().find(path);
        if (t == nullptr) {
            warn_once("path:" + path, who() + ": no child \"" + path + "\" for the tracks of " + controller_->source);
            continue;
        }
        bound_[i].object = Ref<SceneObject>(&t->object());
        rest_[i] = {t->local_position(), t->local_rotation(), t->local_scale()};
    }
    // The last outputs belong to the old binding, so start_fade() must not freeze them. A fade
    // already running from a frozen pose goes on from its `current` state, sampled live.
    for (LayerRun& r : layers_) {
        r.output.clear();
        r.output_mask.clear();
        r.source_frozen = false;
    }
}

// ---- Parameters -----------------------------------------------------------------

int Animator::parameter_for(std::string_view name, AnimatorParameterType type, const char* use) const {
    // Shared gate of all typed getters and setters: returns an index valid for values_, or -1
    // after logging. The "nocontroller" key has no parameter name in it, so without a controller
    // only the first call is reported.
    if (!controller_) {
        warn_once("nocontroller", who() + ": no controller" +
                                      (controller.empty() ? std::string(" set") : " (\"" + controller + "\" did not load)") +
                                      "; parameter \"" + std::string(name) + "\" ignored");
        return -1;
    }
    const int index = controller_->find_parameter(name);
    if (index < 0) {
        warn_once("param:" + std::string(name),
                  who() + ": no parameter \"" + std::string(name) + "\" in " + controller_->source);
        return -1;
    }
    const AnimatorParameterType actual = controller_->parameters[static_cast<std::size_t>(index)].type;
    if (actual != type) {
        // The key includes the calling method, so a wrong set_float and a wrong get_float on one
        // parameter are logged separately.
        warn_once("type:" + std::string(name) + ":" + use,
                  who() + ": parameter \"" + std::string(name) + "\" is a " + parameter_type_name(actual) +
                      ", not a " + parameter_type_name(type) + " (" + use + " ignored)");
        return -1;
    }
    return index;
}

void Animator::set_float(std::string_view name, float value) {
    const int i = parameter_for(name, AnimatorParameterType::Float, "set_float");
    if (i >= 0) values_[static_cast<std::size_t>(i)].f = value;
}

void Animator::set_int(std::string_view name, int value) {
    const int i = parameter_for(name, AnimatorParameterType::Int, "set_int");
    if (i >= 0) values_[static_cast<std::size_t>(i)].i = value;
}

void Animator::set_bool(std::string_view name, bool value) {
    const int i = parameter_for(name, AnimatorParameterType::Bool, "set_bool");
    if (i >= 0) values_[static_cast<std::size_t>(i)].b = value;
}

void Animator::set_trigger(std::string_view name) {
    const int i = parameter_for(name, AnimatorParameterType::Trigger, "set_trigger");
    // Triggers share the bool member with Bool parameters; the type check in parameter_for() is
    // what keeps set_bool from raising a trigger.
    if (i >= 0) values_[static_cast<std::size_t>(i)].b = true;
}

void Animator::reset_trigger(std::string_view name) {
    const int i = parameter_for(name, AnimatorParameterType::Trigger, "reset_trigger");
    if (i >= 0) values_[static_cast<std::size_t>(i)].b = false;
}

float Animator::get_float(std::string_view name) const {
    const int i = parameter_for(name, AnimatorParameterType::Float, "get_float");
    return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.0f;
}

int Animator::get_int(std::string_view name) const {
    const int i = parameter_for(name, AnimatorParameterType::Int, "get_int");
    return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}

bool Animator::get_bool(std::string_view name) const {
    const int i = parameter_for(name, AnimatorParameterType::Bool, "get_bool");
    return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}

bool Animator::get_trigger(std::string_view name) const {
    const int i = parameter_for(name, AnimatorParameterType::Trigger, "get_trigger");
    return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}

bool Animator::has_parameter(std::string_view name) const {
    // Asks the controller directly and not through parameter_for(), so testing for a name logs
    // nothing.
    return controller_ && controller_->find_parameter(name) >= 0;
}

// ---- States ---------------------------------------------------------------------

void Animator::play(std::string_view state) { play(state, -1, 0.0f); }

void Animator::play(std::string_view state, int layer, float normalized_time) {
    if (!controller_) {
        warn_once("nocontroller-play", who() + ": no controller; play(\"" + std::string(state) + "\") ignored");
        return;
    }
    const int count = static_cast<int>(controller_->layers.size());
    for (int l = 0; l < count; ++l) {
        // A negative layer means search them all in order and stop at the first that has the
        // state. A layer number past the end matches nothing and ends in the warning below.
        if (layer >= 0 && l != layer) continue;
        const int s = controller_->layers[static_cast<std::size_t>(l)].find_state(state);
        if (s < 0) continue;
        LayerRun& r = layers_[static_cast<std::size_t>(l)];
        // Negative start times become 0; values above 1 are kept and count as further runs through
        // the clip. Nothing is written to the transforms until the next advance(), which first
        // adds its own time step.
        r.current = {s, std::max(0.0, static_cast<double>(normalized_time))};
        // Clearing `next` ends any fade, since a next state of -1 is what marks a layer as not
        // fading.
        r.next = {};
        r.source_frozen = false;
        r.fade_elapsed = r.fade_duration = 0.0;
        return;
    }
    warn_once("state:" + std::string(state), who() + ": no state \"" + std::string(state) + "\" in " +
                                                 controller_->source +
                                                 (layer >= 0 ? " layer " + std::to_string(layer) : std::string()));
}

void Animator::cross_fade(std::string_view state, float seconds, int layer) {
    if (!controller_) {
        warn_once("nocontroller-play", who() + ": no controller; cross_fade(\"" + std::string(state) + "\") ignored");
        return;
    }
    const int count = static_cast<int>(controller_->layers.size());
    for (int l = 0; l < count; ++l) {
        if (layer >= 0 && l != layer) continue;
        const int s = controller_->layers[static_cast<std::size_t>(l)].find_state(state);
        if (s < 0) continue;
        // Zero or negative seconds turn into an immediate switch inside start_fade(). Naming the
        // state that is already playing is allowed and fades to its start.
        start_fade(l, s, std::max(0.0f, seconds), 0.0);
        return;
    }
    warn_once("state:" + std::string(state), who() + ": no state \"" + std::string(state) + "\" in " +
                                                 controller_->source);
}

const std::string& Animator::current_state(int layer) const {
    if (layer < 0 || layer >= layer_count()) return kNoState;
    const int s = layers_[static_cast<std::size_t>(layer)].current.state;
    // The reference points into the controller's data, so it is valid only as long as that
    // controller is alive.
    return s < 0 ? kNoState : controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(s)].name;
}

const std::string& Animator::next_state(int layer) const {
    if (layer < 0 || layer >= layer_count()) return kNoState;
    const int s = layers_[static_cast<std::size_t>(layer)].next.state;
    return s < 0 ? kNoState : controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(s)].name;
}

bool Animator::in_transition(int layer) const {
    return layer >= 0 && layer < layer_count() && layers_[static_cast<std::size_t>(layer)].next.state >= 0;
}

double Animator::normalized_time(int layer) const {
    if (layer < 0 || layer >= layer_count()) return 0.0;
    return layers_[static_cast<std::size_t>(layer)].current.time;
}

double Animator::next_normalized_time(int layer) const {
    if (!in_transition(layer)) return 0.0;
    return layers_[static_cast<std::size_t>(layer)].next.time;
}

// Reports 0 without a controller even if layers_ still has entries from an earlier one. The range
// checks of the layer getters thereby also guard their use of controller_.
int Animator::layer_count() const { return controller_ ? static_cast<int>(layers_.size()) : 0; }

int Animator::layer_index(std::string_view name) const { return controller_ ? controller_->find_layer(name) : -1; }

float Animator::layer_weight(int layer) const {
    if (layer < 0 || layer >= layer_count()) return 0.0f;
    return layers_[static_cast<std::size_t>(layer)].weight;
}

void Animator::set_layer_weight(int layer, float weight) {
    if (layer < 0 || layer >= layer_count()) {
        warn_once("layer:" + std::to_string(layer), who() + ": no layer " + std::to_string(layer));
        return;
    }
    // advance() replaces the layers below at 1, mixes in between and ignores the output at 0. A
    // layer at 0 still moves its times and takes transitions.
    layers_[static_cast<std::size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// ---- The machine ------------------------------------------------------------------

double Animator::state_length(const AnimatorState& state) const {
    if (state.clip >= 0) return controller_->clips[static_cast<std::size_t>(state.clip)].length;
    // An empty state counts as one second long, so its normalized time runs in seconds and exit
    // times still work.
    if (!state.blend) return 1.0;
    const BlendTree& tree = *state.blend;
    std::vector<float> w;
    const float x = tree.parameter_x >= 0 ? values_[static_cast<std::size_t>(tree.parameter_x)].f : 0.0f;
    const float y = tree.parameter_y >= 0 ? values_[static_cast<std::size_t>(tree.parameter_y)].f : 0.0f;
    tree.weights(x, y, w);
    double length = 0.0;
    // Mean clip length by blend weight: 0.25 of a 1 s clip and 0.75 of a 2 s clip give 1.75 s. All
    // motions share one normalized time, so a walk and a run of different lengths stay in step.
    for (std::size_t i = 0; i < w.size(); ++i) {
        length += w[i] * controller_->clips[static_cast<std::size_t>(tree.motions[i].clip)].length;
    }
    // advance() divides by this result, so it must never be zero.
    return length > 0.0 ? length : 1.0;
}

double Animator::state_rate(const AnimatorState& state) const {
    double rate = state.speed;
    // The product may be negative; the state then runs backwards until advance() stops it at 0.
    if (state.speed_parameter >= 0) rate *= values_[static_cast<std::size_t>(state.speed_parameter)].f;
    return rate;
}

bool Animator::conditions_hold(const AnimatorTransition& t) const {
    // All conditions must hold, and an empty list counts as true, which suits transitions that
    // depend on exit time alone. Nothing is modified here, so a trigger survives when a later
    // condition fails.
    for (const AnimatorCondition& c : t.conditions) {
        const Value& v = values_[static_cast<std::size_t>(c.parameter)];
        const bool is_int = controller_->parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Int;
        const float number = is_int ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::Greater: ok = number > c.value; break;
            case ConditionMode::Less: ok = number < c.value; break;
            // Equality is tested on the int member against the rounded file value: 2.6 compares as
            // 3.
            case ConditionMode::Equals: ok = v.i == static_cast<int>(std::lround(c.value)); break;
            case ConditionMode::NotEqual: ok = v.i != static_cast<int>(std::lround(c.value)); break;
            case ConditionMode::True: ok = v.b; break;
            case ConditionMode::False: ok = !v.b; break;
            case ConditionMode::Trigger: ok = v.b; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::consume_triggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        // Called only once a transition is certain. Layers are evaluated in index order, so when
        // two of them wait for the same trigger, the lower one takes it and the higher one no
        // longer sees it.
        if (c.mode == ConditionMode::Trigger) values_[static_cast<std::size_t>(c.parameter)].b = false;
    }
}

void Animator::start_fade(int layer, int to, double duration, double offset) {
    LayerRun& r = layers_[static_cast<std::size_t>(layer)];
    // Without a duration there is nothing to blend: the layer switches at once and drops any
    // running fade.
    if (duration <= 0.0) {
        r.current = {to, offset};
        r.next = {};
        r.source_frozen = false;
        r.fade_elapsed = r.fade_duration = 0.0;
        return;
    }
    if (r.next.state >= 0) {
        // A fade interrupted by another: go on from the pose shown last.
        if (!r.output.empty()) {
            // Freezing the output avoids a jump. If walk to run is interrupted by jump at 40 %,
            // the new fade starts from that 60/40 mix and not from pure run. Output and mask are
            // copied before the layer's weight applies.
            r.frozen = r.output;
            r.frozen_mask = r.output_mask;
            r.source_frozen = true;
        }
        // The interrupted destination becomes the state being left. While the source is frozen it
        // is neither advanced nor sampled, but current_state() reports it.
        r.current = r.next;
    }
    r.next = {to, offset};
    r.fade_elapsed = 0.0;
    r.fade_duration = duration;
}

void Animator::evaluate_transitions(int layer) {
    const AnimatorLayer& def = controller_->layers[static_cast<std::size_t>(layer)];
    const LayerRun& r = layers_[static_cast<std::size_t>(layer)];
    // During a fade the destination decides, so its own transitions can interrupt the fade before
    // it ends.
    const Playing& from = r.next.state >= 0 ? r.next : r.current;
    if (from.state < 0) return;
    auto try_take = [&](int index) {
        const AnimatorTransition& t = def.transitions[static_cast<std::size_t>(index)];
        // An any-state transition into the state already active is skipped unless it asks for it;
        // otherwise a condition that stays true would restart that state on every advance.
        if (t.from < 0 && t.to == from.state && !t.to_self) return false;
        // Compared with the running count and not with the position inside the loop: an exit time
        // of 0.9 still passes at 2.1.
        if (t.exit_time && from.time < *t.exit_time) return false;
        if (!conditions_hold(t)) return false;
        // Must follow the checks above, so that a refused transition leaves its triggers set for
        // another one or a later frame.
        consume_triggers(t);
        start_fade(layer, t.to, t.duration, t.offset);
        return true;
    };
    // List order is priority: the first transition that passes wins, and any-state ones are tried
    // before the state's own.
    for (const int index : def.any_state_transitions) {
        if (try_take(index)) return;
    }
    for (const int index : def.states[static_cast<std::size_t>(from.state)].transitions) {
        if (try_take(index)) return;
    }
}

void Animator::sample_state(int layer, const Playing& p, const AnimationPose& base, AnimationPose& out,
                            std::vector<uint8_t>& mask) {
    // `out` must be a different pose from `base`, because the blend below clears `out` while it
    // still reads `base`.
    mask.assign(base.size(), 0);
    if (p.state < 0) {
        out = base;
        return;
    }
    const AnimatorState& state =
        controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(p.state)];
    // Collects the union over every clip that contributes. A channel counts as animated as soon as
    // one of them has keys for it.
    auto add_mask = [&](const AnimationClip& clip) {
        for (const AnimationClip::Track& track : clip.tracks) {
            for (int ch = 0; ch < kAnimationChannelCount; ++ch) {
                if (!track.keys[ch].empty()) mask[static_cast<std::size_t>(track.binding)] |= channel_bit(static_cast<AnimationChannel>(ch));
            }
        }
    };
    if (state.clip >= 0) {
        const AnimationClip& clip = controller_->clips[static_cast<std::size_t>(state.clip)];
        clip.sample_pose(clip.clip_time(p.time), rest_, base, out);
        add_mask(clip);
        return;
    }
    out = base;
    if (!state.blend) return;  // an empty state leaves the layers below as they are
    const BlendTree& tree = *state.blend;
    const float x = tree.parameter_x >= 0 ? values_[static_cast<std::size_t>(tree.parameter_x)].f : 0.0f;
    const float y = tree.parameter_y >= 0 ? values_[static_cast<std::size_t>(tree.parameter_y)].f : 0.0f;
    tree.weights(x, y, weights_);
    // Weighted sums; every motion is sampled over `base`, so a channel one
    // motion leaves alone contributes the base value with that weight.
    for (TransformPose& o : out) {
        // Only the values are cleared; the copy from `base` above has already given `out` its
        // size. The zero quaternion is just an accumulator and becomes a rotation again in the
        // last loop.
        o.position = glm::vec3(0.0f);
        o.scale = glm::vec3(0.0f);
        o.rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
    }
    for (std::size_t m = 0; m < tree.motions.size(); ++m) {
        const float w = weights_[m];
        // A motion without weight is not sampled, and its channels stay out of the mask as well.
        if (w <= 0.0f) continue;
        const AnimationClip& clip = controller_->clips[static_cast<std::size_t>(tree.motions[m].clip)];
        clip.sample_pose(clip.clip_time(p.time), rest_, base, motion_);
        add_mask(clip);
        for (std::size_t i = 0; i < out.size(); ++i) {
            // The sums are not divided by the total weight, so positions and scales rely on the
            // weights adding up to 1. Rotations are normalized afterwards.
            out[i].position += motion_[i].position * w;
            out[i].scale += motion_[i].scale * w;
            // Every motion is aligned to the same reference, the base rotation, so the order of
            // the motions does not change the signs. Without this, q and -q at weight 0.5 each
            // would add up to nothing.
            const glm::quat q = aligned(motion_[i].rotation, base[i].rotation);
            out[i].rotation = glm::quat(out[i].rotation.w + q.w * w, out[i].rotation.x + q.x * w,
                                        out[i].rotation.y + q.y * w, out[i].rotation.z + q.z * w);
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float len = glm::length(out[i].rotation);
        // Rotations that cancel out leave a length near zero, and dividing by it would give
        // garbage; the base rotation stands in.
        out[i].rotation = len > 1e-6f ? out[i].rotation / len : base[i].rotation;
    }
}

void Animator::apply_pose(const AnimationPose& pose) {
    for (std::size_t i = 0; i < bound_.size(); ++i) {
        SceneObject* o = bound_[i].object.get();
        if (o == nullptr) continue;
        Transform& t = o->transform();
        // Channels that no clip of the controller animates are never written. One that only some
        // other clip animates is written with its rest or lower-layer value, so it does not stay
        // stuck where that clip left it.
        const uint8_t channels = controller_->bindings[i].channels;
        if ((channels & channel_bit(AnimationChannel::Position)) && t.local_position() != pose[i].position) {
            t.set_local_position(pose[i].position);
        }
        if ((channels & channel_bit(AnimationChannel::Rotation)) && t.local_rotation() != pose[i].rotation) {
            t.set_local_rotation(pose[i].rotation);
        }
        if ((channels & channel_bit(AnimationChannel::Scale)) && t.local_scale() != pose[i].scale) {
            t.set_local_scale(pose[i].scale);
        }
    }
}

void Animator::advance(double seconds) {
    if (!controller_) return;
    if (need_bind_) bind();
    // A negative speed stands still instead of rewinding. With a step of 0 the rest still runs:
    // transitions are checked and the pose is written.
    const double dt = std::max(0.0, seconds * static_cast<double>(speed));
    const int count = layer_count();

    // Times first, then at most one transition per layer, checked against
    // the times just reached.
    for (int l = 0; l < count; ++l) {
        LayerRun& r = layers_[static_cast<std::size_t>(l)];
        const AnimatorLayer& def = controller_->layers[static_cast<std::size_t>(l)];
        auto step = [&](Playing& p) {
            if (p.state < 0) return;
            const AnimatorState& state = def.states[static_cast<std::size_t>(p.state)];
            // Converts seconds to runs through the state: 0.5 s at rate 2 over a 4 s clip adds
            // 0.25. Length and rate are read anew each time, so a blend parameter may change them
            // mid-run.
            p.time = std::max(0.0, p.time + dt * state_rate(state) / state_length(state));
        };
        // While a frozen pose is the source, `current` is not shown, so its time stands still.
        if (!r.source_frozen) step(r.current);
        if (r.next.state >= 0) {
            step(r.next);
            // Fades run on the same scaled time as the states, so `speed` stretches them too; a
            // state's own rate does not.
            r.fade_elapsed += dt;
            if (r.fade_elapsed >= r.fade_duration) {
                // The destination keeps the time it reached during the fade, so it continues
                // without a jump. evaluate_transitions() below already sees it as the current
                // state.
                r.current = r.next;
                r.next = {};
                r.source_frozen = false;
                r.fade_elapsed = r.fade_duration = 0.0;
            }
        }
        // A fade started here has elapsed 0, so this frame still shows its source in full;
        // blending becomes visible with the next time step.
        evaluate_transitions(l);
    }

    // Poses: each layer over the result of the ones below, from the rest pose up.
    base_ = rest_;
    for (int l = 0; l < count; ++l) {
        LayerRun& r = layers_[static_cast<std::size_t>(l)];
        if (r.source_frozen) {
            // Starts from the layers below and puts back only the channels this layer animated
            // when it was frozen. The others keep following the lower layers instead of sticking
            // to old values.
            source_ = base_;
            source_mask_ = r.frozen_mask;
            for (std::size_t i = 0; i < source_.size() && i < r.frozen.size(); ++i) {
                const uint8_t m = r.frozen_mask[i];
                if (m & channel_bit(AnimationChannel::Position)) source_[i].position = r.frozen[i].position;
                if (m & channel_bit(AnimationChannel::Rotation)) source_[i].rotation = r.frozen[i].rotation;
                if (m & channel_bit(AnimationChannel::Scale)) source_[i].scale = r.frozen[i].scale;
            }
        } else {
            sample_state(l, r.current, base_, source_, source_mask_);
        }
        if (r.next.state >= 0) {
            sample_state(l, r.next, base_, dest_, dest_mask_);
            const double t = r.fade_duration > 0.0 ? std::clamp(r.fade_elapsed / r.fade_duration, 0.0, 1.0) : 1.0;
            // Both sides were built over the same base_, so a channel only one of them animates
            // fades between its value and the base, and a channel neither animates keeps the base.
            mix_poses(source_, dest_, static_cast<float>(t), r.output);
            r.output_mask = source_mask_;
            // The union is needed if this fade is interrupted in turn: Position (1) on one side
            // and Rotation (2) on the other give 3, and both must be frozen.
            for (std::size_t i = 0; i < r.output_mask.size(); ++i) r.output_mask[i] |= dest_mask_[i];
        } else {
            r.output = source_;
            r.output_mask = source_mask_;
        }
        // The output is stored before the weight applies, so changing a weight during a fade does
        // not disturb the pose a later interruption freezes.
        if (r.weight >= 1.0f) base_ = r.output;
        else if (r.weight > 0.0f) mix_poses(base_, r.output, r.weight, base_);
    }
    apply_pose(base_);
}

}  // namespace ish
