#pragma once
// The argument of an operation called by name (a delayed call, a routine, a
// button's click): none, or one bool, int, float, string or object.
#include "engine/core/Ref.h"

#include <string>
#include <variant>

namespace ish {

class SceneObject;

using Arg = std::variant<std::monostate, bool, int, float, std::string, Ref<SceneObject>>;
enum class ArgKind { None, Bool, Int, Float, String, Object };
[[nodiscard]] const char* arg_kind_name(ArgKind kind);
// Converts `arg` to what an operation taking `kind` expects (numbers convert
// between int and float; none gives the kind's default). Throws
// std::invalid_argument for a value of another kind.
[[nodiscard]] Arg convert_arg(const Arg& arg, ArgKind kind);

}  // namespace ish
