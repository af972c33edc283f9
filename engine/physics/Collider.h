#pragma once
// The base of the collider components: a solid or trigger volume attached to
// a scene object. What a collider belongs to is decided by the objects above
// it, nearest first:
//   - an enabled RigidBody on its object or an ancestor: the collider is part
//     of that body and moves with it;
//   - else an enabled MergedCollider: it joins that merger's one static body;
//   - else it is static on its own, placed by its object's transform.
// A trigger (`is_trigger`) never pushes anything; it notifies when another
// collider enters it. A trigger below a rigid body moves with that body.
//
// Contacts need something moving: two static colliders never touch, a
// kinematic body touches dynamic ones and triggers, a dynamic body touches
// everything. Layers (the object's `layer`) filter pairs through the
// collision matrix of assets/physics.json.
//
// Fields may be set at any time (through their setters, which tell the
// physics world); the world picks the change up at its next step (or query).
#include "engine/core/Component.h"
#include "engine/physics/ShapePart.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace ish {

class PhysicsWorld;
class RigidBody;
namespace physics_detail {
struct Body;
struct WorldState;
}  // namespace physics_detail

class Collider : public Component {
public:
    [[nodiscard]] bool is_trigger() const { return is_trigger_; }
    void set_trigger(bool trigger);
    // The offset of the volume from the object's origin, in its own axes and scale.
    [[nodiscard]] const glm::vec3& center() const { return center_; }
    void set_center(const glm::vec3& center);

    // The rigid body that moves this collider (on its object or an ancestor), or nullptr.
    [[nodiscard]] RigidBody* attached_rigidbody() const;
    // The collider's primitive in its object's space, before scale.
    [[nodiscard]] virtual ShapePart shape_part() const = 0;
    // Whether shape_part() would give `p` (for a part this collider gave
    // before: a type compares only what its fields set).
    [[nodiscard]] virtual bool part_is(const ShapePart& p) const;
    // The volume's centre in world space.
    [[nodiscard]] glm::vec3 world_center() const;

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

protected:
    // Called by the setters of a type's shape fields after a change: the
    // world re-reads this collider's shape at its next sync.
    void shape_edited();

private:
    ISH_REGISTRATION_FRIEND(Collider);
    friend struct physics_detail::WorldState;
    bool is_trigger_ = false;
    glm::vec3 center_{0.0f};
    bool edited_ = false;                   // on the world's list of edited colliders
    uint64_t checked_in_ = 0;               // the world's sync that last looked at it
    physics_detail::Body* body_ = nullptr;  // the body it is part of, while registered
    int child_ = -1;                        // its place in that body's shape
    int registry_index_ = -1;               // in the world's list of live colliders
    bool queued_ = false;                   // waiting for the world to place it
    int ignore_count_ = 0;                  // ignored pairs it is part of
    uint64_t seen_changes_ = ~uint64_t{0};  // its transform's change count when last synced
    int built_layer_ = -1;
    bool built_trigger_ = false;
    ShapePart built_part_{};
    glm::vec3 built_scale_{1.0f};
};

}  // namespace ish
