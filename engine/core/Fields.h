#pragma once
// How editor fields are read from scene files, copied into spawned copies and
// remapped. One FieldTraits specialisation per field type; modules add their
// own (an audio clip, a material) in a header of their own (FieldTraits.h).
//
// Scene-file forms:
//   bool, int, float, string      JSON values of that kind (an int field refuses 1.5)
//   glm::vec2/vec3/vec4           [x, y], [x, y, z], [r, g, b, a] (a colour may also be "#rrggbb" or "#rrggbbaa")
//   glm::quat                     Euler angles in degrees [x, y, z]
//   Ref<SceneObject>              the `id` or name of an object of the same file, {"prefab": "name"} for
//                                 a template, or null
//   Ref<SomeComponent>            as above ("Name" takes the first component of that type on the object;
//                                 "Name:Type" a named type), or null
//   std::vector<X>                a JSON array of X
//   InlineList<X, N>              the same
//   enums                         their integer value
#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/InlineList.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace ish {

// What a field reader may ask of the file being loaded.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Stops the load with "<file>: <json path>: <problem>".
    [[noreturn]] virtual void fail(const std::string& problem) = 0;
    // Runs `resolve` once every object of the file exists, with the object the
    // reference names (nullptr for null); a name that matches nothing fails.
    virtual void defer_object(const nlohmann::json& ref, std::function<void(SceneObject*, LoadContext&)> resolve) = 0;
    // The current JSON path, for messages.
    [[nodiscard]] virtual std::string where() const = 0;
};

namespace detail {
[[noreturn]] void wrong_type(LoadContext& ctx, const char* expected, const nlohmann::json& j);
Component* component_on(SceneObject& object, std::string_view type_name, const std::function<Component*(SceneObject&)>& first);
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static const char* kind() { return "bool"; }
    static void load(bool& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_boolean()) detail::wrong_type(ctx, "a boolean", j);
        v = j.get<bool>();
    }
    static nlohmann::json save(const bool& v) { return v; }
    static void remap(bool&, const CloneMap&) {}
};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static const char* kind() { return "int"; }
    static void load(T& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_number_integer()) detail::wrong_type(ctx, "an integer", j);
        v = j.get<T>();
    }
    static nlohmann::json save(const T& v) { return v; }
    static void remap(T&, const CloneMap&) {}
};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static const char* kind() { return "float"; }
    static void load(T& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_number()) detail::wrong_type(ctx, "a number", j);
        v = j.get<T>();
    }
    static nlohmann::json save(const T& v) { return v; }
    static void remap(T&, const CloneMap&) {}
};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static const char* kind() { return "enum"; }
    static void load(T& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_number_integer()) detail::wrong_type(ctx, "an integer", j);
        v = static_cast<T>(j.get<std::underlying_type_t<T>>());
    }
    static nlohmann::json save(const T& v) { return static_cast<std::underlying_type_t<T>>(v); }
    static void remap(T&, const CloneMap&) {}
};

template <>
struct FieldTraits<std::string> {
    static const char* kind() { return "string"; }
    static void load(std::string& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_string()) detail::wrong_type(ctx, "a string", j);
        v = j.get<std::string>();
    }
    static nlohmann::json save(const std::string& v) { return v; }
    static void remap(std::string&, const CloneMap&) {}
};

template <glm::length_t N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static const char* kind() { return N == 2 ? "vec2" : N == 3 ? "vec3" : "vec4"; }
    static void load(V& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const V& v) {
        nlohmann::json a = nlohmann::json::array();
        for (glm::length_t i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
    static void remap(V&, const CloneMap&) {}
};

namespace detail {
// Parses "#rrggbb" / "#rrggbbaa" into a colour; false when malformed.
bool parse_hex_colour(std::string_view text, glm::vec4& out);
}  // namespace detail

template <glm::length_t N>
void FieldTraits<glm::vec<N, float, glm::defaultp>>::load(V& v, const nlohmann::json& j, LoadContext& ctx) {
    if constexpr (N == 4) {
        if (j.is_string()) {
            glm::vec4 c;
            if (!detail::parse_hex_colour(j.get<std::string>(), c)) detail::wrong_type(ctx, "a colour \"#rrggbb[aa]\"", j);
            v = c;
            return;
        }
    }
    // A colour given as [r, g, b] gets alpha 1.
    const bool rgb_only = N == 4 && j.is_array() && j.size() == 3;
    if (!j.is_array() || (j.size() != static_cast<std::size_t>(N) && !rgb_only)) {
        const std::string expected = "an array of " + std::to_string(N) + " numbers";
        detail::wrong_type(ctx, expected.c_str(), j);
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) detail::wrong_type(ctx, "numbers", j);
        v[static_cast<glm::length_t>(i)] = j[i].get<float>();
    }
    if (rgb_only) v[N - 1] = 1.0f;
}

template <>
struct FieldTraits<glm::quat> {
    static const char* kind() { return "rotation"; }
    static void load(glm::quat& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const glm::quat& v);
    static void remap(glm::quat&, const CloneMap&) {}
};


template <typename T>
struct FieldTraits<Ref<T>> {
    static const char* kind() { return std::is_same_v<T, SceneObject> ? "object" : "component"; }
    static void load(Ref<T>& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const Ref<T>& v);
    static void remap(Ref<T>& v, const CloneMap& map) {
        if (v.unset()) return;
        auto it = map.find(v.index());
        if (it != map.end()) v = Ref<T>(static_cast<T*>(it->second));
    }
};

namespace detail {
// A list field of entries E: std::vector<E> or InlineList<E, N>.
template <typename List, typename E>
struct ListTraits {
    static std::string kind_text() { return std::string("array of ") + FieldTraits<E>::kind(); }
    static const char* kind() {
        static const std::string k = kind_text();
        return k.c_str();
    }
    static void load(List& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) detail::wrong_type(ctx, "an array", j);
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            if constexpr (std::is_same_v<E, bool>) {
                bool b = false;
                FieldTraits<bool>::load(b, j[i], ctx);
                v[i] = b;
            } else {
                FieldTraits<E>::load(v[i], j[i], ctx);
            }
        }
    }
    static nlohmann::json save(const List& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v) a.push_back(FieldTraits<E>::save(e));
        return a;
    }
    static void remap(List& v, const CloneMap& map) {
        if constexpr (!std::is_same_v<E, bool>) {
            for (auto& e : v) FieldTraits<E>::remap(e, map);
        }
    }
};
}  // namespace detail

template <typename E>
struct FieldTraits<std::vector<E>> : detail::ListTraits<std::vector<E>, E> {};

// Read and written as a vector; the entries stay where load() put them (a
// reference resolved at the end of the load writes into its entry).
template <typename E, std::size_t N>
struct FieldTraits<InlineList<E, N>> : detail::ListTraits<InlineList<E, N>, E> {};

template <typename T>
void FieldTraits<Ref<T>>::load(Ref<T>& v, const nlohmann::json& j, LoadContext& ctx) {
    v = Ref<T>();
    if (j.is_null()) return;
    if (!j.is_string() && !(j.is_object() && j.contains("prefab"))) {
        detail::wrong_type(ctx, "an object name, {\"prefab\": name} or null", j);
    }
    std::string type_name;
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (const auto colon = s.rfind(':'); colon != std::string::npos) type_name = s.substr(colon + 1);
    }
    Ref<T>* target = &v;
    ctx.defer_object(j, [target, type_name](SceneObject* o, LoadContext& c) {
        if (o == nullptr) return;
        if constexpr (std::is_same_v<T, SceneObject>) {
            *target = Ref<T>(o);
        } else {
            Component* found = detail::component_on(*o, type_name, [](SceneObject& so) -> Component* {
                return so.template get_component<T>();
            });
            T* typed = dynamic_cast<T*>(found);
            if (typed == nullptr) c.fail("object \"" + o->name + "\" has no component of the field's type");
            *target = Ref<T>(typed);
        }
    });
}

template <typename T>
nlohmann::json FieldTraits<Ref<T>>::save(const Ref<T>& v) {
    T* p = v.get();
    if (p == nullptr) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) {
        return p->name;
    } else {
        return p->object().name;
    }
}

}  // namespace ish
