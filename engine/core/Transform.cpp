/*
 * Keeps a tree of transforms in which the local values are the source and the world matrix is
 * worked out on demand. Local setters store a value and call mark_dirty, which counts the change
 * and passes it to a watcher and to everything below; world_matrix rebuilds later, parent first.
 * World setters convert into the parent's space and end in the local setters. World rotation and
 * scale are multiplied up the parent chain instead of being read from the matrix.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace ish {
namespace {

// fmod keeps the sign, so -90 becomes 270. Values within 1e-4 of a full turn become 0, so a tiny
// negative angle does not read back as almost 360.
float wrap_degrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}

}  // namespace

glm::quat quat_from_euler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

// Reads the angles off the turned axes: forward.y is -sin(pitch), forward.x and forward.z give
// yaw, and right.y and up.y are the sine and cosine of roll, both times cos(pitch).
glm::vec3 euler_from_quat(const glm::quat& q) {
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    const glm::vec3 r = q * glm::vec3(1, 0, 0);
    const glm::vec3 u = q * glm::vec3(0, 1, 0);
    // Rounding can push the sine just past 1, where asin would return NaN.
    const float sx = std::clamp(-f.y, -1.0f, 1.0f);
    const float x = std::asin(sx);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis;
        // put it all in yaw.
        y = std::atan2(-r.z, r.x);
    }
    return {wrap_degrees(glm::degrees(x)), wrap_degrees(glm::degrees(y)), wrap_degrees(glm::degrees(z))};
}

Transform::~Transform() {
    if (noted_ && watch_list_ != nullptr) std::erase(*watch_list_, this);
}

void Transform::watch(std::vector<Transform*>& list) {
    watch_list_ = &list;
    watched_ = true;
    ++watchers_;
}

// Only the call that brings the count to zero takes the transform off the list; calls beyond that
// do nothing.
void Transform::unwatch() {
    if (watchers_ == 0 || --watchers_ != 0) return;
    if (noted_) std::erase(*watch_list_, this);
    noted_ = false;
    watched_ = false;
    watch_list_ = nullptr;
}

void Transform::mark_dirty_rest() {
    note_change();
    if (has_children_) mark_children_dirty();
}

void Transform::mark_children_dirty() {
    for (Transform* c : children_) c->mark_dirty();
}

void Transform::set_local_rotation(const glm::quat& q) {
    local_rotation_ = glm::normalize(q);
    mark_dirty();
}

void Transform::set_local_scale(const glm::vec3& s) {
    local_scale_ = s;
    mark_dirty();
}

glm::mat4 Transform::local_matrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), local_position_);
    m *= glm::mat4_cast(local_rotation_);
    return glm::scale(m, local_scale_);
}

// Every change marks the whole subtree, so a clean flag here means no ancestor has moved since the
// matrix was built.
const glm::mat4& Transform::world_matrix() const {
    if (dirty_) {
        world_ = parent_ != nullptr ? parent_->world_matrix() * local_matrix() : local_matrix();
        dirty_ = false;
    }
    return world_;
}

glm::vec3 Transform::child_position() const { return glm::vec3(world_matrix()[3]); }

glm::quat Transform::child_rotation() const {
    glm::quat q = local_rotation_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) q = p->local_rotation_ * q;
    return q;
}

// Multiplies axis by axis and ignores rotation: under a parent scaled (2, 1, 1), a child yawed 90
// degrees still reports x doubled, though the matrix stretches its z.
glm::vec3 Transform::lossy_scale() const {
    glm::vec3 s = local_scale_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) s *= p->local_scale_;
    return s;
}

// Needs a parent; set_position handles roots itself.
void Transform::set_child_position(const glm::vec3& p) {
    set_local_position(glm::vec3(glm::inverse(parent_->world_matrix()) * glm::vec4(p, 1.0f)));
}

void Transform::set_rotation(const glm::quat& q) {
    if (parent_ == nullptr) {
        set_local_rotation(q);
    } else {
        // World rotation is parent * local, so the parent's part is undone on the left.
        set_local_rotation(glm::inverse(parent_->rotation()) * q);
    }
}

glm::vec3 Transform::transform_point(const glm::vec3& p) const {
    return glm::vec3(world_matrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::inverse_transform_point(const glm::vec3& p) const {
    return glm::vec3(glm::inverse(world_matrix()) * glm::vec4(p, 1.0f));
}

void Transform::translate(const glm::vec3& delta, Space space) {
    // Self turns the delta but does not scale it: (0, 0, 1) moves one world unit forward at any
    // scale.
    const glm::vec3 world_delta = space == Space::Self ? rotation() * delta : delta;
    set_position(position() + world_delta);
}

void Transform::rotate(const glm::vec3& degrees, Space space) {
    const glm::quat q = quat_from_euler(degrees);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes, on the left about the
        // world's.
        set_local_rotation(local_rotation_ * q);
    } else {
        set_rotation(q * rotation());
    }
}

void Transform::rotate_around(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    if (glm::length(axis) < 1e-12f) return;
    const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Turns the offset from the point, then the object by the same rotation: 90 degrees about +Y
    // through the origin takes (0, 0, 1) to (1, 0, 0).
    set_position(point + q * (position() - point));
    set_rotation(q * rotation());
}

void Transform::look_at(const glm::vec3& target, const glm::vec3& up) {
    glm::vec3 f = target - position();
    if (glm::length(f) < 1e-6f) return;
    f = glm::normalize(f);
    glm::vec3 r = glm::cross(up, f);
    // The cross product vanishes when up and forward are parallel, so world Z stands in for up,
    // and if forward lies along Z too, right becomes +X.
    if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    set_rotation(glm::quat_cast(m));
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= child_count()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// Takes the first child with each name and never backtracks to a later namesake. An empty path
// returns this transform, and a trailing slash is ignored.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_) {
            if (c->owner_->name == part) {
                next = c;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(at);
}

int Transform::sibling_index() const {
    if (parent_ == nullptr) return owner_->root_index();
    const auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

// A transform counts as a child of itself, which lets set_parent refuse itself as parent with the
// same test.
bool Transform::is_child_of(const Transform& ancestor) const {
    for (const Transform* p = this; p != nullptr; p = p->parent_) {
        if (p == &ancestor) return true;
    }
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

void Transform::set_parent(Transform* parent, bool keep_world) {
    if (parent == parent_) return;
    if (parent != nullptr && parent->is_child_of(*this)) return;  // would make a cycle
    // World values must be read before the links change, as they depend on the old parent.
    const glm::vec3 world_pos = position();
    const glm::quat world_rot = rotation();
    const glm::vec3 world_scale = lossy_scale();
    Transform* old = parent_;
    if (old != nullptr) {
        std::erase(old->children_, this);
        old->has_children_ = !old->children_.empty();
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
        parent_->has_children_ = true;
    }
    if (keep_world) {
        if (parent_ == nullptr) {
            local_position_ = world_pos;
            local_rotation_ = world_rot;
            local_scale_ = world_scale;
        } else {
            local_position_ = glm::vec3(glm::inverse(parent_->world_matrix()) * glm::vec4(world_pos, 1.0f));
            local_rotation_ = glm::normalize(glm::inverse(parent_->rotation()) * world_rot);
            const glm::vec3 ps = parent_->lossy_scale();
            // A zero parent scale divides by 1 instead; otherwise world scale 6 under a parent of
            // 2 gives local 3.
            local_scale_ = world_scale / glm::vec3(ps.x == 0 ? 1 : ps.x, ps.y == 0 ? 1 : ps.y, ps.z == 0 ? 1 : ps.z);
        }
    }
    mark_dirty();
    // Told last, when both child lists and the local values are final; old is null for a former
    // root.
    owner_->parent_changed(old);
}

}  // namespace ish
