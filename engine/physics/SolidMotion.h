#pragma once
// Makes the moves that code makes of its object solid against static
// colliders (city blocks, the ground): a joystick pushing it, a fixed step
// per frame, a turn, a placement. Once a frame, after the frame hooks and the
// due calls and before the late frame hooks (so a follow camera sees where
// the object really ended), the physics world settles every enabled
// SolidMotion of an active object:
//   1. sweep: the object's shape is swept from where it was settled the
//      frame before to where it stands now; it stops `skin` short of the
//      first static surface it meets head-on, and the rest of the move
//      slides along that surface (up to three surfaces), so only the part
//      of a move that a wall blocks is lost;
//   2. push out: if the shape still overlaps a static collider by more
//      than `slop` (after a turn, a placement, or a move longer than
//      `max_sweep`, which counts as a placement), the object is moved out
//      along the shortest way, a few times if need be.
// Overlaps up to `slop` deep are resting contact and left to the physics.
// Moving bodies (enemies, shots, rigid bodies) are never walls for it, and
// neither is anything on or below its own object. The shape is a box of
// `size` around `center` (object axes, scaled with the object) when `size`
// is set, to keep clear what the collider does not cover (a helicopter's
// rotor); else the first solid collider on the object itself; with neither
// nothing happens. After the object was inactive or the component disabled,
// the first settle only pushes out.
//
// Scene file (defaults shown):
//   {"type": "SolidMotion", "skin": 0.02, "slop": 0.05, "max_sweep": 10,
//    "size": [0, 0, 0], "center": [0, 0, 0]}
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace ish {

class Collider;
class PhysicsWorld;

class SolidMotion : public Component {
public:
    float skin = 0.02f;       // world units left between the collider and a wall it stopped at
    float slop = 0.05f;       // world units of overlap taken as resting contact
    float max_sweep = 10.0f;  // world units: a longer move in one frame is a placement
    glm::vec3 size{0.0f};     // a box of its own (object axes); 0: the collider
    glm::vec3 center{0.0f};   // of that box, from the object's origin

    // Settles the object now; the physics world calls it once a frame.
    // True when the object had to be stopped, slid or pushed out.
    bool settle(PhysicsWorld& world);
    // Frames in which settle() changed where the object stands.
    [[nodiscard]] uint64_t corrections() const { return corrections_; }
    // The collider it keeps out of walls, or nullptr.
    [[nodiscard]] Collider* collider() const;

    void on_enable() override;
    void on_disable() override;

private:
    glm::vec3 settled_{0.0f};
    bool has_settled_ = false;
    uint64_t corrections_ = 0;
    int list_index_ = -1;
    // The object's colliders in list order, as of component_changes() ==
    // colliders_seen_ (a mover looks for its collider several times a frame).
    mutable std::vector<Collider*> colliders_;
    mutable uint64_t colliders_seen_ = ~uint64_t{0};
};

}  // namespace ish
