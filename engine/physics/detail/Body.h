#pragma once
// Private to the physics module: the Bullet side of one body. Nothing outside
// engine/physics includes this (it pulls in the physics library).
//
// A body is what the world simulates: the shape of one or more colliders and
// one Bullet collision object. What drives it:
//   Rigid    a RigidBody component; its colliders and those below it
//   Static   the solid colliders of one object with no rigid body above them
//   Merged   the members of one MergedCollider on one layer in one cell
//   Trigger  one trigger collider (triggers never share a body, so a body's
//            contacts either all push or all just notify)
#include "engine/core/Ref.h"

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace ish {
class Collider;
class MergedCollider;
class RigidBody;
class SceneObject;
class Transform;
}  // namespace ish

namespace ish::physics_detail {

struct WorldState;

enum class Driver { Rigid, Static, Merged, Trigger };
enum class Motion { Static, Kinematic, Dynamic };

// Where a kinematic body should be at the end of the next step; Bullet derives
// the body's velocity from the move, so it pushes what it meets.
struct KinematicTarget final : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& t) const override { t = pose; }
    void setWorldTransform(const btTransform& t) override { pose = t; }
};

struct Body {
    WorldState* world = nullptr;
    Driver driver = Driver::Static;
    Motion motion = Motion::Static;
    Ref<SceneObject> object;          // whose transform places the body
    RigidBody* rigid = nullptr;       // Rigid: its component; Trigger: the body carrying it, if any
    const MergedCollider* merged = nullptr;
    int group_layer = 0;              // Merged: the members' layer
    int cell_x = 0, cell_z = 0;       // Merged: the square of the ground the members stand in

    // Shape child index → collider; nullptr for one that left (until the rebuild).
    std::vector<Collider*> colliders;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btCompoundShape> compound;  // when the shape has several parts or offsets
    std::unique_ptr<btRigidBody> bt;
    KinematicTarget target;
    glm::vec3 com{0.0f};  // the body's origin relative to its object: object axes, world units

    int layer = 0;               // the layer the body was filtered with
    uint64_t seen = ~uint64_t{0};  // the object's transform change count when last synced
    bool dirty = true;           // shape or kind must be rebuilt before the next step
    bool aabb_dirty = false;     // compound children moved
    bool in_world = false;
    bool was_active = false;     // awake at the start of the current step
    bool touched = false;        // on WorldState::touched
    const Transform* watching = nullptr;  // the transform it is watched by (its object's, when made)
    std::size_t index = 0;       // in WorldState::bodies
    glm::vec3 pre_velocity{0.0f};  // linear velocity at the start of the step (impact speeds)

    // The rigid body's settings as last applied.
    bool applied_kinematic = false;
    bool applied_gravity = true;
    float applied_mass = 0.0f;
    float applied_drag = -1.0f;
    float applied_angular_drag = -1.0f;
    int applied_freeze = -1;  // bit 0 x, 1 y, 2 z

    [[nodiscard]] bool is_trigger() const { return driver == Driver::Trigger; }
    // The collider of shape child `child` (-1: a shape that is not compound).
    [[nodiscard]] Collider* collider_at(int child) const {
        if (child < 0) return colliders.size() == 1 && !compound ? colliders[0] : nullptr;
        return static_cast<std::size_t>(child) < colliders.size() ? colliders[static_cast<std::size_t>(child)] : nullptr;
    }
};

inline btVector3 to_bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat to_glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

inline Body* body_of(const btCollisionObject* o) { return o != nullptr ? static_cast<Body*>(o->getUserPointer()) : nullptr; }

}  // namespace ish::physics_detail
