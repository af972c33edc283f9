#pragma once
// Scene-file form of the UI's enumerations: a name ("horizontal",
// "top_left"), case-insensitive, with blanks or hyphens for underscores. The
// integer value is accepted too. An unknown name stops the load with a
// message listing the names that are allowed.
//
//   inline constexpr std::array<NamedValue<FillMethod>, 3> kFillMethodNames{{...}};
//   template <> struct FieldTraits<FillMethod> : NamedEnumTraits<FillMethod, kFillMethodNames> {};
#include "engine/core/Fields.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <type_traits>

namespace ish {

template <typename E>
struct NamedValue {
    std::string_view name;
    E value;
};

namespace detail {
inline std::string fold_enum_name(std::string_view s) {
    std::string out;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(c == ' ' || c == '-' ? '_' : static_cast<char>(std::tolower(c)));
    }
    return out;
}
}  // namespace detail

template <typename E, const auto& Table>
struct NamedEnumTraits {
    static const char* kind() { return "name"; }

    // The name of a value ("" when the value has none).
    static std::string_view name_of(E v) {
        for (const auto& item : Table) {
            if (item.value == v) return item.name;
        }
        return {};
    }
    static bool parse(std::string_view text, E& out) {
        const std::string folded = detail::fold_enum_name(text);
        for (const auto& item : Table) {
            if (item.name == folded) {
                out = item.value;
                return true;
            }
        }
        return false;
    }
    static std::string allowed() {
        std::string s;
        for (const auto& item : Table) {
            if (!s.empty()) s += ", ";
            s += item.name;
        }
        return s;
    }

    static void load(E& v, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_number_integer()) {
            const auto raw = j.get<long long>();
            for (const auto& item : Table) {
                if (static_cast<long long>(item.value) == raw) {
                    v = item.value;
                    return;
                }
            }
            ctx.fail("value " + std::to_string(raw) + " is not one of: " + allowed());
        }
        if (!j.is_string()) detail::wrong_type(ctx, "a name", j);
        if (!parse(j.get<std::string>(), v)) {
            ctx.fail("unknown name \"" + j.get<std::string>() + "\" (expected one of: " + allowed() + ")");
        }
    }
    static nlohmann::json save(const E& v) { return std::string(name_of(v)); }
    static void remap(E&, const CloneMap&) {}
};

}  // namespace ish
