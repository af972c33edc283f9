#pragma once
// A waypoint path: the object's direct children, in order, are its waypoints.
// Followers read the waypoints' world positions when they take the path, so
// a path may be placed anywhere and moved before use.
//
// Scene file:
//   {"name": "Path A", "components": [{"type": "WaypointPath"}],
//    "children": [{"name": "P0", "position": [0, 0, 0]}, {"name": "P1", "position": [20, 0, 0]}]}
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <vector>

namespace ish {

class WaypointPath : public Component {
public:
    // World positions of the waypoints (the children, in order).
    [[nodiscard]] std::vector<glm::vec3> points() const;
    // Points along a smooth curve through the waypoints (a centripetal
    // Catmull-Rom spline), `steps` points per span, starting at the first
    // waypoint and ending at the last one (or back at the first with `closed`).
    // Paths of fewer than three waypoints are already as smooth as they get:
    // their waypoints are returned (with the first repeated at the end when closed).
    [[nodiscard]] std::vector<glm::vec3> curve_points(bool closed, int steps = 8) const;
    [[nodiscard]] int count() const;
};

}  // namespace ish
