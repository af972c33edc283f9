/*
 * Corrects an object's position after code has moved it, so that it does not end up inside static
 * colliders. Enabling puts the component in the world state's mover list and disabling takes it
 * out. settle() compares the object's position with the one stored by the previous settle, sweeps
 * between them, writes the result to the transform and then pushes out remaining overlaps. The
 * stored position becomes the start of the next sweep, so it is dropped wherever that start would
 * be stale.
 */
#include "engine/physics/SolidMotion.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ShapePart.h"
#include "engine/physics/detail/WorldState.h"

#include <algorithm>

namespace ish {

ISH_REGISTER_TYPE(SolidMotion) {
    t.field("skin", &SolidMotion::skin);
    t.field("slop", &SolidMotion::slop);
    t.field("max_sweep", &SolidMotion::max_sweep);
    t.field("size", &SolidMotion::size);
    t.field("center", &SolidMotion::center);
}

namespace {
constexpr int kSlides = 3;     // surfaces one move may slide along
constexpr int kPushes = 4;     // push-outs per frame
constexpr float kTiny = 1e-5f;  // world units: no move at all
}  // namespace

Collider* SolidMotion::collider() const {
    const SceneObject& o = object();
    // The list is fetched again only when the component counter has moved. The starting value of
    // `colliders_seen_` is the largest uint64_t, so the first call fetches.
    if (colliders_seen_ != o.component_changes()) {
        colliders_ = o.get_components<Collider>();
        colliders_seen_ = o.component_changes();
    }
    for (Collider* c : colliders_) {
        // Checked on each call and not cached, so switching a collider off or making it a trigger
        // takes effect without a new list.
        if (!c->is_trigger() && c->enabled()) return c;
    }
    return nullptr;
}

bool SolidMotion::settle(PhysicsWorld& world) {
    Collider* c = collider();
    const bool own_box = size.x > 0.0f && size.y > 0.0f && size.z > 0.0f;
    if (c == nullptr && !own_box) {
        has_settled_ = false;
        return false;
    }
    // Must come before the casts and overlap tests below, which do not sync themselves.
    world.sync();
    physics_detail::WorldState& state = world.state();
    Transform& t = transform();
    // The shape as the object stands now, shifted by `offset`.
    const auto shape = [&](const glm::vec3& offset) {
        physics_detail::QueryShape q;
        if (own_box) {
            ShapePart box;
            box.kind = ShapeKind::Box;
            box.center = center;
            box.half_extents = size * 0.5f;
            q = physics_detail::query_shape(box, t);
        } else {
            q = physics_detail::query_shape(*c);
        }
        q.pose.setOrigin(q.pose.getOrigin() + physics_detail::to_bt(offset));
        return q;
    };
    QueryFilter walls;
    walls.static_only = true;
    walls.ignore = &object();

    const glm::vec3 wanted = t.position();
    glm::vec3 at = wanted;
    const glm::vec3 move = wanted - settled_;
    const float length = glm::length(move);
    if (has_settled_ && length > kTiny && length <= max_sweep) {
        // Sweep from last frame's place; the shape stands at `wanted`, so
        // casts start at an offset from it.
        at = settled_;
        glm::vec3 remaining = move;
        for (int i = 0; i < kSlides && glm::length(remaining) > kTiny; ++i) {
            // The transform stays at `wanted` during the sweep, so the offset brings the shape
            // back to `at`: from x = 0 to x = 3 the first cast starts at offset -3.
            const std::optional<RayHit> hit = physics_detail::cast_shape(state, shape(at - wanted), remaining, walls);
            if (!hit) {
                at += remaining;
                break;
            }
            const float l = glm::length(remaining);
            const glm::vec3 dir = remaining / l;
            // The clamp keeps a hit closer than `skin` from moving the object backwards.
            const float travel = std::clamp(hit->distance - skin, 0.0f, l);
            at += dir * travel;
            glm::vec3 rest = dir * (l - travel);
            const float into = glm::dot(rest, hit->normal);
            // Removes the part of the rest that goes into the surface. With a move of (3, 0, 4), a
            // wall normal of (-1, 0, 0) and a travel of 2, the rest is (1.8, 0, 2.4), `into` is
            // -1.8, and (0, 0, 2.4) slides on.
            if (into < 0.0f) rest -= hit->normal * into;
            remaining = rest;
        }
    }
    if (at != wanted) t.set_position(at);

    for (int i = 0; i < kPushes; ++i) {
        const std::vector<Penetration> overlaps =
            physics_detail::shape_penetrations(state, shape(glm::vec3(0.0f)), walls, slop);
        if (overlaps.empty()) break;
        // Only the deepest overlap is resolved per pass, because that push may also clear or
        // change the others; the next pass measures afresh.
        const auto deepest = std::max_element(overlaps.begin(), overlaps.end(),
                                              [](const Penetration& a, const Penetration& b) { return a.depth < b.depth; });
        t.set_position(t.position() + deepest->normal * (deepest->depth + skin));
    }

    settled_ = t.position();
    has_settled_ = true;
    const bool changed = glm::length(settled_ - wanted) > kTiny;
    if (changed) ++corrections_;
    return changed;
}

void SolidMotion::on_enable() {
    has_settled_ = false;
    auto* w = physics_detail::current_state();
    // An index of 0 or more means it is already listed, so a repeated enable does not add it
    // twice.
    if (w == nullptr || list_index_ >= 0) return;
    list_index_ = static_cast<int>(w->solid_movers.size());
    w->solid_movers.push_back(this);
}

void SolidMotion::on_disable() {
    has_settled_ = false;
    auto* w = physics_detail::current_state();
    if (w == nullptr || list_index_ < 0) {
        list_index_ = -1;
        return;
    }
    auto& list = w->solid_movers;
    const auto i = static_cast<std::size_t>(list_index_);
    // Guards against an index that no longer matches the current state's list.
    if (i < list.size() && list[i] == this) {
        // The last mover fills the gap, so its index must be updated: removing A from [A, B, C]
        // leaves [C, B] with C at 0. This changes the order of the list.
        list[i] = list.back();
        list[i]->list_index_ = static_cast<int>(i);
        list.pop_back();
    }
    list_index_ = -1;
}

}  // namespace ish
