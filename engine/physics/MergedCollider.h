#pragma once
// Merges the solid, static colliders below its object (city blocks: thousands
// of boxes) into a few static bodies, so the physics world handles a handful
// of big shapes instead of thousands of small ones. Members are grouped by
// layer and by square cells of `cell_size` world units on the ground (by the
// centre of each member), so a body moving through the city only meets the
// blocks of the cells it is in. Queries and contacts still report the member
// collider that was hit.
//
// A member is any non-trigger collider on this object or below it with no
// rigid body in between. Members may come and go (switched off, destroyed,
// added below the object) and even move; the merged shape follows at the next
// physics step. Triggers and colliders under a rigid body are never merged.
#include "engine/core/Component.h"

namespace ish {

class MergedCollider : public Component {
public:
    float cell_size = 50.0f;  // world units; 0 puts every member of a layer in one body

    void on_enable() override;
    void on_disable() override;
};

}  // namespace ish
