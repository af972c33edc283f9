/*
 * Turns a JSON description of an animation state machine into a validated controller with
 * parameters, clips and layers, in which cross-references by name become integer indices. Loading
 * runs from a path through the cache, the JSON parser and then the reader, which walks the
 * document once and throws an AnimationError carrying the source and the JSON pointer of the
 * faulty value. The order of that walk matters: parameters and clips come before layers, and a
 * layer's states before its transitions, since each later part looks up names stored by the
 * earlier one. The finished controller is shared as const, so holders of one cached instance
 * cannot alter it through that pointer.
 */
#include "engine/animation/AnimatorController.h"

#include "engine/animation/AnimationError.h"
#include "engine/files/JsonFile.h"
#include "engine/files/Printable.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <sstream>

namespace ish {

using Json = nlohmann::json;
using Ptr = nlohmann::json::json_pointer;

// Gives the spelling used in the JSON form, so an error about a type mismatch reads in the same
// words as the file being loaded.
const char* parameter_type_name(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    // Reached for a value outside the four enumerators, which a cast could produce; it keeps the
    // function from running off its end.
    return "?";
}

// Scans in order and returns -1 if nothing matches. The reader also calls this on a half-built
// layer to detect duplicates, so it has to work while states are still being appended.
int AnimatorLayer::find_state(std::string_view state_name) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == state_name) return static_cast<int>(i);
    }
    return -1;
}

// The map is keyed by std::string, so the view is copied into a temporary for the lookup. The
// result indexes parameters, or is -1 for an unknown name; check it before converting to size_t.
int AnimatorController::find_parameter(std::string_view name) const {
    const auto it = parameter_index_.find(std::string(name));
    return it == parameter_index_.end() ? -1 : it->second;
}

// Works like find_parameter, but its result indexes clips.
int AnimatorController::find_clip(std::string_view name) const {
    const auto it = clip_index_.find(std::string(name));
    return it == clip_index_.end() ? -1 : it->second;
}

// A linear scan with no index map beside it; the reader keeps layer names unique, so for a
// controller it built the first match is the sole match.
int AnimatorController::find_layer(std::string_view name) const {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Reads the JSON form described in the header into a controller, checking
// every value where it stands so a mistake is reported with its place.
class ControllerReader {
public:
    explicit ControllerReader(AnimatorController& c) : c_(c) {}

    // Checks the top level and hands each section to its own method with the pointer to that
    // section. Two layouts are accepted: a "layers" array, or the parts of one layer placed
    // directly at the root.
    void read(const Json& doc) {
        const Ptr root;
        if (!doc.is_object()) fail(root, "a controller is a JSON object");
        check_keys(doc, root, {"description", "parameters", "clips", "layers", "states", "transitions", "default"});
        // Both of these sections must be read before any layer, because states, blends and
        // conditions resolve clip and parameter names through the indices filled here. Each
        // contains() test is also needed for the access after it: operator[] on a const Json
        // requires the key to exist.
        if (doc.contains("parameters")) read_parameters(doc["parameters"], root / "parameters");
        if (doc.contains("clips")) read_clips(doc["clips"], root / "clips");
        const bool has_layers = doc.contains("layers");
        // "default" or "transitions" alone already counts as the flat layout, so a leftover root
        // key next to "layers" is reported instead of being silently ignored.
        const bool has_flat = doc.contains("states") || doc.contains("transitions") || doc.contains("default");
        if (has_layers && has_flat) fail(root, "use either \"layers\" or top-level \"states\", not both");
        if (has_layers) {
            const Json& layers = doc["layers"];
            const Ptr at = root / "layers";
            if (!layers.is_array() || layers.empty()) fail(at, "expected a non-empty array of layers");
            for (std::size_t i = 0; i < layers.size(); ++i) {
                read_layer(layers[i], at / i, static_cast<int>(i));
            }
        } else {
            // Tested here although read_layer requires "states" too, so that the message can
            // mention both layouts.
            if (!doc.contains("states")) fail(root, "a controller needs \"states\" (or \"layers\")");
            // The whole document acts as layer 0. The flat flag tells read_layer that the root
            // holds other keys as well, such as "clips".
            read_layer(doc, root, 0, true);
        }
    }

private:
    // Ends the read by throwing; the [[noreturn]] lets callers finish an if/else chain with fail
    // and use the value afterwards without a dummy assignment. A pointer to the root prints as an
    // empty string, hence the "/" in its place. For the z of the first position key of track "arm"
    // in clip "walk", the place reads /clips/walk/tracks/arm/position/0/1/2.
    [[noreturn]] void fail(const Ptr& at, const std::string& problem) const {
        const std::string where = at.empty() ? std::string("/") : printable(at.to_string(), 200);
        throw AnimationError(c_.source + ": " + where + ": " + problem);
    }

    static std::string describe(const Json& j) { return printable(j.dump(), 40); }

    // Rejects a key outside the allowed list, so a misspelt optional key such as "duration"
    // written "duraton" is an error and not a quietly applied default. Callers must first make
    // sure obj is an object. A new key in the format has to be added to the matching list.
    void check_keys(const Json& obj, const Ptr& at, std::initializer_list<const char*> allowed) const {
        for (const auto& item : obj.items()) {
            const std::string& key = item.key();
            const bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; });
            if (!known) fail(at / key, "unknown key " + quote(key));
        }
    }

    // The range is checked on the double before narrowing, so the cast cannot overflow float. The
    // methods for vectors, times, weights, speeds and thresholds go through here and inherit the
    // limit.
    float number(const Json& j, const Ptr& at) const {
        if (!j.is_number()) fail(at, "expected a number, got " + describe(j));
        const double v = j.get<double>();
        if (!std::isfinite(v)) fail(at, "expected a finite number");
        // Far beyond any pose, time or weight, and small enough that blending
        // and interpolating keys stays finite in float (1e39 is not a float).
        if (std::fabs(v) > 1e6) fail(at, "expected a number from -1000000 to 1000000, got " + describe(j));
        return static_cast<float>(v);
    }

    // Used for times, durations and offsets. NaN cannot slip past the comparison, since number has
    // already refused it.
    float non_negative(const Json& j, const Ptr& at) const {
        const float v = number(j, at);
        if (v < 0.0f) fail(at, "expected a number of at least 0, got " + describe(j));
        return v;
    }

    bool boolean(const Json& j, const Ptr& at) const {
        if (!j.is_boolean()) fail(at, "expected true or false, got " + describe(j));
        return j.get<bool>();
    }

    std::string text(const Json& j, const Ptr& at) const {
        if (!j.is_string()) fail(at, "expected a string, got " + describe(j));
        return j.get<std::string>();
    }

    // Needs exactly three elements, and passes each one its own pointer so that an error names the
    // component and not just the array.
    glm::vec3 vec3(const Json& j, const Ptr& at) const {
        if (!j.is_array() || j.size() != 3) fail(at, "expected [x, y, z], got " + describe(j));
        return {number(j[0], at / 0), number(j[1], at / 1), number(j[2], at / 2)};
    }

    glm::vec2 vec2(const Json& j, const Ptr& at) const {
        if (!j.is_array() || j.size() != 2) fail(at, "expected [x, y], got " + describe(j));
        return {number(j[0], at / 0), number(j[1], at / 1)};
    }

    // Returns a reference into obj, not a copy, so it is valid as long as the document is. The
    // error points at the enclosing object, as the absent key has no place of its own.
    const Json& member(const Json& obj, const Ptr& at, const char* key) const {
        if (!obj.contains(key)) fail(at, std::string("missing \"") + key + "\"");
        return obj[key];
    }

    // ---- Parameters ---------------------------------------------------------

    void read_parameters(const Json& j, const Ptr& at) {
        if (!j.is_object()) fail(at, "expected an object of parameter names");
        for (const auto& [name, def] : j.items()) {
            const Ptr p = at / name;
            if (name.empty()) fail(p, "a parameter needs a name");
            AnimatorParameter param;
            param.name = name;
            // Starts out assuming the short form, where the definition itself is the type string;
            // the long form redirects both pointers to members inside it. They point into the
            // document, which outlives this loop.
            const Json* type_json = &def;
            const Json* default_json = nullptr;
            if (def.is_object()) {
                check_keys(def, p, {"type", "default"});
                type_json = &member(def, p, "type");
                if (def.contains("default")) default_json = &def["default"];
            }
            // The error place must match the form used: the parameter itself in the short form,
            // its "type" member in the long one.
            const Ptr type_at = def.is_object() ? p / "type" : p;
            const std::string type = text(*type_json, type_at);
            if (type == "float") param.type = AnimatorParameterType::Float;
            else if (type == "int") param.type = AnimatorParameterType::Int;
            else if (type == "bool") param.type = AnimatorParameterType::Bool;
            else if (type == "trigger") param.type = AnimatorParameterType::Trigger;
            else fail(type_at, "unknown parameter type " + quote(type) + " (float, int, bool or trigger)");
            if (default_json != nullptr) {
                const Ptr d = p / "default";
                switch (param.type) {
                    case AnimatorParameterType::Float: param.default_float = number(*default_json, d); break;
                    case AnimatorParameterType::Int:
                        // A value such as 2.0 is refused as well as 2.5, because the library
                        // stores a number written with a decimal point as floating point.
                        if (!default_json->is_number_integer()) fail(d, "expected an integer, got " + describe(*default_json));
                        param.default_int = default_json->get<int>();
                        break;
                    case AnimatorParameterType::Bool: param.default_bool = boolean(*default_json, d); break;
                    case AnimatorParameterType::Trigger: fail(d, "a trigger has no default (it starts unset)");
                }
            }
            // The size before the push is the index the new element will have, so this line has to
            // stay ahead of push_back.
            c_.parameter_index_[name] = static_cast<int>(c_.parameters.size());
            c_.parameters.push_back(std::move(param));
        }
    }

    // ---- Clips --------------------------------------------------------------

    void read_clips(const Json& j, const Ptr& at) {
        if (!j.is_object()) fail(at, "expected an object of clip names");
        for (const auto& [name, def] : j.items()) {
            AnimationClip clip = read_clip(def, at / name);
            clip.name = name;
            c_.clip_index_[name] = static_cast<int>(c_.clips.size());
            c_.clips.push_back(std::move(clip));
        }
        // Has to wait until the last clip is stored, since bindings are shared between clips and
        // sized by all of them together.
        build_bindings();
    }

    // Reads the settings first, then one track per child path, and settles the length last because
    // that depends on the latest key found in any track.
    AnimationClip read_clip(const Json& j, const Ptr& at) {
        if (!j.is_object()) fail(at, "a clip is an object");
        check_keys(j, at, {"description", "length", "loop", "interpolation", "relative_position", "tracks"});
        AnimationClip clip;
        if (j.contains("loop")) clip.loop = boolean(j["loop"], at / "loop");
        if (j.contains("relative_position")) clip.relative_position = boolean(j["relative_position"], at / "relative_position");
        if (j.contains("interpolation")) {
            const std::string mode = text(j["interpolation"], at / "interpolation");
            if (mode == "linear") clip.interpolation = KeyInterpolation::Linear;
            else if (mode == "smooth") clip.interpolation = KeyInterpolation::Smooth;
            else if (mode == "step") clip.interpolation = KeyInterpolation::Step;
            else fail(at / "interpolation", "unknown interpolation " + quote(mode) + " (linear, smooth or step)");
        }
        const Json& tracks = member(j, at, "tracks");
        const Ptr tracks_at = at / "tracks";
        if (!tracks.is_object() || tracks.empty()) fail(tracks_at, "expected an object of child paths with keys");
        float last_key = 0.0f;
        for (const auto& [path, channels] : tracks.items()) {
            const Ptr track_at = tracks_at / path;
            if (!channels.is_object() || channels.empty()) fail(track_at, "expected \"position\", \"rotation\" or \"scale\" keys");
            check_keys(channels, track_at, {"position", "rotation", "scale"});
            AnimationClip::Track track;
            track.path = path;
            static constexpr std::pair<const char*, AnimationChannel> kChannels[] = {
                {"position", AnimationChannel::Position},
                {"rotation", AnimationChannel::Rotation},
                {"scale", AnimationChannel::Scale}};
            for (const auto& [key, channel] : kChannels) {
                if (!channels.contains(key)) continue;
                // The channel's enum value picks its slot in track.keys. A channel missing from
                // the JSON keeps an empty slot, which build_bindings reads as not animated.
                auto& keys = track.keys[static_cast<int>(channel)];
                keys = read_keys(channels[key], track_at / key);
                // Key times strictly increase within a channel, so the last key is that channel's
                // latest. The maximum over the channels and tracks is what the length must cover.
                last_key = std::max(last_key, keys.back().time);
            }
            clip.tracks.push_back(std::move(track));
        }
        if (j.contains("length")) {
            clip.length = number(j["length"], at / "length");
            if (clip.length <= 0.0f) fail(at / "length", "a clip's length must be more than 0 seconds");
            // The small margin absorbs float rounding: with a length of 1, a last key at 1.000005
            // is accepted while one at 1.001 is refused.
            if (last_key > clip.length + 1e-5f) {
                fail(at / "length", "keys run to " + fmt_seconds(last_key) + " s, past the clip's length");
            }
        } else {
            // A single-key clip holds a pose; give it one second so exit
            // times and blends have a length to work with.
            clip.length = last_key > 0.0f ? last_key : 1.0f;
        }
        return clip;
    }

    static std::string fmt_seconds(float s) {
        std::ostringstream out;
        out << s;
        return out.str();
    }

    // Takes each key as [time, [x, y, z]] or as an object with "time" and "value"; the two forms
    // may be mixed in one array. The result is non-empty and strictly increasing in time, which
    // read_clip relies on when it takes the last key.
    std::vector<AnimationKey> read_keys(const Json& j, const Ptr& at) const {
        if (!j.is_array() || j.empty()) fail(at, "expected a non-empty array of keys");
        std::vector<AnimationKey> keys;
        keys.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            const Json& k = j[i];
            const Ptr key_at = at / i;
            AnimationKey key;
            if (k.is_array()) {
                if (k.size() != 2) fail(key_at, "a key is [time, [x, y, z]]");
                key.time = non_negative(k[0], key_at / 0);
                key.value = vec3(k[1], key_at / 1);
            } else if (k.is_object()) {
                check_keys(k, key_at, {"time", "value"});
                key.time = non_negative(member(k, key_at, "time"), key_at / "time");
                key.value = vec3(member(k, key_at, "value"), key_at / "value");
            } else {
                fail(key_at, "a key is [time, [x, y, z]] or {\"time\": t, \"value\": [x, y, z]}");
            }
            // Equal times are refused too, so no two neighbouring keys have a zero time span
            // between them. Keys at 0, 0.5, 0.5 fail on the third, at index 2.
            if (!keys.empty() && key.time <= keys.back().time) {
                fail(key_at, "key times must increase (" + fmt_seconds(key.time) + " after " +
                                 fmt_seconds(keys.back().time) + ")");
            }
            keys.push_back(key);
        }
        return keys;
    }

    // Gives each distinct child path one index shared by all clips, then builds for each clip the
    // reverse table from that index to its own track. With clip A animating "arm" and "leg" and
    // clip B only "leg", the bindings are arm = 0 and leg = 1, and B's table is {-1, 0}.
    void build_bindings() {
        std::unordered_map<std::string, int> by_path;
        for (AnimationClip& clip : c_.clips) {
            for (AnimationClip::Track& track : clip.tracks) {
                // try_emplace leaves an existing entry alone, so a path met before keeps its first
                // index. The proposed index is the current size, and the push on the next line
                // must follow whenever the path was added, to keep map and vector in step.
                auto [it, added] = by_path.try_emplace(track.path, static_cast<int>(c_.bindings.size()));
                if (added) c_.bindings.push_back({track.path, 0});
                track.binding = it->second;
                AnimatorBinding& b = c_.bindings[static_cast<std::size_t>(track.binding)];
                for (int ch = 0; ch < kAnimationChannelCount; ++ch) {
                    // Collects the union over clips: if one clip moves a child and another rotates
                    // it, the binding ends up with both bits.
                    if (!track.keys[ch].empty()) b.channels |= channel_bit(static_cast<AnimationChannel>(ch));
                }
            }
        }
        // Needs a second pass, as the table of the first clip must also cover bindings that later
        // clips introduced. An entry of -1 means the clip has no track for that path.
        for (AnimationClip& clip : c_.clips) {
            clip.track_of_binding.assign(c_.bindings.size(), -1);
            for (std::size_t t = 0; t < clip.tracks.size(); ++t) {
                clip.track_of_binding[static_cast<std::size_t>(clip.tracks[t].binding)] = static_cast<int>(t);
            }
        }
    }

    // ---- Layers, states, transitions ---------------------------------------

    int clip_ref(const Json& j, const Ptr& at) const {
        const std::string name = text(j, at);
        const int index = c_.find_clip(name);
        if (index < 0) fail(at, "no clip " + quote(name));
        return index;
    }

    // Resolves a parameter name and checks that its type suits the place it is used in. The text
    // in what ends the error message and explains which type is wanted there.
    int parameter_ref(const Json& j, const Ptr& at, std::initializer_list<AnimatorParameterType> allowed,
                      const char* what) const {
        const std::string name = text(j, at);
        const int index = c_.find_parameter(name);
        if (index < 0) fail(at, "no parameter " + quote(name));
        const AnimatorParameterType type = c_.parameters[static_cast<std::size_t>(index)].type;
        if (std::find(allowed.begin(), allowed.end(), type) == allowed.end()) {
            fail(at, "parameter " + quote(name) + " is a " + parameter_type_name(type) + "; " + what);
        }
        return index;
    }

    // Builds the layer in a local and appends it at the end, so the duplicate-name check sees only
    // earlier layers. The index serves to make up a name when none is given.
    void read_layer(const Json& j, const Ptr& at, int index, bool flat = false) {
        if (!j.is_object()) fail(at, "a layer is an object");
        // In the flat layout j is the root, whose keys read has already checked against a longer
        // list; checking here would reject "parameters" and "clips".
        if (!flat) check_keys(j, at, {"name", "weight", "default", "states", "transitions"});
        AnimatorLayer layer;
        // Generated names take part in the uniqueness check: if the first layer is explicitly
        // called "layer 1", an unnamed second layer clashes with it.
        layer.name = index == 0 ? "base" : "layer " + std::to_string(index);
        if (!flat && j.contains("name")) layer.name = text(j["name"], at / "name");
        for (const AnimatorLayer& other : c_.layers) {
            if (other.name == layer.name) fail(at / "name", "two layers are named " + quote(layer.name));
        }
        if (!flat && j.contains("weight")) {
            layer.weight = number(j["weight"], at / "weight");
            if (layer.weight < 0.0f || layer.weight > 1.0f) fail(at / "weight", "a layer weight lies in 0..1");
        }
        const Json& states = member(j, at, "states");
        const Ptr states_at = at / "states";
        if (!states.is_array() || states.empty()) fail(states_at, "expected a non-empty array of states");
        for (std::size_t i = 0; i < states.size(); ++i) {
            AnimatorState state = read_state(states[i], states_at / i);
            // Compares against the states read so far, which is why the new state is appended
            // after the test. Transitions name states by text, so names must be unique within a
            // layer; another layer may reuse them.
            if (layer.find_state(state.name) >= 0) fail(states_at / i / "name", "two states are named " + quote(state.name));
            layer.states.push_back(std::move(state));
        }
        if (j.contains("default")) {
            const std::string name = text(j["default"], at / "default");
            layer.default_state = layer.find_state(name);
            if (layer.default_state < 0) fail(at / "default", "no state " + quote(name) + " in this layer");
        }
        if (j.contains("transitions")) {
            const Json& transitions = j["transitions"];
            const Ptr tr_at = at / "transitions";
            if (!transitions.is_array()) fail(tr_at, "expected an array of transitions");
            for (std::size_t i = 0; i < transitions.size(); ++i) {
                AnimatorTransition t = read_transition(transitions[i], tr_at / i, layer);
                // Transitions are kept in one vector and referred to by index, which stays valid
                // as the vector grows. The index lists preserve the order of the file, and a
                // negative source state files the transition under the any-state list.
                const int t_index = static_cast<int>(layer.transitions.size());
                if (t.from < 0) layer.any_state_transitions.push_back(t_index);
                else layer.states[static_cast<std::size_t>(t.from)].transitions.push_back(t_index);
                // The move comes last because t.from is still read above.
                layer.transitions.push_back(std::move(t));
            }
        }
        c_.layers.push_back(std::move(layer));
    }

    // A state may have a clip, a blend or neither, but not both. Speed goes through the plain
    // number check, so zero and negative values are accepted.
    AnimatorState read_state(const Json& j, const Ptr& at) const {
        if (!j.is_object()) fail(at, "a state is an object");
        check_keys(j, at, {"name", "clip", "blend", "speed", "speed_parameter"});
        AnimatorState state;
        state.name = text(member(j, at, "name"), at / "name");
        if (state.name.empty()) fail(at / "name", "a state needs a name");
        // read_transition compares "from" with this word before looking up states, so a state of
        // this name could not be picked as a source.
        if (state.name == "any") fail(at / "name", "\"any\" stands for every state in transitions; pick another name");
        if (j.contains("clip") && j.contains("blend")) fail(at, "a state has a \"clip\" or a \"blend\", not both");
        if (j.contains("clip")) state.clip = clip_ref(j["clip"], at / "clip");
        if (j.contains("blend")) state.blend = read_blend(j["blend"], at / "blend");
        if (j.contains("speed")) state.speed = number(j["speed"], at / "speed");
        if (j.contains("speed_parameter")) {
            state.speed_parameter = parameter_ref(j["speed_parameter"], at / "speed_parameter",
                                                  {AnimatorParameterType::Float}, "a speed parameter is a float");
        }
        return state;
    }

    // A "1d" tree takes one float parameter and places motions by threshold; a "2d" tree takes two
    // and places them by position. Motions stay in file order, so thresholds are not necessarily
    // sorted. The kind must be settled before the loop, as it decides which keys a motion may
    // have.
    BlendTree read_blend(const Json& j, const Ptr& at) const {
        if (!j.is_object()) fail(at, "a blend is an object");
        check_keys(j, at, {"type", "parameter", "parameters", "motions"});
        BlendTree tree;
        const std::string type = text(member(j, at, "type"), at / "type");
        const char* float_only = "a blend parameter is a float";
        if (type == "1d") {
            tree.kind = BlendTree::Kind::OneD;
            tree.parameter_x = parameter_ref(member(j, at, "parameter"), at / "parameter",
                                             {AnimatorParameterType::Float}, float_only);
        } else if (type == "2d") {
            tree.kind = BlendTree::Kind::TwoD;
            const Json& params = member(j, at, "parameters");
            const Ptr p_at = at / "parameters";
            if (!params.is_array() || params.size() != 2) fail(p_at, "expected two parameter names [x, y]");
            tree.parameter_x = parameter_ref(params[0], p_at / 0, {AnimatorParameterType::Float}, float_only);
            tree.parameter_y = parameter_ref(params[1], p_at / 1, {AnimatorParameterType::Float}, float_only);
        } else {
            fail(at / "type", "unknown blend type " + quote(type) + " (1d or 2d)");
        }
        const Json& motions = member(j, at, "motions");
        const Ptr m_at = at / "motions";
        if (!motions.is_array() || motions.empty()) fail(m_at, "expected a non-empty array of motions");
        for (std::size_t i = 0; i < motions.size(); ++i) {
            const Json& m = motions[i];
            const Ptr mi = m_at / i;
            if (!m.is_object()) fail(mi, "a motion is an object");
            BlendTree::Motion motion;
            motion.clip = clip_ref(member(m, mi, "clip"), mi / "clip");
            if (tree.kind == BlendTree::Kind::OneD) {
                check_keys(m, mi, {"clip", "threshold"});
                motion.threshold = number(member(m, mi, "threshold"), mi / "threshold");
                for (const auto& other : tree.motions) {
                    // Compared after narrowing to float, so 0.1 and 0.10000000001 count as the
                    // same threshold.
                    if (other.threshold == motion.threshold) fail(mi / "threshold", "two motions share this threshold");
                }
            } else {
                check_keys(m, mi, {"clip", "position"});
                motion.position = vec2(member(m, mi, "position"), mi / "position");
                for (const auto& other : tree.motions) {
                    if (other.position == motion.position) fail(mi / "position", "two motions share this position");
                }
            }
            tree.motions.push_back(motion);
        }
        return tree;
    }

    // The layer must already hold all its states, because both ends are looked up in it; a
    // transition therefore cannot lead into another layer.
    AnimatorTransition read_transition(const Json& j, const Ptr& at, const AnimatorLayer& layer) const {
        if (!j.is_object()) fail(at, "a transition is an object");
        check_keys(j, at, {"from", "to", "conditions", "exit_time", "duration", "offset", "to_self"});
        AnimatorTransition t;
        const std::string from = text(member(j, at, "from"), at / "from");
        // For "any" the field keeps its initial value, and a negative from is what read_layer and
        // the to_self check take to mean any state.
        if (from != "any") {
            t.from = layer.find_state(from);
            if (t.from < 0) fail(at / "from", "no state " + quote(from) + " in this layer");
        }
        const std::string to = text(member(j, at, "to"), at / "to");
        t.to = layer.find_state(to);
        if (t.to < 0) fail(at / "to", "no state " + quote(to) + " in this layer");
        if (j.contains("exit_time")) t.exit_time = non_negative(j["exit_time"], at / "exit_time");
        if (j.contains("duration")) t.duration = non_negative(j["duration"], at / "duration");
        if (j.contains("offset")) t.offset = non_negative(j["offset"], at / "offset");
        if (j.contains("to_self")) {
            t.to_self = boolean(j["to_self"], at / "to_self");
            // An explicit false is accepted on any transition; it is true that requires "any" as
            // the source.
            if (t.to_self && t.from >= 0) fail(at / "to_self", "only a transition from \"any\" state can restart itself");
        }
        if (j.contains("conditions")) {
            const Json& conditions = j["conditions"];
            const Ptr c_at = at / "conditions";
            if (!conditions.is_array()) fail(c_at, "expected an array of conditions");
            for (std::size_t i = 0; i < conditions.size(); ++i) {
                t.conditions.push_back(read_condition(conditions[i], c_at / i));
            }
        }
        // An empty "conditions" array counts the same as a missing one.
        if (t.conditions.empty() && !t.exit_time) {
            fail(at, "a transition needs conditions or an exit_time (else it would be taken at once, every frame)");
        }
        return t;
    }

    // Looks the parameter up directly instead of through parameter_ref, since which types are
    // allowed depends on the mode, read afterwards.
    AnimatorCondition read_condition(const Json& j, const Ptr& at) const {
        if (!j.is_object()) fail(at, "a condition is an object {\"parameter\", \"mode\", \"value\"}");
        check_keys(j, at, {"parameter", "mode", "value"});
        AnimatorCondition c;
        const std::string name = text(member(j, at, "parameter"), at / "parameter");
        c.parameter = c_.find_parameter(name);
        if (c.parameter < 0) fail(at / "parameter", "no parameter " + quote(name));
        const AnimatorParameterType type = c_.parameters[static_cast<std::size_t>(c.parameter)].type;
        const std::string mode = text(member(j, at, "mode"), at / "mode");
        bool numeric = false;
        // Set by the branch that recognises the mode, then tested once below. Greater and less
        // take a float or an int, equals and not_equal an int alone: "equals" on a float parameter
        // is refused.
        bool fits = false;
        if (mode == "greater" || mode == "less") {
            c.mode = mode == "greater" ? ConditionMode::Greater : ConditionMode::Less;
            numeric = true;
            fits = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        } else if (mode == "equals" || mode == "not_equal") {
            c.mode = mode == "equals" ? ConditionMode::Equals : ConditionMode::NotEqual;
            numeric = true;
            fits = type == AnimatorParameterType::Int;
        } else if (mode == "true" || mode == "false") {
            c.mode = mode == "true" ? ConditionMode::True : ConditionMode::False;
            fits = type == AnimatorParameterType::Bool;
        } else if (mode == "trigger") {
            c.mode = ConditionMode::Trigger;
            fits = type == AnimatorParameterType::Trigger;
        } else {
            fail(at / "mode", "unknown mode " + quote(mode) + " (greater, less, equals, not_equal, true, false, trigger)");
        }
        if (!fits) {
            fail(at / "mode", "mode " + quote(mode) + " does not fit parameter " + quote(name) + ", a " +
                                  parameter_type_name(type));
        }
        // Modes that compare require a value, and the others refuse one, so a stray "value" beside
        // "trigger" is reported and not ignored.
        if (numeric) {
            c.value = number(member(j, at, "value"), at / "value");
        } else if (j.contains("value")) {
            fail(at / "value", "mode " + quote(mode) + " takes no value");
        }
        return c;
    }

    // Filled in place, so a failed read leaves it partly built. It is a reference, and the
    // controller must outlive the reader.
    AnimatorController& c_;
};

std::shared_ptr<const AnimatorController> AnimatorController::from_json(const Json& doc, const std::string& source) {
    auto controller = std::make_shared<AnimatorController>();
    // Has to be set before reading, because fail puts it at the front of each message.
    controller->source = source;
    // If this throws, the shared pointer releases the unfinished controller and the caller gets
    // nothing.
    ControllerReader(*controller).read(doc);
    return controller;
}

// Reads the file afresh on each call and does not touch the cache. Failures from the JSON layer
// are rethrown as AnimationError, so callers can catch one type for unreadable files and for
// invalid contents.
std::shared_ptr<const AnimatorController> AnimatorController::load_file(const std::filesystem::path& file) {
    // A controller is a few kilobytes of clips and states.
    const JsonLimits limits{std::size_t{4} << 20, 64, false};
    Json doc;
    try {
        doc = JsonFile::read(file, limits);
    } catch (const JsonFileError& e) {
        throw AnimationError(e.missing() ? printable_path(file.string()) + ": cannot be read (missing file?)" : e.what());
    }
    return from_json(doc, file.string());
}

namespace {
// A function-local static is created on first use, which avoids depending on the initialisation
// order of globals in other translation units.
std::unordered_map<std::string, std::shared_ptr<const AnimatorController>>& controller_cache() {
    static std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> cache;
    return cache;
}
}  // namespace

// Returns the same instance for repeated requests, so later edits to the file go unnoticed until
// clear_cache is called. If loading throws, nothing is stored and the next call tries again.
std::shared_ptr<const AnimatorController> AnimatorController::load_cached(const std::filesystem::path& file) {
    // Normalising works on the text of the path: "a/./b.json" and "a/b.json" share an entry, while
    // a relative and an absolute path to the same file get one each.
    const std::string key = file.lexically_normal().string();
    auto& cache = controller_cache();
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    auto controller = load_file(file);
    cache.emplace(key, controller);
    return controller;
}

// Drops the cache's own references; controllers still held elsewhere stay alive through their
// shared pointers, and a later load_cached creates a separate instance beside them.
void AnimatorController::clear_cache() { controller_cache().clear(); }

}  // namespace ish
