#pragma once
// The scene-file form of click bindings, for the .cpp files that register
// ClickBinding fields.
#include "engine/core/Fields.h"
#include "engine/ui/ClickBinding.h"

#include <nlohmann/json.hpp>

namespace ish {

template <>
struct FieldTraits<ClickBinding> {
    static const char* kind() { return "click binding"; }
    static void load(ClickBinding& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const ClickBinding& v);
    static void remap(ClickBinding& v, const CloneMap& map);
};

}  // namespace ish
