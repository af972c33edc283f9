/*
 * Backs the field templates with the code that needs no template parameter: wrong-kind messages,
 * the choice of a referenced component, hex colours and rotations. Errors leave through
 * LoadContext::fail, which throws, except that the colour parser returns false and lets its caller
 * report.
 */
#include "engine/core/Fields.h"

#include <cstdlib>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace ish::detail {

namespace {
const char* json_kind(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "an integer";
        case nlohmann::json::value_t::number_float: return "a number";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::object: return "an object";
        default: return "a value";
    }
}
}  // namespace

void wrong_type(LoadContext& ctx, const char* expected, const nlohmann::json& j) {
    std::string shown = j.dump();
    // Long values are cut to 37 bytes plus the dots, so at most 40 are shown.
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    ctx.fail(std::string("expected ") + expected + ", got " + json_kind(j) + " " + shown);
    std::abort();  // fail() always throws; this only tells the compiler so
}

// A null result, or a named component of another type, is caught by the dynamic_cast in the
// reference loader.
Component* component_on(SceneObject& object, std::string_view type_name,
                        const std::function<Component*(SceneObject&)>& first) {
    if (type_name.empty()) return first(object);
    return object.find_component(type_name);
}

bool parse_hex_colour(std::string_view text, glm::vec4& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha starts at 1, so "#rrggbb" is opaque.
    float channels[4] = {0, 0, 0, 1};
    // i sits one before each digit pair: 0, 2, 4 for seven characters, and also 6 for nine.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int value = 0;
        for (std::size_t k = 1; k <= 2; ++k) {
            const char ch = text[i + k];
            int digit;
            if (ch >= '0' && ch <= '9') digit = ch - '0';
            else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
            else return false;
            value = value * 16 + digit;
        }
        // "80" gives 8 * 16 + 0 = 128, stored as about 0.502.
        channels[i / 2] = static_cast<float>(value) / 255.0f;
    }
    // Written only after every digit has parsed, so a malformed text leaves out untouched.
    out = glm::vec4(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

}  // namespace ish::detail

namespace ish {

void FieldTraits<glm::quat>::load(glm::quat& v, const nlohmann::json& j, LoadContext& ctx) {
    glm::vec3 euler(0.0f);
    FieldTraits<glm::vec3>::load(euler, j, ctx);
    v = quat_from_euler(euler);
}

nlohmann::json FieldTraits<glm::quat>::save(const glm::quat& v) { return FieldTraits<glm::vec3>::save(euler_from_quat(v)); }

}  // namespace ish
