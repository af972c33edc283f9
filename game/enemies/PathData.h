#pragma once
// The path settings of one enemy made by the enemy generator: handed to the
// enemy's path follower as its curved flag, close-path and orient-to-path
// settings and speed. `Path` may be left empty (the generator fills it in).
//
// Scene file: {"Path": "Path A", "Curved": false, "ClosePath": true,
//              "OrientToPath": true, "speed": 5}   (every key optional)
#include "engine/core/Fields.h"
#include "kits/waypoints/WaypointPath.h"

struct PathData {
    ish::Ref<ish::WaypointPath> Path;
    bool Curved = false;
    bool ClosePath = false;
    bool OrientToPath = false;
    float speed = 0.0f;
};

namespace ish {

template <>
struct FieldTraits<PathData> {
    static const char* kind() { return "path data"; }
    static void load(PathData& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const PathData& v);
    static void remap(PathData& v, const CloneMap& map) { FieldTraits<Ref<WaypointPath>>::remap(v.Path, map); }
};

}  // namespace ish
