#pragma once
// The path settings of one enemy made by the enemy generator: handed to the
// enemy's path follower as its curved flag, close-path and orient-to-path
// settings and speed. `Path` may be left empty (the generator fills it in).
//
// Scene file: {"Path": "Path A", "Curved": false, "ClosePath": true,
//              "OrientToPath": true, "speed": 5}   (every key optional)
#include "engine/core/FieldTraits.h"
#include "kits/waypoints/WaypointPath.h"

struct PathData {
    ish::Ref<ish::WaypointPath> Path;
    bool Curved = false;
    bool ClosePath = false;
    bool OrientToPath = false;
    float speed = 0.0f;
};

namespace ish {

// Its scene-file form is in PathDataField.h.
template <>
struct FieldTraits<PathData>;

}  // namespace ish
