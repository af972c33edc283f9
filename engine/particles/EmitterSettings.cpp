/*
 * Reads an emitter's JSON into EmitterSettings, checking each value before it is stored, and can
 * scale finished settings. apply_emitter_json walks the keys of the object and hands each value to
 * a small reader for its kind, such as range, curve or word. The readers carry a path like
 * "bursts/1/0" along, and every failure leaves through bad as an EmitterSettingsError with that
 * path. Burst times are compared with the duration last, once both are settled. Settings are
 * written in place, so a throw midway leaves those already read changed.
 */
#include "engine/particles/EmitterSettings.h"

#include "engine/core/Fields.h"
#include "engine/files/Printable.h"
#include "engine/particles/EmitterSettingsJson.h"

#include <cmath>
#include <initializer_list>
#include <sstream>

namespace ish {

// Speed and gravity grow together while times stay as they are, so distances covered grow by the
// same factor as the sizes. size_over_life is left alone because it multiplies the start size;
// scaling both would apply the factor twice.
void EmitterSettings::scale(float factor) {
    start_speed.min *= factor;
    start_speed.max *= factor;
    start_size.min *= factor;
    start_size.max *= factor;
    shape_radius *= factor;
    gravity_modifier *= factor;
}

namespace {

using Json = nlohmann::json;

// Being noreturn, it lets word end on a call to it without a return value.
[[noreturn]] void bad(const std::string& where, const std::string& problem) {
    throw EmitterSettingsError(where, problem);
}

std::string shown(const Json& j) { return printable(j.dump(), 40); }

// Stream formatting keeps messages short: 0.5 prints as "0.5", where std::to_string would give
// "0.500000".
std::string num(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Emitters compute in floats, multiplying sizes by curves and speeds by
// times: a million (seconds, units, particles) is far beyond any effect and
// keeps every product finite.
constexpr double kMaxMagnitude = 1e6;

float number(const Json& j, const std::string& where) {
    if (!j.is_number()) bad(where, "expected a number, got " + shown(j));
    const double v = j.get<double>();
    // Checked as a double, before narrowing: 1e300 is refused here instead of overflowing the
    // float. The limits themselves are accepted.
    if (!std::isfinite(v) || std::fabs(v) > kMaxMagnitude) {
        bad(where, "expected a number from -1000000 to 1000000, got " + shown(j));
    }
    return static_cast<float>(v);
}

// The bound is inclusive, so callers that need more than zero test again afterwards.
float at_least(const Json& j, const std::string& where, float low) {
    const float v = number(j, where);
    if (v < low) bad(where, "expected at least " + num(low) + ", got " + shown(j));
    return v;
}

// A single number becomes a range with equal ends: 2 gives {2, 2}. A pair must be in order, so [3,
// 8] passes and [8, 3] throws; later code can rely on min <= max.
FloatRange range(const Json& j, const std::string& where, float low) {
    if (j.is_number()) {
        const float v = at_least(j, where, low);
        return {v, v};
    }
    if (!j.is_array() || j.size() != 2) bad(where, "expected a number or [min, max], got " + shown(j));
    const FloatRange r{at_least(j[0], where + "/0", low), at_least(j[1], where + "/1", low)};
    if (r.max < r.min) bad(where, "the maximum is below the minimum");
    return r;
}

glm::vec4 colour(const Json& j, const std::string& where) {
    // Alpha starts at 1, so a three-number colour is opaque: [1, 0.5, 0] gives (1, 0.5, 0, 1).
    glm::vec4 c{1.0f};
    if (j.is_string()) {
        if (!detail::parse_hex_colour(j.get<std::string>(), c)) bad(where, "expected \"#rrggbb\" or \"#rrggbbaa\", got " + shown(j));
        return c;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) bad(where, "expected a colour, got " + shown(j));
    for (std::size_t i = 0; i < j.size(); ++i) {
        const float v = number(j[i], where + "/" + std::to_string(i));
        if (v < 0.0f || v > 1.0f) bad(where + "/" + std::to_string(i), "colour components lie in 0..1");
        c[static_cast<glm::length_t>(i)] = v;
    }
    return c;
}

// Keys of a curve or gradient: [[t, value], ...], t increasing within 0..1.
template <typename Read>
void keyed(const Json& j, const std::string& where, Read read) {
    if (!j.is_array() || j.empty()) bad(where, "expected [[t, value], ...] keys");
    // Below any valid time, so a first key at 0 passes the increase test.
    float last = -1.0f;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string at = where + "/" + std::to_string(i);
        if (!j[i].is_array() || j[i].size() != 2) bad(at, "a key is [t, value]");
        const float t = number(j[i][0], at + "/0");
        if (t < 0.0f || t > 1.0f) bad(at + "/0", "key times are normalized ages in 0..1");
        if (t <= last) bad(at + "/0", "key times must increase");
        last = t;
        read(t, j[i][1], at + "/1");
    }
}

// A plain number becomes a curve with one key, which holds everywhere. Values may not be negative,
// because they multiply a size.
FloatCurve curve(const Json& j, const std::string& where) {
    if (j.is_number()) return FloatCurve(at_least(j, where, 0.0f));
    std::vector<FloatCurve::Key> keys;
    keyed(j, where, [&](float t, const Json& v, const std::string& at) { keys.push_back({t, at_least(v, at, 0.0f)}); });
    return FloatCurve(std::move(keys));
}

ColourGradient gradient(const Json& j, const std::string& where) {
    // One colour is a string or a flat array of numbers; keys are arrays of pairs.
    if (j.is_string() || (j.is_array() && !j.empty() && j[0].is_number())) return ColourGradient(colour(j, where));
    std::vector<ColourGradient::Key> keys;
    keyed(j, where, [&](float t, const Json& v, const std::string& at) { keys.push_back({t, colour(v, at)}); });
    return ColourGradient(std::move(keys));
}

bool boolean(const Json& j, const std::string& where) {
    if (!j.is_boolean()) bad(where, "expected true or false, got " + shown(j));
    return j.get<bool>();
}

int integer(const Json& j, const std::string& where, int low, int high) {
    // Tests the JSON type, not the value, so 30.0 is refused where 30 passes.
    if (!j.is_number_integer()) bad(where, "expected an integer, got " + shown(j));
    // Read wide so that the range test sees the real value: 4294967297 squeezed into a 32-bit int
    // could pass as 1.
    const auto v = j.get<long long>();
    if (v < low || v > high) bad(where, "expected " + std::to_string(low) + ".." + std::to_string(high) + ", got " + shown(j));
    return static_cast<int>(v);
}

// Matching is exact and case-sensitive, so "World" is refused when the choice is "world". A value
// that is not a string ends in the same error.
std::string word(const Json& j, const std::string& where, std::initializer_list<const char*> choices) {
    std::string list;
    for (const char* c : choices) list += std::string(list.empty() ? "" : ", ") + "\"" + c + "\"";
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        for (const char* c : choices) {
            if (s == c) return s;
        }
    }
    bad(where, "expected one of " + list + ", got " + shown(j));
}

constexpr int kMaxCount = 100000;

}  // namespace

void apply_emitter_json(const Json& j, EmitterSettings& s) {
    if (!j.is_object()) bad("", "an emitter is an object of settings, got " + shown(j));
    // Duration first: burst times are checked against it.
    if (j.contains("duration")) {
        s.duration = number(j["duration"], "duration");
        // Tested after narrowing, so a tiny positive number that rounds to 0 as a float is refused
        // too.
        if (s.duration <= 0.0f) bad("duration", "a duration is more than 0 seconds");
    }
    // Both keys write s.bursts, so one would silently replace the other.
    if (j.contains("burst") && j.contains("bursts")) bad("burst", "give \"burst\" or \"bursts\", not both");
    for (const auto& item : j.items()) {
        // The key is the file's text: the place names it printable.
        const std::string key = printable(item.key(), 60);
        const Json& v = item.value();
        if (key == "name") {
            if (!v.is_string()) bad(key, "expected a string, got " + shown(v));
            s.name = v.get<std::string>();
        } else if (key == "duration") {
            // read above
        } else if (key == "looping") {
            s.looping = boolean(v, key);
        } else if (key == "start_delay") {
            s.start_delay = at_least(v, key, 0.0f);
        } else if (key == "rate") {
            s.rate = at_least(v, key, 0.0f);
            if (s.rate > kMaxCount) bad(key, "at most " + std::to_string(kMaxCount) + " particles per second");
        } else if (key == "burst") {
            // Replaces the whole list, including bursts the settings already held.
            s.bursts = {{0.0f, integer(v, key, 0, kMaxCount)}};
        } else if (key == "bursts") {
            if (!v.is_array()) bad(key, "expected [[time, count], ...], got " + shown(v));
            // The list replaces earlier bursts instead of adding to them, so [] removes them all.
            s.bursts.clear();
            for (std::size_t i = 0; i < v.size(); ++i) {
                const std::string at = key + "/" + std::to_string(i);
                if (!v[i].is_array() || v[i].size() != 2) bad(at, "a burst is [time, count]");
                Burst b{at_least(v[i][0], at + "/0", 0.0f), integer(v[i][1], at + "/1", 0, kMaxCount)};
                s.bursts.push_back(b);
            }
        } else if (key == "lifetime") {
            s.lifetime = range(v, key, 0.0f);
            // Testing min is enough, since range has made sure max is not below it.
            if (s.lifetime.min <= 0.0f) bad(key, "a lifetime is more than 0 seconds");
        } else if (key == "start_speed") {
            // This low bound equals the one in number, so negative speeds are allowed.
            s.start_speed = range(v, key, -1e6f);
        } else if (key == "spread") {
            s.spread = at_least(v, key, 0.0f);
            if (s.spread > 180.0f) bad(key, "a spread lies in 0..180 degrees");
        } else if (key == "direction") {
            if (!v.is_array() || v.size() != 3) bad(key, "expected [x, y, z], got " + shown(v));
            const glm::vec3 d{number(v[0], key + "/0"), number(v[1], key + "/1"), number(v[2], key + "/2")};
            // Must come before normalize, which would divide by a length of about zero. Any other
            // length is fine: [0, 0, 2] becomes (0, 0, 1).
            if (glm::length(d) < 1e-6f) bad(key, "a direction cannot be zero");
            s.direction = glm::normalize(d);
        } else if (key == "shape_radius") {
            s.shape_radius = at_least(v, key, 0.0f);
        } else if (key == "start_size") {
            s.start_size = range(v, key, 0.0f);
        } else if (key == "size_over_life") {
            s.size_over_life = curve(v, key);
        } else if (key == "start_colour") {
            s.start_colour = colour(v, key);
        } else if (key == "colour_over_life") {
            s.colour_over_life = gradient(v, key);
        } else if (key == "gravity_modifier") {
            s.gravity_modifier = number(v, key);
        } else if (key == "drag") {
            s.drag = at_least(v, key, 0.0f);
        } else if (key == "simulation_space") {
            // word returns one of the two choices or throws, so the other branch can only mean
            // "local".
            s.space = word(v, key, {"world", "local"}) == "world" ? SimulationSpace::World : SimulationSpace::Local;
        } else if (key == "max_particles") {
            s.max_particles = integer(v, key, 1, kMaxCount);
        } else if (key == "blend") {
            s.blend = word(v, key, {"alpha", "additive"}) == "alpha" ? ParticleBlend::Alpha : ParticleBlend::Additive;
        } else {
            bad(key, "unknown emitter setting " + quote(item.key()));
        }
    }
    // Covers bursts that were in the settings before this call: a "duration" of 0.5 alone fails if
    // a burst at 0.5 is already there. The end is exclusive, so time equal to duration is refused.
    for (std::size_t i = 0; i < s.bursts.size(); ++i) {
        if (s.bursts[i].time >= s.duration) {
            // Blames the burst when this JSON lists bursts, otherwise the duration.
            bad(j.contains("bursts") ? "bursts/" + std::to_string(i) + "/0" : "duration",
                "a burst at " + num(s.bursts[i].time) + " s never fires within a duration of " + num(s.duration) + " s");
        }
    }
}

}  // namespace ish
