/*
 * Mirrors the scene's colliders and rigid bodies as Bullet bodies, steps the simulation and
 * reports new contacts to components. Component hooks mostly record work: they queue colliders,
 * list edits and mark bodies dirty. sync() then settles it in a fixed order: place colliders on
 * bodies, apply settings, rebuild dirty bodies, update poses. step() syncs, runs Bullet, copies
 * poses back, gathers contacts and dispatches them. Change counts and the applied_ and built_
 * values tell new changes from ones already handled, so code that moves or builds something must
 * update them too.
 */
#include "engine/physics/detail/WorldState.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MergedCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

// Bullet's sleep delay is a process-wide global, not a setting of one world; the constructor
// overwrites it.
extern btScalar gDeactivationTime;

namespace ish::physics_detail {
namespace {

// The world whose ignored pairs Bullet's narrowphase callbacks consult. The
// engine runs one world at a time.
WorldState* g_state = nullptr;

// Bullet treats zero mass as static, so a dynamic body must stay above zero.
constexpr float kMinMass = 1e-4f;
// Smallest half extent or radius in world units, so an object scaled flat still gets a solid
// shape.
constexpr float kMinExtent = 0.005f;

bool ignored_pair(const btCollisionShape* a, const btCollisionShape* b) {
    return g_state != nullptr && g_state->ignored_shapes(a, b);
}

// Called by Bullet for each broadphase pair every step: an ignored pair of
// single-shape bodies is skipped before any contact is computed. Compound
// bodies are filtered per part by the two callbacks below.
void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    if (g_state != nullptr && !g_state->ignored.empty()) {
        const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const btCollisionShape* sa = a->getCollisionShape();
        const btCollisionShape* sb = b->getCollisionShape();
        // Collider tags sit on the part shapes, not on the compound around them, so a pair with a
        // compound has to go on to the part callbacks.
        if (!sa->isCompound() && !sb->isCompound() && ignored_pair(sa, sb)) return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Bullet expects true for "test these two parts", hence the negation.
bool compound_part_callback(const btCollisionShape* a, const btCollisionShape* b) { return !ignored_pair(a, b); }

// Drag 0 gives 0 and drag 1 gives 1 - e^-1, about 0.632, so after one second 0.368 of the speed is
// left whatever the step length. Negative drag counts as 0.
float damping_for(float drag) {
    // Bullet scales velocity by (1 - damping)^dt each step; e^(-drag dt) needs this.
    return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f);
}

// NaN, infinity, zero and negative masses all fall back to kMinMass.
float clamp_mass(float m) { return std::isfinite(m) && m > kMinMass ? m : kMinMass; }

// The volume serves as the shape's weight when rebuild() finds the centre of mass.
struct MadeShape {
    std::unique_ptr<btCollisionShape> shape;
    float volume = 0.0f;
};

// Builds the shape at its final world size, so a later change of scale needs a rebuild. Mirrored
// (negative) scales count as positive.
MadeShape make_shape(const ShapePart& part, const glm::vec3& scale_in) {
    const glm::vec3 scale = glm::abs(scale_in);
    MadeShape out;
    // Each kind needs a case here: rebuild() uses the returned shape without testing it for null.
    switch (part.kind) {
        case ShapeKind::Box: {
            // Half extents of 0.5 under a scale of (2, 1, 0) become (1, 0.5, 0.005).
            const glm::vec3 h = glm::max(part.half_extents * scale, glm::vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(to_bt(h));
            // The margin lies inside the box; keep it well inside thin boxes.
            box->setMargin(std::min(0.04f, 0.25f * std::min({h.x, h.y, h.z})));
            out.volume = 8.0f * h.x * h.y * h.z;
            out.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: {
            // Radius 0.5 under a scale of (1, 3, 2) becomes 1.5.
            const float r = std::max(part.radius * std::max({scale.x, scale.y, scale.z}), kMinExtent);
            out.shape = std::make_unique<btSphereShape>(r);
            out.volume = 4.18879f * r * r * r;
            break;
        }
        case ShapeKind::Capsule: {
            const int axis = part.axis;
            const float along = scale[axis];
            // The other two axes are found modulo 3: for axis 2 they are 0 and 1. The larger scale
            // wins, as the cross-section must stay round.
            const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float r = std::max(part.radius * across, kMinExtent);
            // The part's height includes both caps, while Bullet wants the straight middle alone:
            // height 2 with radius 0.5 leaves 1. A height below the diameter leaves 0, which is a
            // ball.
            const float length = std::max(part.height * along - 2.0f * r, 0.0f);
            if (axis == 0) out.shape = std::make_unique<btCapsuleShapeX>(r, length);
            else if (axis == 2) out.shape = std::make_unique<btCapsuleShapeZ>(r, length);
            else out.shape = std::make_unique<btCapsuleShape>(r, length);
            // The cylinder in the middle plus the two caps, which together make one sphere.
            out.volume = 3.14159265f * r * r * length + 4.18879f * r * r * r;
            break;
        }
    }
    return out;
}

// Origins may differ by up to 1e-5 units. The rotation test takes the absolute dot product because
// q and -q are the same rotation.
bool same_transform(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-6f;
}

// Enabled, in an active object, and neither the object nor one above it is
// about to be destroyed.
bool alive(const Collider* c) {
    if (c == nullptr || !c->is_active_and_enabled()) return false;
    for (const Transform* t = &c->transform(); t != nullptr; t = t->parent()) {
        if (t->object().destroy_pending()) return false;
    }
    return true;
}

}  // namespace

QueryShape query_shape(const Collider& c) { return query_shape(c.shape_part(), c.transform()); }

// Makes a free-standing shape and pose in world space. It shares make_shape() with the bodies, so
// a query has the same size as the simulated collider.
QueryShape query_shape(const ShapePart& part, const Transform& t) {
    QueryShape out;
    out.shape = make_shape(part, t.lossy_scale()).shape;
    out.pose = btTransform(to_bt(glm::normalize(t.rotation() * part.rotation)), to_bt(t.transform_point(part.center)));
    return out;
}

// The generation goes into the key beside the slot, so a new collider that reuses a slot does not
// inherit the old one's pairs.
PairKey PairKey::of(const Collider& a, const Collider& b) { return of(a.slot(), a.generation(), b.slot(), b.generation()); }

// Null when there is no current engine or it has no physics world.
WorldState* current_state() {
    Engine* e = Engine::current_or_null();
    if (e == nullptr) return nullptr;
    auto* w = e->get<PhysicsWorld>();
    return w != nullptr ? &w->state() : nullptr;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const Body* a = body_of(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Body* b = body_of(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (a == nullptr || b == nullptr) {
        // Objects without a Body fall back to Bullet's own group and mask test.
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    }
    return world.pair_allowed(*a, *b);
}

// ---- Construction ----------------------------------------------------------------

WorldState::WorldState(Engine& e) : engine(e) {
    try {
        // If loading throws, the assignment does not happen and `settings` keeps its defaults.
        settings = load_physics_settings(e.config().asset_dir);
    } catch (const PhysicsSettingsError& err) {
        logf("{} (physics runs with its default settings)", err.what());
    }
    world.setGravity(to_bt(settings.gravity));
    // Static bodies move only when code moves them; the world updates their
    // bounds then, instead of every step.
    world.setForceUpdateAllAabbs(false);
    // Bullet asks this filter when two bounds begin to overlap, not at each step. A change to
    // anything pair_allowed() reads therefore has to go through removing and re-adding the body.
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&near_callback);
    gDeactivationTime = settings.sleep_seconds;
    // Bullet's callbacks are plain function pointers with no user data, so they reach this world
    // through the global.
    g_state = this;
    gCompoundChildShapePairCallback = &compound_part_callback;
    gCompoundCompoundChildShapePairCallback = &compound_part_callback;
}

// Components may outlive the world, so their pointers and indices into it are cleared before the
// bodies are freed.
WorldState::~WorldState() {
    for (auto& b : bodies) {
        unwatch(*b);
        remove_from_world(*b);
        for (Collider* c : b->colliders) {
            if (c != nullptr) c->body_ = nullptr;
        }
        if (b->driver == Driver::Rigid && b->rigid != nullptr) b->rigid->body_ = nullptr;
    }
    for (Collider* c : colliders) {
        unwatch(*c);
        c->registry_index_ = -1;
        c->edited_ = false;
    }
    bodies.clear();
    // If another world has taken over the global since, its callbacks must stay in place.
    if (g_state == this) {
        g_state = nullptr;
        gCompoundChildShapePairCallback = nullptr;
        gCompoundCompoundChildShapePairCallback = nullptr;
    }
}

// ---- Components' hooks -----------------------------------------------------------

void WorldState::enqueue(Collider& c) {
    // The flag keeps a waiting collider from being queued twice. Nothing is placed here; that
    // waits for sync().
    if (c.queued_) return;
    c.queued_ = true;
    queue.emplace_back(&c);
}

void WorldState::watch(Collider& c) {
    // The transform is given `moved`, the list collider_pass() walks; `watched` leads from a
    // transform back to the colliders and bodies that depend on it.
    c.transform().watch(moved);
    watched[&c.transform()].colliders.push_back(&c);
}

void WorldState::unwatch(Collider& c) {
    const auto it = watched.find(&c.transform());
    // Returning here keeps each unwatch() on the transform paired with an earlier watch().
    if (it == watched.end()) return;
    std::erase(it->second.colliders, &c);
    // Colliders and bodies share the entry, so it goes when both lists are empty.
    if (it->second.colliders.empty() && it->second.bodies.empty()) watched.erase(it);
    c.transform().unwatch();
}

void WorldState::watch(Body& b) {
    SceneObject* o = b.object.get();
    if (o == nullptr) return;
    // The address is kept as the key into `watched`, since the object may be gone by the time
    // unwatch() needs it.
    b.watching = &o->transform();
    o->transform().watch(moved);
    watched[b.watching].bodies.push_back(&b);
}

void WorldState::unwatch(Body& b) {
    if (b.watching == nullptr) return;
    const auto it = watched.find(b.watching);
    if (it != watched.end()) {
        std::erase(it->second.bodies, &b);
        if (it->second.colliders.empty() && it->second.bodies.empty()) watched.erase(it);
    }
    // A body may outlive its object (until the next sync deletes it): the
    // transform went with the object and needs no unwatching.
    if (SceneObject* o = b.object.get(); o != nullptr && &o->transform() == b.watching) o->transform().unwatch();
    b.watching = nullptr;
}

void WorldState::touch(Body& b) {
    // One entry per body, however many of its parts moved. The list holds raw pointers, so
    // delete_body() has to take the body out.
    if (b.touched) return;
    b.touched = true;
    touched.push_back(&b);
}

void WorldState::collider_enabled(Collider& c) {
    if (c.registry_index_ < 0) {
        // The index is the collider's place in `colliders`, which lets collider_disabled() remove
        // it without a search; -1 means not registered.
        c.registry_index_ = static_cast<int>(colliders.size());
        colliders.push_back(&c);
        watch(c);
    }
    enqueue(c);
}

void WorldState::collider_edited(Collider& c) {
    // An edit to an unregistered collider needs no note: enabling it queues it, and the shape is
    // then built from its current fields.
    if (c.edited_ || c.registry_index_ < 0) return;
    c.edited_ = true;
    edited.push_back(&c);
}

void WorldState::collider_disabled(Collider& c) {
    detach(c);
    if (c.registry_index_ >= 0) {
        const auto i = static_cast<std::size_t>(c.registry_index_);
        // Fills the gap with the last entry: removing B from A, B, C leaves A, C, with C now at
        // index 1. If c is itself the last, it is written over itself, so its index is set to -1
        // after this, not before.
        colliders[i] = colliders.back();
        colliders[i]->registry_index_ = static_cast<int>(i);
        colliders.pop_back();
        c.registry_index_ = -1;
        unwatch(c);
        if (c.edited_) {
            // `edited` holds raw pointers, so the collider must leave it now rather than at the
            // next pass.
            std::erase(edited, &c);
            c.edited_ = false;
        }
    }
    c.queued_ = false;  // its queue entry is skipped: it is no longer registered
}

void WorldState::collider_destroyed(Collider& c) {
    collider_disabled(c);
    // The count spares most colliders a walk through the whole set of ignored pairs.
    if (c.ignore_count_ == 0) return;
    const uint32_t slot = c.slot();
    const uint32_t gen = c.generation();
    for (auto it = ignored.begin(); it != ignored.end();) {
        const bool first = it->a_slot == slot && it->a_gen == gen;
        const bool second = it->b_slot == slot && it->b_gen == gen;
        if (!first && !second) {
            ++it;
            continue;
        }
        Object* o = first ? ObjectTable::instance().resolve(it->b_slot, it->b_gen)
                          : ObjectTable::instance().resolve(it->a_slot, it->a_gen);
        // The partner may already be gone, in which case the lookup gives null and there is no
        // count to lower.
        if (auto* oc = dynamic_cast<Collider*>(o)) --oc->ignore_count_;
        it = ignored.erase(it);
    }
    c.ignore_count_ = 0;
}

void WorldState::rigid_enabled(RigidBody& rb) {
    // Makes the Body at once but no Bullet object; a new Body starts dirty, so the next rebuild
    // pass supplies it.
    if (rb.body_ != nullptr) return;
    Body& b = new_body(Driver::Rigid, rb.object());
    b.rigid = &rb;
    // Set before any collider is placed, because owner_for() passes over a rigid body that has no
    // body_.
    rb.body_ = &b;
    // Colliders below it may now belong to it (or, for triggers, ride on it).
    for (Collider* c : rb.object().get_components_in_children<Collider>()) {
        if (c->registry_index_ >= 0) enqueue(*c);
    }
}

void WorldState::rigid_disabled(RigidBody& rb) {
    if (rb.body_ == nullptr) return;
    Body* b = rb.body_;
    // Triggers riding on this body lose their carrier.
    for (auto& other : bodies) {
        if (other->driver != Driver::Trigger || other->rigid != &rb) continue;
        other->rigid = nullptr;
        for (Collider* c : other->colliders) {
            // Queued again so that owner_for() can look for another carrier further up.
            if (c != nullptr) enqueue(*c);
        }
        other->dirty = true;
    }
    delete_body(*b);
    // With body_ cleared, owner_for() skips this component and the colliders queued by
    // delete_body() find another owner.
    rb.body_ = nullptr;
}

// Moves nothing itself: the queued colliders are grouped by owner_for() at the next sync.
void WorldState::merge_enabled(MergedCollider& m) {
    for (Collider* c : m.object().get_components_in_children<Collider>()) {
        if (c->registry_index_ >= 0) enqueue(*c);
    }
}

void WorldState::merge_disabled(MergedCollider& m) {
    // Collected first, because delete_body() erases from `merged` and would break the loop over
    // it.
    std::vector<Body*> doomed;
    for (auto& [key, body] : merged) {
        if (std::get<0>(key) == &m) doomed.push_back(body);
    }
    for (Body* b : doomed) delete_body(*b);
}

// ---- Bodies ----------------------------------------------------------------------

Body& WorldState::new_body(Driver driver, SceneObject& object) {
    // Bodies live behind unique_ptr, so their addresses hold when the vector grows or is
    // reordered. Colliders, maps and Bullet's user pointers rely on that.
    auto b = std::make_unique<Body>();
    b->world = this;
    b->driver = driver;
    b->object = Ref<SceneObject>(&object);
    b->index = bodies.size();
    bodies.push_back(std::move(b));
    watch(*bodies.back());
    return *bodies.back();
}

// Unhooks the body from each list that points at it, then frees it. Its registered colliders are
// queued for a new owner. The last body takes over its index, so loops over `bodies` must allow
// for that.
void WorldState::delete_body(Body& b) {
    unwatch(b);
    if (b.touched) std::erase(touched, &b);
    // Must come while the Bullet object still exists; it also wakes what was resting on the body.
    remove_from_world(b);
    for (Collider* c : b.colliders) {
        if (c == nullptr || c->body_ != &b) continue;
        c->body_ = nullptr;
        c->child_ = -1;
        if (c->registry_index_ >= 0) enqueue(*c);
    }
    if (b.driver == Driver::Static) {
        // Searched by value: the map is keyed by the object's slot, and the object may no longer
        // exist to ask.
        for (auto it = statics.begin(); it != statics.end(); ++it) {
            if (it->second == &b) {
                statics.erase(it);
                break;
            }
        }
    } else if (b.driver == Driver::Merged) {
        auto it = merged.find({b.merged, b.group_layer, b.cell_x, b.cell_z});
        if (it != merged.end() && it->second == &b) merged.erase(it);
    }
    const std::size_t i = b.index;
    if (i + 1 != bodies.size()) {
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();  // frees b
}

void WorldState::detach(Collider& c) {
    Body* b = c.body_;
    if (b == nullptr) return;
    if (c.child_ >= 0 && static_cast<std::size_t>(c.child_) < b->colliders.size() &&
        b->colliders[static_cast<std::size_t>(c.child_)] == &c) {
        // Leaves a hole instead of closing the gap, since the indices of the other colliders must
        // go on matching Bullet's child shapes until the rebuild.
        b->colliders[static_cast<std::size_t>(c.child_)] = nullptr;
    }
    b->dirty = true;
    c.body_ = nullptr;
    c.child_ = -1;
}

void WorldState::attach(Collider& c, Body& b) {
    c.body_ = &b;
    // A provisional index: rebuild() drops the holes and renumbers, so A, null, C becomes A, C
    // with C as child 1.
    c.child_ = static_cast<int>(b.colliders.size());
    b.colliders.push_back(&c);
    b.dirty = true;
}

// Finds the body a collider belongs to, making one if needed. A trigger keeps a body of its own
// and merely notes the nearest enabled rigid body above it. A solid collider goes to the nearest
// rigid body or enabled MergedCollider on the way up, else to its object's static body.
Body* WorldState::owner_for(Collider& c) {
    SceneObject& own = c.object();
    if (c.is_trigger()) {
        RigidBody* carrier = nullptr;
        for (Transform* t = &c.transform(); t != nullptr && carrier == nullptr; t = t->parent()) {
            if (auto* rb = t->object().get_component<RigidBody>(); rb != nullptr && rb->body_ != nullptr) carrier = rb;
        }
        // A collider that has just become a trigger still points at a solid body, so it gets a new
        // one.
        Body* tb = c.body_ != nullptr && c.body_->driver == Driver::Trigger ? c.body_ : &new_body(Driver::Trigger, own);
        if (tb->rigid != carrier) {
            tb->rigid = carrier;
            // The carrier decides whether the trigger is kinematic or static, which is fixed when
            // the body is built.
            tb->dirty = true;
        }
        return tb;
    }
    for (Transform* t = &c.transform(); t != nullptr; t = t->parent()) {
        // When one object carries both kinds, the component listed first wins.
        for (const auto& comp : t->object().components()) {
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb != nullptr && rb->body_ != nullptr) return rb->body_;
            if (auto* m = dynamic_cast<MergedCollider*>(comp.get()); m != nullptr && m->is_active_and_enabled()) {
                const int layer = LayerMatrix::clamp_layer(own.layer());
                const float cell = m->cell_size > 0.0f ? m->cell_size : 1e9f;
                const glm::vec3 at = c.world_center();
                // floor keeps cells the same width on both sides of zero: with a cell of 10, x = 3
                // falls in cell 0 and x = -3 in cell -1, where a plain cast would put both in 0.
                const int cx = static_cast<int>(std::floor(at.x / cell));
                const int cz = static_cast<int>(std::floor(at.z / cell));
                // A missing key is inserted as null, and the reference lets the new body be stored
                // straight into the map.
                Body*& slot = merged[{m, layer, cx, cz}];
                if (slot == nullptr) {
                    slot = &new_body(Driver::Merged, m->object());
                    slot->merged = m;
                    slot->group_layer = layer;
                    slot->cell_x = cx;
                    slot->cell_z = cz;
                }
                return slot;
            }
        }
    }
    Body*& slot = statics[own.slot()];
    // Slots are reused, so the entry may belong to an object that is gone; comparing the objects
    // catches that.
    if (slot == nullptr || slot->object.get() != &own) slot = &new_body(Driver::Static, own);
    return slot;
}

// Puts a collider on its proper body. A change of owner marks both bodies dirty; with the same
// owner a change of scale asks for a rebuild, and a mere move shifts the child shape in place.
void WorldState::place(Collider& c) {
    Body* owner = owner_for(c);
    if (owner != c.body_) {
        detach(c);
        attach(c, *owner);
    } else if (owner != nullptr && !owner->dirty) {
        const glm::vec3 scale = glm::abs(c.transform().lossy_scale());
        if (scale != c.built_scale_) {
            owner->dirty = true;
        } else if (&c.object() != owner->object.get() || owner->compound) {
            // A lone shape used directly needs no such update, as it moves with its body in
            // follow_transform().
            update_child_pose(*owner, c);
        }
    }
    // Recorded so that check_collider() does not place the collider again for the same move.
    c.seen_changes_ = c.transform().change_count();
    c.built_layer_ = c.object().layer();
}

void WorldState::process_queue() {
    std::vector<Ref<Collider>> batch;
    // Taken out first, so that colliders queued while this batch is placed land in a fresh list.
    batch.swap(queue);
    for (const auto& h : batch) {
        Collider* c = h.get();
        // A collider disabled and enabled again before the sync has two entries. The first clears
        // the flag and places it, the second stops here.
        if (c == nullptr || !c->queued_) continue;
        c->queued_ = false;
        if (c->registry_index_ < 0) continue;
        place(*c);
    }
}

void WorldState::check_collider(Collider& c) {
    const bool moved_now = c.transform().change_count() != c.seen_changes_;
    const bool relayered = c.object().layer() != c.built_layer_;
    const bool retriggered = c.is_trigger() != c.built_trigger_;
    // A collider whose trigger flag changed needs another kind of body, so it is placed again just
    // like one that moved.
    if (moved_now || relayered || retriggered || c.body_ == nullptr) place(c);
    // Covers edited fields: the current part is compared with the one last built, so an edit that
    // was undone in the meantime costs no rebuild.
    if (c.body_ != nullptr && !c.body_->dirty && !c.part_is(c.built_part_)) c.body_->dirty = true;
}

void WorldState::collider_pass() {
    // Only colliders that moved (or whose object changed layer) or whose
    // fields were set can need placing again. The bodies their objects
    // place are looked at in the pose pass.
    ++syncs;
    to_check.clear();
    const auto consider = [&](Collider& c) {
        // The stamp lets in once a collider that was both moved and edited.
        if (c.queued_ || c.checked_in_ == syncs) return;
        c.checked_in_ = syncs;
        to_check.push_back(&c);
    };
    for (Transform* t : moved) {
        t->clear_note();
        const auto it = watched.find(t);
        // The transform may have lost its last watcher after it was noted.
        if (it == watched.end()) continue;
        for (Collider* c : it->second.colliders) consider(*c);
        for (Body* b : it->second.bodies) touch(*b);
    }
    moved.clear();
    // An edit to a collider waiting to be placed waits with it.
    std::size_t kept = 0;
    for (Collider* c : edited) {
        if (c->queued_) {
            // Keeps waiting entries by moving them to the front of the same vector; the resize
            // below cuts off the rest.
            edited[kept++] = c;
            continue;
        }
        c->edited_ = false;
        consider(*c);
    }
    edited.resize(kept);
    // In the order of the list of colliders, as a pass over all of them
    // would place them (placing may make bodies, and their order counts).
    std::sort(to_check.begin(), to_check.end(),
              [](const Collider* x, const Collider* y) { return x->registry_index_ < y->registry_index_; });
    // Checked after the loops, not inside them: placing may make a body, which adds to the very
    // `watched` lists being walked.
    for (Collider* c : to_check) check_collider(*c);
}

// Compares the fields of each built rigid body with the values last applied, so plain writes to
// them take effect at the next sync. Runs before rebuild_pass(), which picks up the bodies marked
// here.
void WorldState::settings_pass() {
    for (auto& bp : bodies) {
        Body& b = *bp;
        if (b.driver != Driver::Rigid || b.dirty || !b.bt) continue;
        if (b.rigid->is_kinematic != b.applied_kinematic) {
            b.dirty = true;  // a change of kind rebuilds the body
            continue;
        }
        configure_rigid(b);
    }
}

void WorldState::rebuild_pass() {
    // Goes by index because delete_body() reorders the vector; after a deletion the same index is
    // looked at again.
    for (std::size_t i = 0; i < bodies.size();) {
        Body& b = *bodies[i];
        if (b.dirty && !rebuild(b)) {
            delete_body(b);  // the last body moves into slot i
            continue;
        }
        ++i;
    }
}

void WorldState::pose_pass() {
    // The bodies whose object moved or changed layer, or whose parts moved,
    // in the order of the list of bodies.
    std::sort(touched.begin(), touched.end(), [](const Body* x, const Body* y) { return x->index < y->index; });
    for (Body* bp : touched) {
        Body& b = *bp;
        b.touched = false;
        // A body without a Bullet object has nothing to move.
        if (!b.bt) continue;
        SceneObject* o = b.object.get();
        if (o == nullptr) continue;
        const int layer = b.driver == Driver::Merged ? b.group_layer : LayerMatrix::clamp_layer(o->layer());
        if (layer != b.layer) {
            // Its contacts are now different ones: re-filter and wake it.
            b.layer = layer;
            // Taking the body out discards its overlap pairs, and adding it makes Bullet ask the
            // filter about each one again.
            remove_from_world(b);
            add_to_world(b);
            if (b.motion == Motion::Dynamic) b.bt->activate(true);
        }
        // Poses written by the simulation have already updated `seen`, so they do not come back
        // here as a move.
        if (o->transform().change_count() != b.seen) follow_transform(b);
        if (b.aabb_dirty) {
            b.aabb_dirty = false;
            // update_child_pose() leaves the bounds alone, so several moved parts cost one
            // recalculation here.
            if (b.compound) b.compound->recalculateLocalAabb();
            if (b.in_world) {
                world.updateSingleAabb(b.bt.get());
                wake_around(b);
            }
        }
    }
    touched.clear();
}

void WorldState::sync() {
    // While a hold is on, the first sync serves all later callers; step() clears the mark.
    if (held_synced) return;
    // The order matters: placing and settings can mark bodies dirty, the rebuild needs each body's
    // final list of colliders, and the pose pass needs the rebuilt Bullet objects.
    process_queue();
    collider_pass();
    settings_pass();
    rebuild_pass();
    if (!queue.empty()) {  // bodies removed by the rebuild hand their colliders on
        // Placing these may make new bodies or mark old ones dirty, hence the second rebuild.
        process_queue();
        rebuild_pass();
    }
    pose_pass();
    held_synced = holds > 0;
}

// Tells whether moving this object could move static colliders, by looking for static bodies on it
// and everything below it.
bool WorldState::carries_static(const SceneObject& o) const {
    // Merged groups are placed by their members' cells: any move may regroup.
    if (!merged.empty()) return true;
    if (statics.find(o.slot()) != statics.end()) return true;
    for (const Transform* child : o.transform().children()) {
        if (carries_static(child->object())) return true;
    }
    return false;
}

// Bullet's origin is the body's com, not the object's position. With the object at (5, 0, 0)
// turned 90 degrees about z and com (0, 1, 0), the turned offset is (-1, 0, 0) and the origin (4,
// 0, 0).
btTransform WorldState::body_pose(const Body& b) const {
    const Transform& t = b.object->transform();
    const glm::quat r = t.rotation();
    return btTransform(to_bt(r), to_bt(t.position() + r * b.com));
}

// Takes the collider's world pose into the body's frame by undoing the object's rotation about the
// body origin. The result must agree with the child poses rebuild() computes, or unmoved parts
// would look moved.
btTransform WorldState::child_local(const Body& b, const Collider& c) const {
    const Transform& ot = b.object->transform();
    const glm::quat orot = ot.rotation();
    const glm::quat inv = glm::inverse(orot);
    const glm::vec3 origin = ot.position() + orot * b.com;
    const ShapePart part = c.shape_part();
    const Transform& ct = c.transform();
    const glm::vec3 centre = ct.transform_point(part.center);
    const glm::quat rot = ct.rotation() * part.rotation;
    return btTransform(to_bt(glm::normalize(inv * rot)), to_bt(inv * (centre - origin)));
}

void WorldState::update_child_pose(Body& b, Collider& c) {
    // When the child index and the compound do not match, a rebuild sorts it out.
    if (!b.compound || c.child_ < 0 || c.child_ >= b.compound->getNumChildShapes()) {
        b.dirty = true;
        return;
    }
    const btTransform local = child_local(b, c);
    // Parts that moved together with their object end here, since their relative pose is
    // unchanged.
    if (same_transform(local, b.compound->getChildTransform(c.child_))) return;
    // The false puts off recomputing the bounds; aabb_dirty and touch() hand that to pose_pass().
    b.compound->updateChildTransform(c.child_, local, false);
    b.aabb_dirty = true;
    touch(b);
}

// Makes the Bullet object and its shapes anew from the colliders still attached. Returns false
// when there is nothing left to simulate, and the caller then deletes the body.
bool WorldState::rebuild(Body& b) {
    SceneObject* o = b.object.get();
    // A dynamic body being rebuilt keeps its motion.
    const bool keep_motion = b.bt && b.motion == Motion::Dynamic;
    const btVector3 keep_linear = keep_motion ? b.bt->getLinearVelocity() : btVector3(0, 0, 0);
    const btVector3 keep_angular = keep_motion ? b.bt->getAngularVelocity() : btVector3(0, 0, 0);
    const bool keep_sleeping = keep_motion && b.bt->getActivationState() == ISLAND_SLEEPING;
    remove_from_world(b);
    // The Bullet body goes before the compound, and the compound before the parts, because each
    // holds raw pointers to the next.
    b.bt.reset();
    b.compound.reset();
    b.shapes.clear();

    std::vector<Collider*> live;
    for (Collider* c : b.colliders) {
        if (c != nullptr && c->body_ == &b) live.push_back(c);
    }
    b.colliders = live;
    // A rigid body may live without colliders; the other drivers exist for their colliders alone.
    if (o == nullptr || (b.driver != Driver::Rigid && live.empty())) return false;
    if (b.driver == Driver::Rigid && b.rigid == nullptr) return false;

    const Transform& ot = o->transform();
    const glm::quat orot = ot.rotation();
    const glm::quat inv = glm::inverse(orot);
    const glm::vec3 opos = ot.position();

    // Each collider's volume relative to the object, in world units.
    std::vector<glm::vec3> centres;
    std::vector<glm::quat> rotations;
    float total_volume = 0.0f;
    glm::vec3 weighted{0.0f};
    for (std::size_t i = 0; i < live.size(); ++i) {
        Collider& c = *live[i];
        c.child_ = static_cast<int>(i);
        const ShapePart part = c.shape_part();
        const Transform& ct = c.transform();
        MadeShape made = make_shape(part, ct.lossy_scale());
        // Tags the shape with its collider's slot and generation, which is how ignored_shapes()
        // recognises it inside Bullet's callbacks.
        made.shape->setUserIndex(static_cast<int>(c.slot()));
        made.shape->setUserIndex2(static_cast<int>(c.generation()));
        centres.push_back(inv * (ct.transform_point(part.center) - opos));
        rotations.push_back(glm::normalize(inv * (ct.rotation() * part.rotation)));
        weighted += centres.back() * made.volume;
        total_volume += made.volume;
        b.shapes.push_back(std::move(made.shape));
        // What was built is remembered here, so check_collider() and place() can tell a real
        // change from none.
        c.built_part_ = part;
        c.built_scale_ = glm::abs(ct.lossy_scale());
        c.built_layer_ = c.object().layer();
        c.built_trigger_ = c.is_trigger();
        c.seen_changes_ = ct.change_count();
    }

    // The body's origin: the centre of mass for a rigid body, the single
    // collider's centre for a lone static one, else the object's origin.
    b.com = glm::vec3(0.0f);
    if (b.driver == Driver::Rigid && !live.empty()) {
        // Volume stands in for mass: volume 1 at x = 0 and volume 3 at x = 4 give a centre at x =
        // 3.
        b.com = total_volume > 0.0f ? weighted / total_volume : centres[0];
    } else if (live.size() == 1 && b.driver != Driver::Merged) {
        b.com = centres[0];
    }

    btCollisionShape* shape = nullptr;
    // Bullet centres a plain shape on the body's origin without a turn, so a single shape can be
    // used directly just when it sits exactly so. A rotation with |w| near 1 is no turn.
    const bool direct = live.size() == 1 && &live[0]->object() == o && b.driver != Driver::Merged &&
                        glm::length(centres[0] - b.com) < 1e-6f &&
                        std::abs(std::abs(rotations[0].w) - 1.0f) < 1e-6f;
    if (live.empty()) {
        // Bullet needs some shape even for a rigid body that has no colliders.
        b.shapes.push_back(std::make_unique<btEmptyShape>());
        shape = b.shapes.back().get();
    } else if (direct) {
        shape = b.shapes[0].get();
    } else {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(live.size()));
        for (std::size_t i = 0; i < live.size(); ++i) {
            // Children are added in the order of `live`, so Bullet's child index is also the index
            // into b.colliders.
            b.compound->addChildShape(btTransform(to_bt(rotations[i]), to_bt(centres[i] - b.com)), b.shapes[i].get());
        }
        shape = b.compound.get();
    }

    if (b.driver == Driver::Rigid) b.motion = b.rigid->is_kinematic ? Motion::Kinematic : Motion::Dynamic;
    else if (b.driver == Driver::Trigger) b.motion = b.rigid != nullptr ? Motion::Kinematic : Motion::Static;
    else b.motion = Motion::Static;

    const float mass = b.motion == Motion::Dynamic ? clamp_mass(b.rigid->mass) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (b.motion == Motion::Dynamic) {
        // Without a shape to measure, the body turns like a solid cube with sides of one unit,
        // whose inertia is m / 6 about each axis.
        if (live.empty()) inertia = btVector3(mass, mass, mass) / 6.0f;
        else shape->calculateLocalInertia(mass, inertia);
    }
    // Bullet reads a kinematic body's next pose from this motion state. Triggers carried by a
    // rigid body push nothing and do without it.
    const bool uses_target = b.motion == Motion::Kinematic && b.driver == Driver::Rigid;
    btRigidBody::btRigidBodyConstructionInfo info(mass, uses_target ? &b.target : nullptr, shape, inertia);
    info.m_friction = settings.friction;
    info.m_restitution = settings.restitution;
    info.m_linearSleepingThreshold = settings.sleep_linear;
    info.m_angularSleepingThreshold = settings.sleep_angular;
    const btTransform pose = body_pose(b);
    info.m_startWorldTransform = pose;
    // Must be set before the body is constructed, since Bullet takes the starting pose from the
    // motion state when there is one.
    b.target.pose = pose;
    b.bt = std::make_unique<btRigidBody>(info);
    b.bt->setWorldTransform(pose);
    b.bt->setInterpolationWorldTransform(pose);
    b.bt->setUserPointer(&b);
    int flags = b.bt->getCollisionFlags();
    if (b.motion == Motion::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (b.motion == Motion::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Bullet still finds the contacts of such a body but applies no push.
    if (b.is_trigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.bt->setCollisionFlags(flags);
    if (b.motion == Motion::Kinematic) b.bt->setActivationState(DISABLE_DEACTIVATION);

    // Layer and motion must be settled before add_to_world(), as adding the body makes the filter
    // read them.
    b.layer = b.driver == Driver::Merged ? b.group_layer : LayerMatrix::clamp_layer(o->layer());
    b.applied_kinematic = b.driver == Driver::Rigid && b.rigid->is_kinematic;
    b.applied_mass = mass;
    b.applied_drag = -1.0f;
    b.applied_angular_drag = -1.0f;
    // Real masks run from 0 to 7, so -1 makes configure_rigid() set the factors.
    b.applied_freeze = -1;
    b.applied_gravity = !(b.driver == Driver::Rigid && b.rigid->use_gravity);  // forces configure_rigid to apply it
    // Bullet gives a dynamic body the world's gravity as it is added, so the rigid body's own
    // gravity setting is applied after this.
    add_to_world(b);
    if (b.driver == Driver::Rigid) configure_rigid(b);
    if (keep_motion && b.motion == Motion::Dynamic) {
        b.bt->setLinearVelocity(keep_linear);
        b.bt->setAngularVelocity(keep_angular);
        // Comes last because configure_rigid() wakes the body when it applies gravity.
        if (keep_sleeping) b.bt->setActivationState(ISLAND_SLEEPING);
    }
    b.seen = ot.change_count();
    b.dirty = false;
    b.aabb_dirty = false;
    return true;
}

// Passes on just the settings that differ from those last applied, so calling it at each sync is
// cheap and does not wake a sleeping body for nothing.
void WorldState::configure_rigid(Body& b) {
    RigidBody& rb = *b.rigid;
    btRigidBody& bt = *b.bt;
    if (b.motion != Motion::Dynamic) return;
    const float mass = clamp_mass(rb.mass);
    // Compares the clamped mass, so a mass of 0 is not applied again at each sync.
    if (mass != b.applied_mass) {
        btVector3 inertia(mass / 6.0f, mass / 6.0f, mass / 6.0f);
        if (!b.colliders.empty()) bt.getCollisionShape()->calculateLocalInertia(mass, inertia);
        bt.setMassProps(mass, inertia);
        bt.updateInertiaTensor();
        b.applied_mass = mass;
    }
    if (rb.use_gravity != b.applied_gravity) {
        if (rb.use_gravity) {
            bt.setFlags(bt.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            bt.setGravity(world.getGravity());
        } else {
            // The flag stops Bullet from giving gravity back when the body is removed and added
            // again, as a change of layer does.
            bt.setFlags(bt.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            bt.setGravity(btVector3(0, 0, 0));
        }
        // A sleeping body would not react to the new gravity.
        bt.activate(true);
        b.applied_gravity = rb.use_gravity;
    }
    // Freezing x and z gives 1 | 4 = 5.
    const int freeze = (rb.freeze_rotation_x ? 1 : 0) | (rb.freeze_rotation_y ? 2 : 0) | (rb.freeze_rotation_z ? 4 : 0);
    if (freeze != b.applied_freeze) {
        bt.setAngularFactor(btVector3(rb.freeze_rotation_x ? 0.0f : 1.0f, rb.freeze_rotation_y ? 0.0f : 1.0f,
                                      rb.freeze_rotation_z ? 0.0f : 1.0f));
        // The factor holds back new spin but leaves the present one, so that is cleared on the
        // frozen axes.
        btVector3 w = bt.getAngularVelocity();
        if (rb.freeze_rotation_x) w.setX(0);
        if (rb.freeze_rotation_y) w.setY(0);
        if (rb.freeze_rotation_z) w.setZ(0);
        bt.setAngularVelocity(w);
        b.applied_freeze = freeze;
    }
    if (rb.drag != b.applied_drag || rb.angular_drag != b.applied_angular_drag) {
        bt.setDamping(damping_for(rb.drag), damping_for(rb.angular_drag));
        b.applied_drag = rb.drag;
        b.applied_angular_drag = rb.angular_drag;
    }
}

// Carries a move made by code over to Bullet.
void WorldState::follow_transform(Body& b) {
    const btTransform pose = body_pose(b);
    btRigidBody& bt = *b.bt;
    if (b.motion == Motion::Kinematic && b.driver == Driver::Rigid) {
        // Bullet takes the target at the step and derives the velocity that
        // pushes what lies in the way; a jump further than the teleport
        // distance moves it without a push.
        b.target.pose = pose;
        // The interpolation transform holds the pose Bullet measures the move from. Setting it to
        // the target makes the derived velocity zero.
        const float jump = (pose.getOrigin() - bt.getInterpolationWorldTransform().getOrigin()).length();
        if (jump > settings.teleport_distance) bt.setInterpolationWorldTransform(pose);
        bt.setWorldTransform(pose);  // queries before the step see it there
    } else {
        // What slept on a static collider, or where it lands, wakes up.
        if (b.motion == Motion::Static && b.in_world) wake_around(b);
        bt.setWorldTransform(pose);
        bt.setInterpolationWorldTransform(pose);
        if (b.motion == Motion::Dynamic) bt.activate(true);
    }
    // Must come before the second wake_around(), which reads the stored bounds and would otherwise
    // search the old place twice.
    if (b.in_world) world.updateSingleAabb(&bt);
    if (b.motion == Motion::Static && b.in_world) wake_around(b);
    b.seen = b.object->transform().change_count();
}

void WorldState::add_to_world(Body& b) {
    if (b.in_world || !b.bt) return;
    // Group 1 with all mask bits set lets everything through; PairFilter makes the real choice.
    world.addRigidBody(b.bt.get(), 1, -1);
    b.in_world = true;
    if (b.motion == Motion::Kinematic) b.bt->setActivationState(DISABLE_DEACTIVATION);
}

void WorldState::remove_from_world(Body& b) {
    if (!b.in_world || !b.bt) return;
    // Done before the removal, which destroys the broadphase proxy that wake_around() takes the
    // bounds from.
    wake_around(b);
    world.removeRigidBody(b.bt.get());
    b.in_world = false;
}

void WorldState::wake_around(Body& b) {
    // Bodies asleep on (or in) this one would otherwise hang in the air
    // when it goes or changes.
    struct Waker final : btBroadphaseAabbCallback {
        const btCollisionObject* self = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o != self && !o->isStaticOrKinematicObject() && o->getActivationState() == ISLAND_SLEEPING) {
                o->activate(true);
            }
            // True tells Bullet to go on with the next overlapping body.
            return true;
        }
    } waker;
    waker.self = b.bt.get();
    const btBroadphaseProxy* proxy = b.bt->getBroadphaseHandle();
    if (proxy == nullptr) return;
    // Resting bodies may sit a hair apart, so the search reaches a little beyond the bounds.
    const btVector3 slack(0.05f, 0.05f, 0.05f);
    broadphase.aabbTest(proxy->m_aabbMin - slack, proxy->m_aabbMax + slack, waker);
}

// Gives callers an up-to-date Bullet body between steps, syncing if it is missing or dirty. The
// result can be null, and since sync() may delete bodies, body_ is read again afterwards.
btRigidBody* WorldState::built(RigidBody& rb) {
    if (rb.body_ == nullptr) return nullptr;
    if (!rb.body_->bt || rb.body_->dirty) sync();
    return rb.body_ != nullptr ? rb.body_->bt.get() : nullptr;
}

// ---- Pair rules ------------------------------------------------------------------

bool WorldState::pair_allowed(const Body& a, const Body& b) const {
    // The parts of one rigid body never touch each other.
    if (a.rigid != nullptr && a.rigid == b.rigid) return false;
    if (!settings.layers.collides(a.layer, b.layer)) return false;
    const bool a_moves = a.motion != Motion::Static;
    const bool b_moves = b.motion != Motion::Static;
    // A trigger needs one side that can move; two static bodies are not paired.
    if (a.is_trigger() || b.is_trigger()) return a_moves || b_moves;
    // Solid bodies need a dynamic side, as contacts cannot push static or kinematic ones.
    return a.motion == Motion::Dynamic || b.motion == Motion::Dynamic;
}

bool WorldState::ignored_shapes(const btCollisionShape* s0, const btCollisionShape* s1) const {
    // Shapes without a collider tag, such as compounds, keep Bullet's default index of -1.
    if (ignored.empty() || s0->getUserIndex() <= 0 || s1->getUserIndex() <= 0) return false;
    const PairKey k = PairKey::of(static_cast<uint32_t>(s0->getUserIndex()), static_cast<uint32_t>(s0->getUserIndex2()),
                                  static_cast<uint32_t>(s1->getUserIndex()), static_cast<uint32_t>(s1->getUserIndex2()));
    return ignored.count(k) != 0;
}

void WorldState::ignore(Collider& a, Collider& b, bool on) {
    if (&a == &b) return;
    const PairKey k = PairKey::of(a, b);
    if (!on) {
        // The counts change only when the set does, so repeated calls leave them balanced.
        if (ignored.erase(k) != 0) {
            --a.ignore_count_;
            --b.ignore_count_;
        }
        return;
    }
    if (!ignored.insert(k).second) return;
    ++a.ignore_count_;
    ++b.ignore_count_;
    // Contacts the two already have are dropped; Bullet makes the pair's
    // contact state afresh (without them) at the next step.
    Body* ba = a.body_;
    Body* bb = b.body_;
    if (ba == nullptr || bb == nullptr || !ba->in_world || !bb->in_world) return;
    for (Body* side : {ba, bb}) {
        // Bodies asleep against each other must wake, or they would go on resting on a contact
        // that no longer counts.
        if (!side->bt->isStaticOrKinematicObject()) side->bt->activate(true);
    }
    btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
    if (btBroadphasePair* pair = cache->findPair(ba->bt->getBroadphaseHandle(), bb->bt->getBroadphaseHandle())) {
        cache->cleanOverlappingPair(*pair, &dispatcher);
    }
}

// Makes Bullet ask the filter again for each pair. Bodies near a removed one wake as well, through
// remove_from_world().
void WorldState::refilter_all() {
    for (auto& b : bodies) {
        if (!b->in_world) continue;
        remove_from_world(*b);
        add_to_world(*b);
    }
}

// ---- Stepping --------------------------------------------------------------------

void WorldState::step(double dt) {
    held_synced = false;  // a step moves bodies: whatever comes next syncs afresh
    sync();
    for (auto& bp : bodies) {
        Body& b = *bp;
        // Noted before the step, so a body that falls asleep during it still has its last pose
        // written back.
        b.was_active = b.in_world && b.motion == Motion::Dynamic && b.bt->isActive();
        // After the step the impact has already changed the velocity, so the speed for contact
        // reports is saved here.
        if (b.was_active) b.pre_velocity = to_glm(b.bt->getLinearVelocity());
    }
    // With no substeps allowed, Bullet advances by exactly dt in a single step.
    world.stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
    ++steps;
    // Poses are written before events go out, so handlers see the objects where the step left
    // them.
    write_back();
    collect_contacts();
    dispatch();
}

void WorldState::write_back() {
    for (auto& bp : bodies) {
        Body& b = *bp;
        if (!b.was_active) continue;
        SceneObject* o = b.object.get();
        if (o == nullptr) continue;
        const btTransform& t = b.bt->getWorldTransform();
        const glm::quat r = glm::normalize(to_glm(t.getRotation()));
        Transform& tr = o->transform();
        tr.set_rotation(r);
        // Undoes body_pose(): origin (4, 0, 0) less the turned offset (-1, 0, 0) gives back the
        // position (5, 0, 0).
        tr.set_position(to_glm(t.getOrigin()) - r * b.com);
        b.seen = tr.change_count();
        for (Collider* c : b.colliders) {
            // Without this the colliders would count as moved by code at the next sync and be
            // placed again.
            if (c != nullptr) c->seen_changes_ = c->transform().change_count();
        }
    }
}

void WorldState::collect_contacts() {
    touching_next.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // Bullet keeps a manifold while two bounds overlap, even when the shapes do not touch.
        if (points == 0) continue;
        Body* ba = body_of(m->getBody0());
        Body* bb = body_of(m->getBody1());
        if (ba == nullptr || bb == nullptr) continue;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            Collider* ca = ba->collider_at(p.m_index0);
            Collider* cb = bb->collider_at(p.m_index1);
            // A collider that has left its body gives null here.
            if (ca == nullptr || cb == nullptr) continue;
            const PairKey key = PairKey::of(*ca, *cb);
            // The insert has to run first, so that a lasting contact is carried into the new set.
            // A pair touching through steps 5 to 7 gives one event, at step 5; if it parts and
            // meets again, it gives another.
            if (!touching_next.insert(key).second || touching.count(key) != 0) continue;
            auto velocity = [](const Body& b) {
                // A body that was asleep has a stale pre_velocity, so it counts as standing still.
                if (b.motion == Motion::Dynamic) return b.was_active ? b.pre_velocity : glm::vec3(0.0f);
                if (b.motion == Motion::Kinematic) return to_glm(b.bt->getLinearVelocity());
                return glm::vec3(0.0f);
            };
            ContactEvent e;
            e.a = Ref<Collider>(ca);
            e.b = Ref<Collider>(cb);
            e.trigger = ba->is_trigger() || bb->is_trigger();
            e.point = to_glm(p.getPositionWorldOnB());
            e.normal_to_a = to_glm(p.m_normalWorldOnB);
            e.velocity_a = velocity(*ba);
            e.velocity_b = velocity(*bb);
            events.push_back(std::move(e));
        }
    }
    // This step's pairs become the ones the next step compares against.
    touching.swap(touching_next);
}

void WorldState::dispatch() {
    std::vector<ContactEvent> batch;
    // Swapped out so the list being walked stays fixed while handlers run.
    batch.swap(events);
    for (const ContactEvent& e : batch) {
        // A pair whose object an earlier handler destroyed or switched off is
        // not reported; one that starts is reported to both sides in full.
        if (!alive(e.a.get()) || !alive(e.b.get())) continue;
        deliver(e, true);
        deliver(e, false);
    }
}

void WorldState::deliver(const ContactEvent& e, bool side_a) {
    Collider* self = (side_a ? e.a : e.b).get();
    Collider* other = (side_a ? e.b : e.a).get();
    if (self == nullptr || other == nullptr) return;

    Collision info;
    info.collider = Ref<Component>(other);
    RigidBody* other_rb = other->body_ != nullptr ? other->body_->rigid : nullptr;
    // A collider that belongs to a rigid body is reported as that body's object, not as the child
    // that holds the shape.
    info.other = Ref<SceneObject>(other_rb != nullptr ? &other_rb->object() : &other->object());
    info.point = e.point;
    // Each side gets the normal pointing towards itself.
    info.normal = side_a ? e.normal_to_a : -e.normal_to_a;
    // The other's velocity as seen from this side: standing still while the other falls at (0, -5,
    // 0) gives (0, -5, 0).
    info.relative_velocity = side_a ? e.velocity_b - e.velocity_a : e.velocity_a - e.velocity_b;
    const Ref<Collider> other_ref = side_a ? e.b : e.a;

    // The collider's object, then its rigid body's object when that differs.
    std::vector<Ref<SceneObject>> receivers{Ref<SceneObject>(&self->object())};
    RigidBody* self_rb = self->body_ != nullptr ? self->body_->rigid : nullptr;
    if (self_rb != nullptr && &self_rb->object() != &self->object()) receivers.emplace_back(&self_rb->object());

    for (const auto& receiver : receivers) {
        SceneObject* o = receiver.get();
        if (o == nullptr) continue;
        std::vector<Ref<Component>> targets;
        targets.reserve(o->components().size());
        // Copied as Refs, because a handler may add, remove or destroy components during the loop.
        for (const auto& c : o->components()) targets.emplace_back(c.get());
        for (const auto& t : targets) {
            Component* c = t.get();
            if (c == nullptr || !c->is_active_and_enabled()) continue;
            // Looked up again before each call, since the previous handler may have destroyed the
            // other collider.
            Collider* now_other = other_ref.get();
            if (now_other == nullptr) return;
            if (e.trigger) {
                engine.safe_call(c, "on_trigger_enter", [&] { c->on_trigger_enter(*now_other); });
            } else {
                engine.safe_call(c, "on_collision_enter", [&] { c->on_collision_enter(info); });
            }
        }
    }
}
}  // namespace ish::physics_detail
