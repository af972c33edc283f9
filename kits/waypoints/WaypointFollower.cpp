#include "kits/waypoints/WaypointFollower.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

#include <algorithm>

namespace ish {

ISH_REGISTER_TYPE(WaypointFollower) {
    t.field("path", &WaypointFollower::path);
    t.field("curved", &WaypointFollower::curved);
    t.field("close_path", &WaypointFollower::close_path);
    t.field("orient_to_path", &WaypointFollower::orient_to_path);
    t.field("speed", &WaypointFollower::speed);
    t.field("follow_on_start", &WaypointFollower::follow_on_start);
    t.field("start_point", &WaypointFollower::start_point);
    t.op("Pause", &WaypointFollower::Pause);
    t.op("Resume", &WaypointFollower::Resume);
    t.op("ChangeSpeed", &WaypointFollower::ChangeSpeed);
    t.op("SetPath", &WaypointFollower::SetPath);
}

namespace {
constexpr float kArrived = 0.001f;  // world units: at a waypoint
constexpr float kNear = 0.01f;      // world units: close enough to measure exactly
constexpr int kCurveSteps = 8;      // points per span of a curved path

// A root object's world position and rotation are its local ones, read
// without a call: this runs for every walker every frame.
glm::vec3 world_position(const Transform& t) { return t.parent() == nullptr ? t.local_position() : t.position(); }
glm::quat world_rotation(const Transform& t) { return t.parent() == nullptr ? t.local_rotation() : t.rotation(); }
}

void WaypointFollower::set_path(WaypointPath& new_path, bool is_curved) {
    path = Ref<WaypointPath>(&new_path);
    curved = is_curved;
    followed_ = path;
    given_path_ = true;
    paused_ = false;
    next_ = 0;
    stretch_ = -1;
    rebuild_points();
    following_ = !points_.empty();
}

void WaypointFollower::SetPath(Ref<SceneObject> path_object) {
    set_path(path_object.require("path").require_component<WaypointPath>(), curved);
}

void WaypointFollower::set_close_path(bool on) {
    if (close_path == on) return;
    close_path = on;
    // A curve gains or loses its closing span.
    if (curved && followed_) {
        rebuild_points();
        stretch_ = -1;
        next_ = std::min(next_, std::max(0, static_cast<int>(points_.size()) - 1));
    }
}

void WaypointFollower::set_next_point(int index) {
    if (points_.empty()) return;
    next_ = std::clamp(index, 0, static_cast<int>(points_.size()) - 1);
    stretch_ = -1;
    following_ = true;
}

void WaypointFollower::rebuild_points() {
    WaypointPath* p = followed_.get();
    if (p == nullptr) {
        points_.clear();
        return;
    }
    points_ = curved ? p->curve_points(close_path, kCurveSteps) : p->points();
}

void WaypointFollower::start() {
    if (given_path_ || !follow_on_start) return;
    if (WaypointPath* p = path.get()) {
        set_path(*p, curved);
        // A curve has kCurveSteps points per span: start at the waypoint's point.
        set_next_point(curved ? start_point * kCurveSteps : start_point);
    }
}

bool WaypointFollower::face_next() {
    Transform& tr = transform();
    const glm::vec3& target = points_[static_cast<std::size_t>(next_)];
    const glm::vec3 d = target - tr.position();
    const float len = glm::length(d);
    if (len < 1e-6f) return false;
    tr.look_at(target);
    faced_ = true;
    faced_index_ = next_;
    faced_rotation_ = world_rotation(tr);
    return true;
}

void WaypointFollower::update() {
    if (!following_ || paused_ || points_.empty()) return;
    Transform& tr = object().transform();
    const float step = speed * static_cast<float>(Engine::current().clock.delta);
    // The common case, in a few instructions: a root object that nothing
    // else has moved or turned since the last step, one step along its
    // stretch and still short of the point. The same step as in walk(),
    // without the cases that cannot occur.
    if (tr.change_count() == settled_ && orient_to_path && tr.parent() == nullptr && step > 0.0f &&
        stretch_ == next_ && left_ > step + kNear) {
        const float left = left_ - step;
        if (!(left < kNear)) {
            const glm::vec3 next = tr.local_position() + dir_ * step;
            left_ = left;
            tr.set_local_position(next);
            left_at_ = next;
            settled_ = tr.change_count();
            return;
        }
    }
    walk(tr, step);
}

void WaypointFollower::walk(Transform& tr, float step) {
    settled_ = kUnsettled;
    // A root object that nothing else has moved, one step along its stretch
    // and still short of the point: the same steps as below, without the
    // cases that cannot occur.
    if (tr.parent() == nullptr && step > 0.0f && stretch_ == next_ && left_ > step + kNear) {
        const glm::vec3 at = tr.local_position();
        const float left = left_ - step;
        if (at == left_at_ && !(left < kNear)) {
            const glm::vec3 next = at + dir_ * step;
            left_ = left;
            tr.set_local_position(next);
            left_at_ = next;
            if (!orient_to_path) return;
            if (!(faced_ && faced_index_ == next_ && tr.local_rotation() == faced_rotation_) && !face_next()) return;
            settled_ = tr.change_count();
            return;
        }
    }
    glm::vec3 here = world_position(tr);
    // Nothing else has moved the object since the last step: the stretch
    // toward the same point goes on in the same direction, with the same
    // facing (and the point is the one kept with the stretch, so the
    // points' own storage is not read every frame).
    const bool unmoved = stretch_ == next_ && here == left_at_;
    glm::vec3 target = stretch_point_;
    if (!unmoved) {
        target = points_[static_cast<std::size_t>(next_)];
        const glm::vec3 d = target - here;
        left_ = glm::length(d);
        dir_ = left_ > 0.0f ? d / left_ : glm::vec3(0.0f);
        stretch_ = next_;
        stretch_point_ = target;
    } else if (left_ < step + kNear) {
        // Near the point the decisions below use the exact distance.
        left_ = glm::length(target - here);
    }
    bool arrived = false;
    if (left_ <= step) {
        here = target;
        left_ = 0.0f;
        arrived = true;
    } else if (step > 0.0f) {
        here += dir_ * step;
        left_ -= step;
        if (left_ < kNear) {
            left_ = glm::length(target - here);
            arrived = left_ < kArrived;
        }
    } else {
        arrived = left_ < kArrived;
    }
    if (step > 0.0f) tr.set_position(here);
    left_at_ = tr.parent() == nullptr ? here : tr.position();
    if (arrived) {
        stretch_ = -1;
        ++next_;
        if (next_ >= static_cast<int>(points_.size())) {
            if (close_path) {
                next_ = 0;
            } else {
                next_ = static_cast<int>(points_.size()) - 1;
                following_ = false;
                return;
            }
        }
    }
    if (!orient_to_path) return;
    if (!(unmoved && !arrived && faced_ && faced_index_ == next_ && world_rotation(tr) == faced_rotation_) && !face_next()) {
        return;
    }
    if (tr.parent() == nullptr) settled_ = tr.change_count();
}

}  // namespace ish
