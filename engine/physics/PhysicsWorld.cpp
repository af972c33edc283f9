#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SolidMotion.h"
#include "engine/physics/detail/WorldState.h"

#include <stdexcept>
#include <unordered_set>

namespace ish {

using physics_detail::Body;
using physics_detail::body_of;
using physics_detail::to_bt;
using physics_detail::to_glm;

ISH_REGISTER_SYSTEM(PhysicsWorld);

namespace {

bool on_mask(const Collider& c, uint32_t mask) {
    return (mask >> LayerMatrix::clamp_layer(c.object().layer) & 1u) != 0;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : state_(std::make_unique<physics_detail::WorldState>(engine)) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::current() {
    auto* w = Engine::current().get<PhysicsWorld>();
    if (w == nullptr) throw std::logic_error("the running engine has no physics world");
    return *w;
}

void PhysicsWorld::fixed_step(Engine&, double dt) { state_->step(dt); }

void PhysicsWorld::before_late_update(Engine&) {
    // Settling moves nothing else and adds or removes no mover.
    for (SolidMotion* m : state_->solid_movers) {
        if (m->is_active_and_enabled()) m->settle(*this);
    }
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
    if (state_->settings.layers.collides(a, b) == collide) return;
    state_->settings.layers.set_collides(a, b, collide);
    state_->refilter_all();
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(const glm::vec3& centre, float radius, uint32_t layer_mask,
                                                    bool include_triggers) {
    sync();
    std::vector<Collider*> out;
    if (!(radius >= 0.0f)) return out;

    struct Callback final : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* query = nullptr;
        uint32_t mask = 0;
        bool triggers = true;
        std::vector<Collider*>* out = nullptr;
        std::unordered_set<const Collider*> seen;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Body* b = body_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return b != nullptr && (triggers || !b->is_trigger());
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > 1e-4f) return 0;
            const bool first_is_query = w0->getCollisionObject() == query;
            const btCollisionObjectWrapper* hit = first_is_query ? w1 : w0;
            const Body* b = body_of(hit->getCollisionObject());
            Collider* c = b != nullptr ? b->collider_at(first_is_query ? index1 : index0) : nullptr;
            if (c == nullptr || !on_mask(*c, mask)) return 0;
            if (seen.insert(c).second) out->push_back(c);
            return 0;
        }
    };

    btSphereShape sphere(radius);
    btCollisionObject probe;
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

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Body* b = body_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return b != nullptr && (triggers || !b->is_trigger());
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
            const Body* b = body_of(r.m_collisionObject);
            const int part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = b != nullptr ? b->collider_at(part) : nullptr;
            if (c == nullptr || !on_mask(*c, mask)) return m_closestHitFraction;
            collider = c;
            return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
        }
    };

    Callback cb(from, to);
    cb.mask = layer_mask;
    cb.triggers = include_triggers;
    state_->world.rayTest(from, to, cb);
    if (!cb.hasHit() || cb.collider == nullptr) return std::nullopt;
    RayHit hit;
    hit.collider = cb.collider;
    hit.rigidbody = cb.collider->attached_rigidbody();
    hit.point = to_glm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(to_glm(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * reach;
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
