// The physics world's queries with a volume: sphere and collider casts, and
// the overlaps of a collider's shape (see PhysicsWorld.h).
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/WorldState.h"

#include <unordered_map>

namespace ish {

using physics_detail::Body;
using physics_detail::body_of;
using physics_detail::to_bt;
using physics_detail::to_glm;

namespace {

// A surface met at a glancing angle (the motion's direction against its
// normal, cosine above this) is one the shape slides along or leaves.
constexpr float kGlancing = -0.02f;

bool on_layer_mask(const Collider& c, uint32_t mask) {
    // The shift is done before the `&`: a collider whose clamped layer is 3 passes a mask of 8,
    // since 8 >> 3 leaves bit 0 set.
    return (mask >> LayerMatrix::clamp_layer(c.object().layer()) & 1u) != 0;
}

// True for `root` itself as well as for its descendants, found by walking up the parents from `o`.
// A null root contains nothing, so a filter without `ignore` leaves no object out.
bool below(const SceneObject& o, const SceneObject* root) {
    if (root == nullptr) return false;
    for (const Transform* t = &o.transform(); t != nullptr; t = t->parent()) {
        if (&t->object() == root) return true;
    }
    return false;
}

// The collider of a hit part of a body, or nullptr.
Collider* collider_of(const btCollisionObject* o, int part) {
    // Collision objects without a Body of ours give nullptr, which the callbacks treat as no hit.
    const Body* b = body_of(o);
    return b != nullptr ? b->collider_at(part) : nullptr;
}

// The coarse test, made per body before Bullet does the costly shape work. It may only reject what
// QueryFilter::admits() would reject for the whole body; layers, the ignored subtree and the
// `accept` hook depend on the single collider and are left to admits(). Overriding needsCollision
// with it also replaces Bullet's own group and mask check.
bool body_may_count(const btBroadphaseProxy* proxy, const QueryFilter& f) {
    const Body* b = body_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (b == nullptr) return false;
    if (!f.include_triggers && b->is_trigger()) return false;
    if (f.static_only && b->driver == physics_detail::Driver::Rigid) return false;
    return true;
}

// The nearest admitted surface a convex shape meets head-on along its path.
struct CastCallback final : btCollisionWorld::ClosestConvexResultCallback {
    CastCallback(const btVector3& from, const btVector3& to, const QueryFilter& f, const btVector3& direction)
        : ClosestConvexResultCallback(from, to), filter(f), dir(direction) {}
    // Held by reference, so the filter must outlive the callback; cast() keeps both within one
    // call.
    const QueryFilter& filter;
    btVector3 dir;
    Collider* collider = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return body_may_count(proxy, filter); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        // For a compound shape Bullet reports the child's index in the triangle index field.
        // Without shape info there is no part to name, and -1 is passed on.
        const int part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = collider_of(r.m_hitCollisionObject, part);
        // Returning the closest fraction unchanged leaves the search as it was, so a rejected
        // surface does not hide an admitted one behind it.
        if (c == nullptr || !filter.admits(*c)) return m_closestHitFraction;
        const btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // `dir` has unit length, and scaling by the normal's length makes this a comparison of
        // cosines. Moving along x over a floor with normal (0, 1, 0) gives 0, which is above
        // -0.02, so the floor is skipped; falling straight onto it gives -1 and counts. Without
        // this test a shape resting on the ground would be stopped by it at once.
        if (n.dot(dir) > kGlancing * n.length()) return m_closestHitFraction;
        // Stored together with the fraction, point and normal that the base class records, so all
        // of them describe the same hit.
        collider = c;
        return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
    }
};

std::optional<RayHit> cast(btCollisionWorld& world, const btConvexShape& shape, const btTransform& start,
                           const glm::vec3& motion, const QueryFilter& filter) {
    const float length = glm::length(motion);
    // Written as a negated comparison so that NaN is refused too, along with zero and infinite
    // motions, which have no usable direction.
    if (!(length > 1e-6f) || !std::isfinite(length)) return std::nullopt;
    btTransform end = start;
    // Only the origin changes, so the shape keeps its rotation during the sweep.
    end.setOrigin(start.getOrigin() + to_bt(motion));
    CastCallback cb(start.getOrigin(), end.getOrigin(), filter, to_bt(motion / length));
    world.convexSweepTest(&shape, start, end, cb);
    if (!cb.hasHit() || cb.collider == nullptr) return std::nullopt;
    RayHit hit;
    hit.collider = Ref<Collider>(cb.collider);
    hit.rigidbody = Ref<RigidBody>(cb.collider->attached_rigidbody());
    hit.point = to_glm(cb.m_hitPointWorld);
    const glm::vec3 n = to_glm(cb.m_hitNormalWorld);
    // A degenerate normal is replaced by the direction straight back along the motion, so callers
    // get a unit vector either way.
    hit.normal = glm::length(n) > 1e-9f ? glm::normalize(n) : -motion / length;
    // The fraction is a share of the whole motion: 0.4 of a motion of 5 is a distance of 2. It is
    // how far the shape travels before touching, not the distance from its centre to the hit
    // point.
    hit.distance = cb.m_closestHitFraction * length;
    return hit;
}

}  // namespace

bool QueryFilter::admits(const Collider& c) const {
    if (!include_triggers && c.is_trigger()) return false;
    if (!on_layer_mask(c, layer_mask)) return false;
    if (static_only && c.attached_rigidbody() != nullptr) return false;
    if (below(c.object(), ignore)) return false;
    // The caller's hook runs last, so it sees only colliders that passed the built-in tests; an
    // empty hook accepts them.
    return !accept || accept(c);
}

std::optional<RayHit> PhysicsWorld::sphere_cast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                float max_distance, const QueryFilter& filter) {
    // Brings the world up to date with the scene before the query reads it.
    sync();
    const float len = glm::length(direction);
    if (!(len > 1e-9f) || !(max_distance > 0.0f) || !(radius > 0.0f)) return std::nullopt;
    // The cap turns an infinite `max_distance` into a finite sweep, which cast() would otherwise
    // refuse.
    const float reach = std::min(max_distance, 1.0e6f);
    btSphereShape sphere(radius);
    return cast(state_->world, sphere, btTransform(btQuaternion::getIdentity(), to_bt(origin)), direction / len * reach,
                filter);
}

std::optional<RayHit> PhysicsWorld::collider_cast(const Collider& collider, const glm::vec3& motion,
                                                  const QueryFilter& filter, const glm::vec3& offset) {
    sync();
    physics_detail::QueryShape q = physics_detail::query_shape(collider);
    q.pose.setOrigin(q.pose.getOrigin() + to_bt(offset));
    // The cast to btConvexShape is unchecked, so the query shape has to be convex; Bullet can
    // sweep no other kind.
    return cast(state_->world, *static_cast<const btConvexShape*>(q.shape.get()), q.pose, motion, filter);
}

std::vector<Penetration> PhysicsWorld::penetrations(const Collider& collider, const QueryFilter& filter,
                                                    float min_depth, const glm::vec3& offset) {
    sync();
    physics_detail::QueryShape q = physics_detail::query_shape(collider);
    q.pose.setOrigin(q.pose.getOrigin() + to_bt(offset));
    return physics_detail::shape_penetrations(*state_, q, filter, min_depth);
}

namespace physics_detail {

// Unlike the PhysicsWorld queries this does not sync, so a caller must do so first.
// SolidMotion::settle() syncs once and then casts several times.
std::optional<RayHit> cast_shape(WorldState& w, const QueryShape& q, const glm::vec3& motion, const QueryFilter& filter) {
    return cast(w.world, *static_cast<const btConvexShape*>(q.shape.get()), q.pose, motion, filter);
}

std::vector<Penetration> shape_penetrations(WorldState& w, const QueryShape& q, const QueryFilter& filter,
                                            float min_depth) {
    struct Callback final : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        const QueryFilter* filter = nullptr;
        float min_depth = 0.0f;
        std::vector<Penetration> out;
        // Maps each collider to its place in `out`, so that it is listed once however many contact
        // points it has.
        std::unordered_map<const Collider*, std::size_t> index;

        bool needsCollision(btBroadphaseProxy* proxy) const override { return body_may_count(proxy, *filter); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            // Bullet gives overlap as a negative distance: -0.08 is a depth of 0.08. Points that
            // are merely near, or no deeper than `min_depth`, are dropped below.
            const float depth = -cp.getDistance();
            if (!(depth > min_depth)) return 0;
            // Bullet may pass the probe as either object of the pair, so the other side and its
            // part index are picked accordingly.
            const bool probe_first = w0->getCollisionObject() == probe;
            const btCollisionObjectWrapper* other = probe_first ? w1 : w0;
            Collider* c = collider_of(other->getCollisionObject(), probe_first ? index1 : index0);
            if (c == nullptr || !filter->admits(*c)) return 0;
            // The normal on B points from B toward A.
            glm::vec3 n = to_glm(cp.m_normalWorldOnB);
            // After this the normal points from the other collider toward the probe, the way the
            // probe must move to get out.
            if (!probe_first) n = -n;
            if (!(glm::length(n) > 1e-9f)) return 0;
            const Penetration p{Ref<Collider>(c), glm::normalize(n), depth};
            auto [it, fresh] = index.emplace(c, out.size());
            // The deepest contact wins: depths 0.03 and then 0.08 on one collider leave a single
            // entry of 0.08.
            if (fresh) out.push_back(p);
            else if (depth > out[it->second].depth) out[it->second] = p;
            return 0;
        }
    };

    // The probe is never added to the world and only borrows the shape, so `q` must stay alive
    // until contactTest returns.
    btCollisionObject probe;
    probe.setCollisionShape(q.shape.get());
    probe.setWorldTransform(q.pose);
    Callback cb;
    cb.probe = &probe;
    cb.filter = &filter;
    cb.min_depth = min_depth;
    w.world.contactTest(&probe, cb);
    // The explicit move is needed because `out` is a member of a local, which a plain return would
    // copy.
    return std::move(cb.out);
}

}  // namespace physics_detail

}  // namespace ish
