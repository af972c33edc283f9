/*
 * Turns JSON into a PhysicsSettings value and stops at the first problem with an exception that
 * names the file and the place in the document. The file and text entry points obtain a JSON
 * document and hand it to parse_physics_settings, which starts from the struct's defaults and
 * overwrites just the keys that are present. Reader does the checking: its checks take a value
 * along with its path, so a failure deep inside an array can still say where it is.
 */
#include "engine/physics/PhysicsSettings.h"

#include "engine/files/JsonFile.h"
#include "engine/files/Printable.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string_view>

namespace ish {
namespace {

// A settings file of a few lines; the cap only stops absurd ones.
const JsonLimits kPhysicsLimits{std::size_t{1} << 20, 64, false};

class Reader {
public:
    explicit Reader(const std::string& file) : file_(file) {}

    [[noreturn]] void fail(const std::string& where, const std::string& problem) const {
        throw PhysicsSettingsError(file_ + ": " + (where.empty() ? "/" : where) + ": " + problem);
    }

    void only_keys(const nlohmann::json& j, const std::string& where, std::initializer_list<std::string_view> keys) const {
        if (!j.is_object()) fail(where, "expected an object");
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            for (std::string_view k : keys) known = known || key == k;
            // A misspelt key is an error here, since it would otherwise leave its default in force
            // unnoticed.
            if (!known) fail(where + "/" + printable(key, 60), "unknown key " + quote(key));
        }
    }

    // A number a float holds (the physics library computes in floats).
    float finite(const nlohmann::json& j, const std::string& where) const {
        if (!j.is_number()) fail(where, "expected a number");
        // The value is read as a double so that the range can be tested before narrowing: 1e39
        // fits a double but not a float, whose largest value is about 3.4e38.
        const double v = j.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
            fail(where, "the number " + j.dump() + " is beyond the range of a float");
        }
        return static_cast<float>(v);
    }

    float number(const nlohmann::json& j, const std::string& where, float min) const {
        const float v = finite(j, where);
        if (!(v >= min)) fail(where, "must be at least " + trim(min));
        return v;
    }

    glm::vec3 vec3(const nlohmann::json& j, const std::string& where) const {
        if (!j.is_array() || j.size() != 3) fail(where, "expected an array of 3 numbers");
        glm::vec3 v;
        for (std::size_t i = 0; i < 3; ++i) {
            v[static_cast<glm::length_t>(i)] = finite(j[i], where + "/" + std::to_string(i));
        }
        return v;
    }

    int layer(const nlohmann::json& j, const std::string& where) const {
        // A number written as 3.0 is refused too, because JSON stores it as a float rather than an
        // integer.
        if (!j.is_number_integer()) fail(where, "expected a layer number");
        const auto v = j.get<int64_t>();
        if (v < 0 || v >= kLayerCount) fail(where, "layer " + std::to_string(v) + " is not in 0..31");
        return static_cast<int>(v);
    }

    void pairs(const nlohmann::json& j, const std::string& where, LayerMatrix& m, bool on) const {
        if (!j.is_array()) fail(where, "expected an array of layer pairs");
        for (std::size_t i = 0; i < j.size(); ++i) {
            const std::string at = where + "/" + std::to_string(i);
            if (!j[i].is_array() || j[i].size() != 2) fail(at, "expected a pair of layers [a, b]");
            // Pairs are applied in list order and set_collides covers both directions, so [2, 5]
            // and [5, 2] mean the same.
            m.set_collides(layer(j[i][0], at + "/0"), layer(j[i][1], at + "/1"), on);
        }
    }

private:
    static std::string trim(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    std::string file_;
};

}  // namespace

PhysicsSettings parse_physics_settings(const nlohmann::json& doc, const std::string& file) {
    const Reader r(file);
    PhysicsSettings s;
    if (!doc.is_object()) r.fail("", "expected an object at the top of the file");
    // Unknown keys are refused before any value is read. The contains() tests that follow are
    // needed because operator[] on a const document must not be given an absent key.
    r.only_keys(doc, "", {"gravity", "friction", "restitution", "sleep", "teleport_distance", "collision_matrix"});
    if (doc.contains("gravity")) s.gravity = r.vec3(doc["gravity"], "/gravity");
    if (doc.contains("friction")) s.friction = r.number(doc["friction"], "/friction", 0.0f);
    if (doc.contains("restitution")) s.restitution = r.number(doc["restitution"], "/restitution", 0.0f);
    if (doc.contains("teleport_distance"))
        s.teleport_distance = r.number(doc["teleport_distance"], "/teleport_distance", 0.0f);
    if (doc.contains("sleep")) {
        const auto& sl = doc["sleep"];
        r.only_keys(sl, "/sleep", {"linear", "angular", "seconds"});
        if (sl.contains("linear")) s.sleep_linear = r.number(sl["linear"], "/sleep/linear", 0.0f);
        if (sl.contains("angular")) s.sleep_angular = r.number(sl["angular"], "/sleep/angular", 0.0f);
        if (sl.contains("seconds")) s.sleep_seconds = r.number(sl["seconds"], "/sleep/seconds", 0.0f);
    }
    if (doc.contains("collision_matrix")) {
        const auto& cm = doc["collision_matrix"];
        r.only_keys(cm, "/collision_matrix", {"default", "off", "on"});
        if (cm.contains("default")) {
            if (!cm["default"].is_boolean()) r.fail("/collision_matrix/default", "expected true or false");
            // Only false needs work, as a new LayerMatrix already has every pair switched on.
            if (!cm["default"].get<bool>()) {
                for (int a = 0; a < kLayerCount; ++a) {
                    // Starting b at a visits each unordered pair once, including a layer with
                    // itself; set_collides fills in the mirrored half.
                    for (int b = a; b < kLayerCount; ++b) s.layers.set_collides(a, b, false);
                }
            }
        }
        if (cm.contains("off")) r.pairs(cm["off"], "/collision_matrix/off", s.layers, false);
        // Runs last, so a pair listed under both "off" and "on" ends up colliding.
        if (cm.contains("on")) r.pairs(cm["on"], "/collision_matrix/on", s.layers, true);
    }
    return s;
}

PhysicsSettings load_physics_settings(const std::filesystem::path& asset_dir) {
    const std::filesystem::path file = asset_dir / "physics.json";
    nlohmann::json doc;
    try {
        doc = JsonFile::read(file, kPhysicsLimits);
    } catch (const JsonFileError& e) {
        // Only a missing file falls back to the defaults. Other read failures are rethrown as
        // PhysicsSettingsError, so callers have a single type to catch.
        if (e.missing()) return {};
        throw PhysicsSettingsError(e.what());
    }
    return parse_physics_settings(doc, file.string());
}

PhysicsSettings parse_physics_text(std::string_view text, const std::string& file) {
    nlohmann::json doc;
    try {
        doc = JsonFile::parse(text, file, kPhysicsLimits);
    } catch (const JsonFileError& e) {
        throw PhysicsSettingsError(e.what());
    }
    return parse_physics_settings(doc, file);
}

}  // namespace ish
