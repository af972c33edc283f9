#pragma once
// The scene-file form of asset paths, for the .cpp files that register
// AssetPath fields.
#include "engine/core/AssetPath.h"
#include "engine/core/Fields.h"

#include <nlohmann/json.hpp>

#include <string>

namespace ish {

template <>
struct FieldTraits<AssetPath> {
    static const char* kind() { return "asset path"; }
    static void load(AssetPath& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const AssetPath& v) { return static_cast<const std::string&>(v); }
    static void remap(AssetPath&, const CloneMap&) {}
};

}  // namespace ish
