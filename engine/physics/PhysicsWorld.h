#pragma once
// The physics world: one per engine, on Bullet. It steps at the game clock's
// fixed step (0.02 s of scaled game time; nothing moves while the time scale
// is 0; the engine bounds the steps of one frame), keeps bodies and transforms
// in step both ways, and after each step tells components about contacts and
// triggers that began during it, before the frame hooks run:
//   on_collision_enter(const Collision&)  to every enabled component of both
//       objects of two solid colliders that began to touch (the collider's
//       object and, when different, the object of its rigid body);
//   on_trigger_enter(Component& other_collider)  to every enabled component of
//       the trigger's object and of the entering collider's object (and their
//       rigid bodies' objects), each given the other collider.
// A pair notifies once when it begins to touch (comes within about 0.02 units)
// and again only after it has separated. In a Collision, `normal` points from
// the other side toward the receiver and `relative_velocity` is the other
// side's velocity minus the receiver's at the start of the step (the impact
// speed). Notifications can reach a component spawned in the previous frame
// before its start() has run. A handler may destroy, switch off or spawn anything: the world
// never holds a raw pointer across a handler, and a pair whose object was
// destroyed or switched off by an earlier handler is not reported.
//
// Queries see the scene as it is when they are called (bodies added this
// frame included).
#include "engine/core/Engine.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/PhysicsSettings.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace ish {

class Collider;
class RigidBody;
class SceneObject;
class SolidMotion;
namespace physics_detail {
struct WorldState;
}

// What a ray or a cast hit. Queries hand out handles, not pointers: what the
// caller does next (a blast wrecking what it hit) may destroy the collider,
// and a handle then reads as empty.
struct RayHit {
    Ref<Collider> collider;
    Ref<RigidBody> rigidbody;        // the body moving that collider, if any
    glm::vec3 point{0.0f};           // world space
    glm::vec3 normal{0.0f};          // of the surface hit, unit length
    float distance = 0.0f;           // from the ray's origin
};

// Which colliders a cast or an overlap of a shape considers.
struct QueryFilter {
    uint32_t layer_mask = kAllLayers;  // bit n = layer n, by the collider's own object
    bool include_triggers = false;
    bool static_only = false;             // only colliders that no rigid body moves
    const SceneObject* ignore = nullptr;  // colliders on this object or below it are left out
    // When set, a collider that passed the rules above counts only if this says so.
    std::function<bool(const Collider&)> accept;

    [[nodiscard]] bool admits(const Collider& c) const;
};

// Where a shape overlaps a collider: moving the shape by normal × depth
// (world units) parts the two.
struct Penetration {
    Ref<Collider> collider;
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit length, from the other collider toward the shape
    float depth = 0.0f;
};

class PhysicsWorld : public EngineSystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    // The world of the running engine; throws std::logic_error when there is none.
    [[nodiscard]] static PhysicsWorld& current();

    [[nodiscard]] int order() const override { return 30; }
    void fixed_step(Engine& engine, double dt) override;
    // Settles the moves code made this frame for objects with a SolidMotion.
    void before_late_update(Engine& engine) override;

    // ---- Settings (assets/physics.json) -------------------------------------
    [[nodiscard]] const PhysicsSettings& settings() const;
    [[nodiscard]] glm::vec3 gravity() const;
    void set_gravity(const glm::vec3& g);
    [[nodiscard]] const LayerMatrix& layers() const;
    // Changes the collision matrix; pairs already touching are re-examined.
    void set_layer_collision(int a, int b, bool collide);

    // ---- Queries -----------------------------------------------------------
    // Colliders that overlap the sphere, each once, on the layers of
    // `layer_mask` (bit n = layer n; 9 = layers 0 and 3). A collider's layer
    // is its own object's layer. Handles: each reads as empty once its
    // collider is destroyed (by the caller acting on an earlier one).
    [[nodiscard]] std::vector<Ref<Collider>> overlap_sphere(const glm::vec3& centre, float radius,
                                                        uint32_t layer_mask = kAllLayers, bool include_triggers = true);
    // The nearest collider along the ray within `max_distance`.
    [[nodiscard]] std::optional<RayHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float max_distance = std::numeric_limits<float>::infinity(),
                                                uint32_t layer_mask = kAllLayers, bool include_triggers = true);
    // A sphere of `radius` swept from `origin` along `direction` (any length)
    // up to `max_distance`: the first collider it meets, with `distance` the
    // distance the sphere's centre travelled and `normal` that of the surface
    // met. Surfaces the sphere already touches at the start and moves away
    // from or along are not hits, so a cast may start against a wall or the
    // ground.
    [[nodiscard]] std::optional<RayHit> sphere_cast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                    float max_distance, const QueryFilter& filter = {});
    // The same for the shape of `collider` (box, sphere or capsule, with its
    // object's world scale and rotation), starting where the collider stands
    // shifted by `offset` and moving by `motion`; `distance` is along `motion`.
    [[nodiscard]] std::optional<RayHit> collider_cast(const Collider& collider, const glm::vec3& motion,
                                                      const QueryFilter& filter = {},
                                                      const glm::vec3& offset = glm::vec3(0.0f));
    // What the shape of `collider`, shifted by `offset`, overlaps more deeply
    // than `min_depth` world units, one entry per collider (its deepest point).
    [[nodiscard]] std::vector<Penetration> penetrations(const Collider& collider, const QueryFilter& filter = {},
                                                        float min_depth = 0.0f,
                                                        const glm::vec3& offset = glm::vec3(0.0f));
    // Makes two colliders pass through each other without notifying (a
    // projectile and the one who fired it), or collide again. Lasts while
    // both colliders exist.
    void ignore_collision(Collider& a, Collider& b, bool ignore = true);
    [[nodiscard]] bool is_ignoring(const Collider& a, const Collider& b) const;

    // ---- Upkeep --------------------------------------------------------------
    // Brings the world up to date with the scene (new, changed and moved
    // colliders and bodies) without stepping. Steps and queries call it.
    void sync();

    // For a run of queries between which the caller changes nothing in the
    // scene (moves no object, adds, removes or edits no collider or body):
    // while one is held, the first query brings the world up to date and
    // the others use it as it stands, instead of each going over every
    // collider again. Scoped to the caller's own run; holds nest.
    class SyncHold {
    public:
        explicit SyncHold(PhysicsWorld& world);
        ~SyncHold();
        SyncHold(const SyncHold&) = delete;
        SyncHold& operator=(const SyncHold&) = delete;

    private:
        physics_detail::WorldState& state_;
    };
    // Physics steps taken so far.
    [[nodiscard]] uint64_t steps() const;
    // Bodies in the world: rigid bodies, static colliders and merged groups.
    [[nodiscard]] std::size_t body_count() const;

    // The internal state, for the physics module's own components.
    [[nodiscard]] physics_detail::WorldState& state() { return *state_; }

private:
    std::unique_ptr<physics_detail::WorldState> state_;
};

}  // namespace ish
