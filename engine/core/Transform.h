#pragma once
// Position, rotation and scale of a scene object in its parent's space, and the
// world values computed from them.
//
// Axes: +X right, +Y up, +Z forward. Euler angles are in degrees and applied
// Z (roll), then X (pitch), then Y (yaw): rotation = Ry · Rx · Rz. Under this
// convention a positive yaw turns the forward axis toward +X (right), a positive
// pitch lowers the nose (forward toward -Y), and a positive roll lifts the
// right side (+X toward +Y). Euler angles read back lie in [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string_view>
#include <vector>

namespace ish {

class SceneObject;

[[nodiscard]] glm::quat quat_from_euler(const glm::vec3& degrees);
[[nodiscard]] glm::vec3 euler_from_quat(const glm::quat& q);

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] SceneObject& object() const { return *owner_; }

    // Local values, relative to the parent.
    [[nodiscard]] const glm::vec3& local_position() const { return local_position_; }
    [[nodiscard]] const glm::quat& local_rotation() const { return local_rotation_; }
    [[nodiscard]] const glm::vec3& local_scale() const { return local_scale_; }
    [[nodiscard]] glm::vec3 local_euler_angles() const { return euler_from_quat(local_rotation_); }
    void set_local_position(const glm::vec3& p) {
        local_position_ = p;
        mark_dirty();
    }
    void set_local_rotation(const glm::quat& q);
    void set_local_scale(const glm::vec3& s);
    void set_local_euler_angles(const glm::vec3& degrees) { set_local_rotation(quat_from_euler(degrees)); }

    // World values. A root's are its local ones, read inline; below a
    // parent the world matrix is kept until something above or here moves.
    [[nodiscard]] glm::vec3 position() const { return parent_ == nullptr ? local_position_ : child_position(); }
    [[nodiscard]] glm::quat rotation() const { return parent_ == nullptr ? local_rotation_ : child_rotation(); }
    [[nodiscard]] glm::vec3 euler_angles() const { return euler_from_quat(rotation()); }
    [[nodiscard]] glm::vec3 lossy_scale() const;
    void set_position(const glm::vec3& p) {
        if (parent_ == nullptr) set_local_position(p);
        else set_child_position(p);
    }
    void set_rotation(const glm::quat& q);
    void set_euler_angles(const glm::vec3& degrees) { set_rotation(quat_from_euler(degrees)); }

    [[nodiscard]] glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    [[nodiscard]] glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    [[nodiscard]] glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Matrices: local → parent, and local → world.
    [[nodiscard]] glm::mat4 local_matrix() const;
    [[nodiscard]] const glm::mat4& world_matrix() const;

    [[nodiscard]] glm::vec3 transform_point(const glm::vec3& p) const;
    [[nodiscard]] glm::vec3 inverse_transform_point(const glm::vec3& p) const;
    [[nodiscard]] glm::vec3 transform_direction(const glm::vec3& d) const { return rotation() * d; }
    [[nodiscard]] glm::vec3 inverse_transform_direction(const glm::vec3& d) const {
        return glm::inverse(rotation()) * d;
    }

    // Moves by `delta`, in the object's own axes (Self) or in world axes.
    void translate(const glm::vec3& delta, Space space = Space::Self);
    // Rotates by Euler angles in degrees, about the object's own axes or the world's.
    void rotate(const glm::vec3& degrees, Space space = Space::Self);
    // Rotates about a world axis through a world point.
    void rotate_around(const glm::vec3& point, const glm::vec3& axis, float degrees);
    // Turns the forward axis toward `target`, keeping `up` as close as possible.
    void look_at(const glm::vec3& target, const glm::vec3& up = glm::vec3(0, 1, 0));

    // Hierarchy. set_parent keeps the world position and rotation when
    // `keep_world` is set (the usual case), else keeps the local values.
    [[nodiscard]] Transform* parent() const { return parent_; }
    void set_parent(Transform* parent, bool keep_world = true);
    [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }
    [[nodiscard]] int child_count() const { return static_cast<int>(children_.size()); }
    [[nodiscard]] Transform* child(int index) const;
    // Finds a descendant by a path of names ("a/b/c"), active or not.
    [[nodiscard]] Transform* find(std::string_view path) const;
    [[nodiscard]] int sibling_index() const;
    [[nodiscard]] bool is_child_of(const Transform& ancestor) const;
    [[nodiscard]] Transform& root();

    // Raised on every change of the world matrix; the physics module uses it
    // to notice code moving kinematic bodies.
    [[nodiscard]] uint64_t change_count() const { return changes_; }

    // For a system that keeps its own copy of where things are (the physics
    // world) and wants to look only at what changed. While watched, a change
    // of the world matrix (this transform's or an ancestor's) or a call to
    // note_change() puts this transform on the watcher's `list` once, until
    // the watcher calls clear_note(). Watches are counted; every watch()
    // needs an unwatch() while the list is alive, and all watches of one
    // transform name the same list. A transform noted on a list takes itself
    // off it when destroyed.
    void watch(std::vector<Transform*>& list);
    void unwatch();
    void note_change() {
        if (watched_ && !noted_) {
            noted_ = true;
            watch_list_->push_back(this);
        }
    }
    void clear_note() { noted_ = false; }

private:
    friend class Engine;
    friend class SceneObject;
    // Inline, and short when nothing watches and nothing hangs below: every
    // move of every walker runs it.
    void mark_dirty() {
        ++changes_;
        dirty_ = true;
        if (watched_ || has_children_) [[unlikely]] mark_dirty_rest();
    }
    // The watcher's note and the children's marks.
    void mark_dirty_rest();
    void mark_children_dirty();
    [[nodiscard]] glm::vec3 child_position() const;
    [[nodiscard]] glm::quat child_rotation() const;
    void set_child_position(const glm::vec3& p);

    // What every frame reads first, together (in its object's first cache
    // line); then what a move writes besides the position.
    Transform* parent_ = nullptr;
    glm::vec3 local_position_{0.0f};
    glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool dirty_ = true;
    bool watched_ = false;       // watch_list_ is set
    bool noted_ = false;         // on watch_list_
    bool has_children_ = false;  // children_ is not empty (read by every move)
    uint64_t changes_ = 0;
    std::vector<Transform*> children_;
    glm::vec3 local_scale_{1.0f};
    SceneObject* owner_;
    mutable glm::mat4 world_{1.0f};
    std::vector<Transform*>* watch_list_ = nullptr;
    uint32_t watchers_ = 0;
};

}  // namespace ish
