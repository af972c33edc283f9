/*
 * Drives the Bullet world through the shared WorldState: fixed_step advances it,
 * before_late_update settles the solid movers, and the setters change its settings. The two
 * queries sync first and then filter in two stages: by body in needsCollision, and by the layer of
 * the collider once the part concerned is known. The raycast combines an exact test for bodies
 * made only of boxes with Bullet's own test for the rest, and returns the nearer hit. A SyncHold
 * lets a run of queries share one sync.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SolidMotion.h"
#include "engine/physics/detail/WorldState.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace ish {

using physics_detail::Body;
using physics_detail::body_of;
using physics_detail::to_bt;
using physics_detail::to_glm;

ISH_REGISTER_SYSTEM(PhysicsWorld);

namespace {

// With mask 9, layer 3 gives 9 >> 3 = 1 and passes, while layer 1 gives 9 >> 1 = 4, whose lowest
// bit is 0, and fails. A layer outside 0..31 is tested as layer 0.
bool on_mask(const Collider& c, uint32_t mask) {
    return (mask >> LayerMatrix::clamp_layer(c.object().layer()) & 1u) != 0;
}

// Where the segment from..to enters a box (world pose `pose`, half extents
// `half`), as a fraction of the segment, with the face's outward normal; no
// hit for a segment that starts inside (as Bullet's own test). Exact, so a
// ray finds the top of a ground box thousands of units across where it is,
// which Bullet's approximate ray-versus-convex test misplaces by units (or
// misses) on boxes that large.
bool ray_enters_box(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& to,
                    btScalar& fraction, btVector3& normal) {
    const btVector3 o = pose.invXform(from);
    // The transpose serves as the inverse, which holds while the basis is a pure rotation.
    // Rotation keeps proportions, so a fraction found in box space is also valid along the world
    // segment.
    const btVector3 d = pose.getBasis().transpose() * (to - from);
    // The segment is clipped against the three pairs of faces in turn; enter..leave is the stretch
    // that lies between all pairs handled so far.
    btScalar enter = 0.0f, leave = 1.0f;
    int axis = -1;
    btScalar side = 0.0f;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (o[i] < -half[i] || o[i] > half[i]) inside = false;
        // A segment nearly parallel to these faces never crosses them, so it either misses
        // outright or is left unrestricted by this axis. Skipping it also avoids a division by
        // almost zero.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        btScalar t1 = (-half[i] - o[i]) / d[i];
        btScalar t2 = (half[i] - o[i]) / d[i];
        btScalar s = -1.0f;
        // Moving along the negative axis meets the positive face first. With half extent 1, a
        // segment from y = 5 to y = -5 has o = 5 and d = -10, so t1 = 0.6 and t2 = 0.4; after the
        // swap it enters at 0.4 through the face with normal +1.
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.0f;
        }
        if (t1 > enter) {
            enter = t1;
            axis = i;
            side = s;
        }
        leave = std::min(leave, t2);
        if (enter > leave) return false;
    }
    // A start exactly on a face counts as inside as well. The axis test guards the index below,
    // since axis stays -1 when no entry face was found.
    if (inside || axis < 0) return false;
    btVector3 local(0, 0, 0);
    local[axis] = side;
    fraction = enter;
    normal = pose.getBasis() * local;
    return true;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : state_(std::make_unique<physics_detail::WorldState>(engine)) {}

// Defined here rather than in the header, where WorldState is only declared: unique_ptr needs the
// complete type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::current() {
    auto* w = Engine::current().get<PhysicsWorld>();
    if (w == nullptr) throw std::logic_error("the running engine has no physics world");
    return *w;
}

void PhysicsWorld::fixed_step(Engine&, double dt) { state_->step(dt); }

void PhysicsWorld::before_late_update(Engine&) {
    // Settling moves nothing else and adds or removes no mover. Each settle
    // sweeps against static colliders only, so the world synced for the
    // first one holds for the next, unless a settle moved an object that
    // carries static colliders.
    SyncHold hold(*this);
    for (SolidMotion* m : state_->solid_movers) {
        if (!m->is_active_and_enabled()) continue;
        const SceneObject& o = m->object();
        const uint64_t before = o.transform().change_count();
        m->settle(*this);
        // Both conditions matter: an object that did not move, or that carries no static
        // colliders, leaves the held sync valid for the next mover's sweeps.
        if (o.transform().change_count() != before && state_->carries_static(o)) state_->held_synced = false;
    }
}

PhysicsWorld::SyncHold::SyncHold(PhysicsWorld& world) : state_(*world.state_) { ++state_.holds; }

PhysicsWorld::SyncHold::~SyncHold() {
    // Only the outermost hold drops the flag, so ending a nested one does not cost the outer run
    // its sync.
    if (--state_.holds == 0) state_.held_synced = false;
}

const PhysicsSettings& PhysicsWorld::settings() const { return state_->settings; }

glm::vec3 PhysicsWorld::gravity() const { return state_->settings.gravity; }

void PhysicsWorld::set_gravity(const glm::vec3& g) {
    state_->settings.gravity = g;
    state_->world.setGravity(to_bt(g));
    for (auto& b : state_->bodies) {
        if (b->bt && b->motion == physics_detail::Motion::Dynamic) b->bt->activate(true);
    }
}

const LayerMatrix& PhysicsWorld::layers() const { return state_->settings.layers; }

void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
    // Returning early on an unchanged setting spares the world a needless refilter_all.
    if (state_->settings.layers.collides(a, b) == collide) return;
    state_->settings.layers.set_collides(a, b, collide);
    state_->refilter_all();
}

std::vector<Ref<Collider>> PhysicsWorld::overlap_sphere(const glm::vec3& centre, float radius, uint32_t layer_mask,
                                                        bool include_triggers) {
    sync();
    std::vector<Ref<Collider>> out;
    // Written as a negation so that a NaN radius is refused along with negative ones; a radius of
    // 0 is allowed.
    if (!(radius >= 0.0f)) return out;

    struct Callback final : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* query = nullptr;
        uint32_t mask = 0;
        bool triggers = true;
        std::vector<Ref<Collider>>* out = nullptr;
        std::unordered_set<const Collider*> seen;

        // Replaces Bullet's group and mask test, so the collision matrix plays no part in this
        // query. Layers are left to addSingleResult, as one body may hold colliders on different
        // layers.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Body* b = body_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return b != nullptr && (triggers || !b->is_trigger());
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            // Bullet can also report points where the shapes are merely close, with a positive
            // distance; anything beyond this small tolerance is not an overlap.
            if (cp.getDistance() > 1e-4f) return 0;
            // The probe may arrive as either of the two objects, so it is recognised by address,
            // and the part index is taken from the other side.
            const bool first_is_query = w0->getCollisionObject() == query;
            const btCollisionObjectWrapper* hit = first_is_query ? w1 : w0;
            const Body* b = body_of(hit->getCollisionObject());
            Collider* c = b != nullptr ? b->collider_at(first_is_query ? index1 : index0) : nullptr;
            if (c == nullptr || !on_mask(*c, mask)) return 0;
            // One collider can yield several contact points, so the set keeps it from being listed
            // more than once.
            if (seen.insert(c).second) out->emplace_back(c);
            return 0;
        }
    };

    btSphereShape sphere(radius);
    btCollisionObject probe;
    // The probe is never added to the world, so it and its shape can live on the stack for the
    // length of the call.
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(centre)));
    Callback cb;
    cb.query = &probe;
    cb.mask = layer_mask;
    cb.triggers = include_triggers;
    cb.out = &out;
    state_->world.contactTest(&probe, cb);
    return out;
}

std::optional<RayHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float max_distance,
                                            uint32_t layer_mask, bool include_triggers) {
    sync();
    const float len = glm::length(direction);
    // These tests also turn away NaN, and the first must come before the division by len.
    if (!(len > 1e-9f) || !(max_distance > 0.0f)) return std::nullopt;
    const glm::vec3 dir = direction / len;
    // Bullet needs a finite segment; a kilometre stands for "unbounded".
    const float reach = std::min(max_distance, 1.0e6f);
    const btVector3 from = to_bt(origin);
    const btVector3 to = to_bt(origin + dir * reach);

    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
        uint32_t mask = 0;
        bool triggers = true;
        Collider* collider = nullptr;
        // The nearest box met by the exact test (boxes do not go to Bullet's own).
        mutable btScalar box_fraction = 2.0f;
        mutable btVector3 box_normal{0, 0, 0};
        mutable Collider* box_collider = nullptr;

        void try_box(const btTransform& pose, const btBoxShape& box, Collider* c) const {
            btScalar f = 0.0f;
            btVector3 n;
            if (c == nullptr || !on_mask(*c, mask)) return;
            if (!ray_enters_box(pose, box.getHalfExtentsWithMargin(), m_rayFromWorld, m_rayToWorld, f, n)) return;
            // The initial 2.0 lies above any real fraction, so the first box hit is always taken.
            // On a tie the box found earlier stays.
            if (f >= box_fraction) return;
            box_fraction = f;
            box_normal = n;
            box_collider = c;
        }

        // Does more than filter: boxes are tested right here and false is returned so that Bullet
        // skips them. The results go into mutable members because Bullet declares this method
        // const.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const Body* b = body_of(object);
            if (b == nullptr || (!triggers && b->is_trigger())) return false;
            // Boxes, alone or as every part of a compound, are tested exactly here.
            const btCollisionShape* shape = object->getCollisionShape();
            if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
                try_box(object->getWorldTransform(), *static_cast<const btBoxShape*>(shape), b->collider_at(-1));
                return false;
            }
            if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
                const auto* compound = static_cast<const btCompoundShape*>(shape);
                for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                    // All children are checked before any is tested. A compound with even one
                    // other shape goes to Bullet as a whole, boxes included, so no part is tested
                    // twice.
                    if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
                }
                for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                    try_box(object->getWorldTransform() * compound->getChildTransform(i),
                            *static_cast<const btBoxShape*>(compound->getChildShape(i)), b->collider_at(i));
                }
                return false;
            }
            return true;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
            const Body* b = body_of(r.m_collisionObject);
            // For a compound, Bullet passes the child's index in m_triangleIndex; without that
            // information -1 is used, as for a single shape.
            const int part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = b != nullptr ? b->collider_at(part) : nullptr;
            // Returning the fraction unchanged leaves the ray at its present length, so a collider
            // on an excluded layer does not hide those behind it.
            if (c == nullptr || !on_mask(*c, mask)) return m_closestHitFraction;
            collider = c;
            return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
        }
    };

    Callback cb(from, to);
    cb.mask = layer_mask;
    cb.triggers = include_triggers;
    state_->world.rayTest(from, to, cb);
    const bool shape_hit = cb.hasHit() && cb.collider != nullptr;
    // Both fractions run along the same segment and can be compared directly; on a tie Bullet's
    // hit wins.
    const bool box_hit = cb.box_collider != nullptr && (!shape_hit || cb.box_fraction < cb.m_closestHitFraction);
    if (!shape_hit && !box_hit) return std::nullopt;
    RayHit hit;
    Collider* const hit_collider = box_hit ? cb.box_collider : cb.collider;
    hit.collider = Ref<Collider>(hit_collider);
    hit.rigidbody = Ref<RigidBody>(hit_collider->attached_rigidbody());
    if (box_hit) {
        hit.point = to_glm(from.lerp(to, cb.box_fraction));
        hit.normal = glm::normalize(to_glm(cb.box_normal));
        // The direction was normalised, so the segment is reach units long: a fraction of 0.4 with
        // a reach of 50 gives a distance of 20.
        hit.distance = cb.box_fraction * reach;
    } else {
        hit.point = to_glm(cb.m_hitPointWorld);
        hit.normal = glm::normalize(to_glm(cb.m_hitNormalWorld));
        hit.distance = cb.m_closestHitFraction * reach;
    }
    return hit;
}

void PhysicsWorld::ignore_collision(Collider& a, Collider& b, bool ignore) { state_->ignore(a, b, ignore); }

bool PhysicsWorld::is_ignoring(const Collider& a, const Collider& b) const {
    return state_->ignored.count(physics_detail::PairKey::of(a, b)) != 0;
}

void PhysicsWorld::sync() { state_->sync(); }

uint64_t PhysicsWorld::steps() const { return state_->steps; }

std::size_t PhysicsWorld::body_count() const { return state_->bodies.size(); }

}  // namespace ish
