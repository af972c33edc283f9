#pragma once
// Private to the physics module: the world's Bullet objects and bookkeeping.
// See PhysicsWorld.h for what the world promises; this is how.
//
// Sync (before every step and query) brings Bullet up to date:
//   1. colliders waiting to be placed find their body (nearest rigid body,
//      else merger, else their own static body);
//   2. colliders whose transform, layer or fields changed are re-placed, or
//      their part of a compound is moved;
//   3. rigid bodies whose settings changed are updated (kind changes rebuild);
//   4. dirty bodies are rebuilt from their colliders;
//   5. bodies whose object was moved by code follow it.
// Steps 2 and 5 look only at what changed: the world watches the transform
// of every registered collider and of every body's object, so a move, a
// parent's move or a layer change puts that transform on `moved`; collider
// setters put the collider on `edited`. Both are gone through in the
// order a pass over every collider and body would take.
// A step then records velocities, steps Bullet once, writes dynamic bodies
// back to their transforms, finds pairs that began touching and sends the
// notifications.
#include "engine/core/Contact.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ShapePart.h"
#include "engine/physics/detail/Body.h"

#include <btBulletDynamicsCommon.h>

#include <map>
#include <tuple>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ish {
class Engine;
class Collider;
class MergedCollider;
class RigidBody;
class SolidMotion;
}  // namespace ish

namespace ish::physics_detail {

// Two colliders, order-free, by handle (slot and generation), so a key never
// matches a later object that reuses a slot.
struct PairKey {
    uint32_t a_slot = 0, a_gen = 0, b_slot = 0, b_gen = 0;
    static PairKey of(uint32_t s0, uint32_t g0, uint32_t s1, uint32_t g1) {
        if (s1 < s0 || (s1 == s0 && g1 < g0)) return {s1, g1, s0, g0};
        return {s0, g0, s1, g1};
    }
    static PairKey of(const Collider& a, const Collider& b);
    friend bool operator==(const PairKey&, const PairKey&) = default;
};
struct PairKeyHash {
    std::size_t operator()(const PairKey& k) const {
        uint64_t h = (uint64_t{k.a_slot} << 32 | k.a_gen) * 0x9E3779B97F4A7C15ull;
        h ^= (uint64_t{k.b_slot} << 32 | k.b_gen) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};
using PairSet = std::unordered_set<PairKey, PairKeyHash>;

// A pair that began touching during the step.
struct ContactEvent {
    Ref<Collider> a, b;
    bool trigger = false;
    glm::vec3 point{0.0f};
    glm::vec3 normal_to_a{0.0f};  // from b toward a
    glm::vec3 velocity_a{0.0f}, velocity_b{0.0f};
};

// Admits a broadphase pair only when the two bodies may touch.
struct PairFilter final : btOverlapFilterCallback {
    explicit PairFilter(const WorldState& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    const WorldState& world;
};

struct WorldState {
    // Bullet's contact and pair pools, made up front. A level keeps far
    // fewer pairs touching than Bullet's default of 4096 each (3.6 MB made
    // and written at start); past the pool Bullet takes each further one
    // from the heap, so a crowded scene behaves the same, only allocating.
    static btDefaultCollisionConstructionInfo pool_sizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }

    explicit WorldState(Engine& engine);
    ~WorldState();
    WorldState(const WorldState&) = delete;
    WorldState& operator=(const WorldState&) = delete;

    // ---- Components' hooks ----------------------------------------------------
    void collider_enabled(Collider& c);
    void collider_disabled(Collider& c);
    void collider_destroyed(Collider& c);
    void rigid_enabled(RigidBody& rb);
    void rigid_disabled(RigidBody& rb);
    void merge_enabled(MergedCollider& m);
    void merge_disabled(MergedCollider& m);
    void collider_edited(Collider& c);

    // ---- Work -----------------------------------------------------------------
    void sync();
    void step(double dt);
    // The built Bullet body of a rigid body component (building it now if it
    // was added since the last sync), or nullptr.
    btRigidBody* built(RigidBody& rb);
    [[nodiscard]] bool pair_allowed(const Body& a, const Body& b) const;
    void ignore(Collider& a, Collider& b, bool on);
    [[nodiscard]] bool ignored_shapes(const btCollisionShape* s0, const btCollisionShape* s1) const;
    void refilter_all();

    Engine& engine;
    PhysicsSettings settings;
    btDefaultCollisionConfiguration config{pool_sizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter{*this};

    std::vector<Collider*> colliders;      // enabled colliders of active objects
    std::vector<Ref<Collider>> queue;      // colliders to (re)place at the next sync
    std::vector<std::unique_ptr<Body>> bodies;
    std::unordered_map<uint32_t, Body*> statics;                         // by object slot
    using MergeKey = std::tuple<const MergedCollider*, int, int, int>;  // merger, layer, cell x, cell z
    std::map<MergeKey, Body*> merged;
    PairSet touching, touching_next, ignored;
    std::vector<ContactEvent> events;
    std::vector<SolidMotion*> solid_movers;  // enabled SolidMotion components
    // What the world watches, by transform: the registered colliders on it
    // and the bodies it places (see the top of this file).
    struct Watched {
        std::vector<Collider*> colliders;
        std::vector<Body*> bodies;
    };
    std::unordered_map<const Transform*, Watched> watched;
    std::vector<Transform*> moved;     // watched transforms changed since the last sync
    std::vector<Collider*> edited;     // registered colliders whose fields changed
    std::vector<Collider*> to_check;   // this sync's colliders to look at (scratch)
    std::vector<Body*> touched;        // bodies whose pose, layer or bounds to look at
    uint64_t syncs = 0;
    uint64_t steps = 0;
    // Open PhysicsWorld::SyncHold scopes, and whether a sync ran inside the
    // outermost one (later syncs in it have nothing to pick up).
    int holds = 0;
    bool held_synced = false;

    // Whether moving `o` may move a collider that no rigid body carries (a
    // static wall or ground piece) on it or below it: settling such an
    // object changes what the next settle sweeps against.
    [[nodiscard]] bool carries_static(const SceneObject& o) const;

private:
    void enqueue(Collider& c);
    void watch(Collider& c);
    void unwatch(Collider& c);
    void watch(Body& b);
    void unwatch(Body& b);
    void touch(Body& b);
    void check_collider(Collider& c);
    void process_queue();
    void collider_pass();
    void settings_pass();
    void rebuild_pass();
    void pose_pass();
    void place(Collider& c);
    Body* owner_for(Collider& c);
    Body& new_body(Driver driver, SceneObject& object);
    void detach(Collider& c);
    void attach(Collider& c, Body& b);
    bool rebuild(Body& b);
    void delete_body(Body& b);
    void configure_rigid(Body& b);
    void follow_transform(Body& b);
    void update_child_pose(Body& b, Collider& c);
    btTransform body_pose(const Body& b) const;
    btTransform child_local(const Body& b, const Collider& c) const;
    void add_to_world(Body& b);
    void remove_from_world(Body& b);
    void wake_around(Body& b);
    void write_back();
    void collect_contacts();
    void dispatch();
    void deliver(const ContactEvent& e, bool side_a);
};

// The shape of one collider alone as it stands in the world (its part with
// its object's world scale, at its world pose), for casts and overlap tests.
struct QueryShape {
    std::unique_ptr<btCollisionShape> shape;  // a box, sphere or capsule: always convex
    btTransform pose = btTransform::getIdentity();
};
[[nodiscard]] QueryShape query_shape(const Collider& c);
// The same for a part placed by `placed_by` (its world scale and pose).
[[nodiscard]] QueryShape query_shape(const ShapePart& part, const Transform& placed_by);
// The casts and overlap tests of PhysicsWorld, for a shape of the caller's own.
[[nodiscard]] std::optional<RayHit> cast_shape(WorldState& w, const QueryShape& q, const glm::vec3& motion,
                                               const QueryFilter& filter);
[[nodiscard]] std::vector<Penetration> shape_penetrations(WorldState& w, const QueryShape& q,
                                                          const QueryFilter& filter, float min_depth);

// The world state of the running engine, or nullptr (no engine, or no physics).
WorldState* current_state();

}  // namespace ish::physics_detail
