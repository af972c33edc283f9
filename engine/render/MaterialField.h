#pragma once
// The scene-file form of materials, for the .cpp files that register
// Material fields.
#include "engine/core/Fields.h"
#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

namespace ish {

template <>
struct FieldTraits<Material> {
    static const char* kind() { return "material"; }
    static void load(Material& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const Material& v);
    static void remap(Material&, const CloneMap&) {}
};

}  // namespace ish
