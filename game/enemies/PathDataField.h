#pragma once
// The scene-file form of PathData, for the .cpp files that register its fields.
#include "engine/core/Fields.h"
#include "game/enemies/PathData.h"

#include <nlohmann/json.hpp>

namespace ish {

template <>
struct FieldTraits<PathData> {
    static const char* kind() { return "path data"; }
    static void load(PathData& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const PathData& v);
    static void remap(PathData& v, const CloneMap& map) { FieldTraits<Ref<WaypointPath>>::remap(v.Path, map); }
};

}  // namespace ish
