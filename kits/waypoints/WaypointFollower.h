#pragma once
// Moves its object along a waypoint path at `speed` world units per second of
// game time.
//
// Each frame the follower walks speed × frame time toward the waypoint it is
// heading for, landing exactly on it when it is that close or closer (the rest
// of the step is not carried over); within 0.001 units of it, it heads for the
// following one. At the last waypoint a closed path goes on to the first; an
// open path ends there and the follower stops. With `orient_to_path` the
// object faces the waypoint it is heading for after every step. A curved path
// is followed along a smooth curve through the waypoints instead of straight
// lines between them (WaypointPath::curve_points).
//
// Scene file (defaults shown):
//   {"type": "WaypointFollower", "path": null, "curved": false, "close_path": false,
//    "orient_to_path": true, "speed": 5, "follow_on_start": true, "start_point": 0}
// With `follow_on_start` and a path, the follower takes its path when it
// starts (unless code gave it one before), heading first for waypoint
// `start_point` (so walkers placed along a loop go on from where they stand). Operations by name: "Pause",
// "Resume", "ChangeSpeed" (float), "SetPath" (the path's object).
#include "engine/core/Component.h"
#include "kits/waypoints/WaypointPath.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <vector>

namespace ish {

class WaypointFollower : public Component {
    // The fields every step reads come first, so that they share the
    // component's first two cache lines with the engine's flags.
    bool following_ = false;
    bool paused_ = false;
    // The facing last set by face_next, to skip turning again to the same one.
    bool faced_ = false;

public:
    bool orient_to_path = true;
    float speed = 5.0f;  // world units per second

private:
    int next_ = 0;
    // The stretch being walked: toward point `stretch_` (-1: none) at
    // stretch_point_, in direction dir_, left_ units still to go, and where
    // the last step left the object.
    int stretch_ = -1;
    // The object's change count (Transform::change_count) when the last step
    // left it at left_at_ facing point next_ (faced_rotation_): while the
    // count is the same nothing else has moved or turned it since, and the
    // next step needs neither comparison. kUnsettled when that is not known.
    static constexpr uint64_t kUnsettled = ~uint64_t{0};
    uint64_t settled_ = kUnsettled;
    float left_ = 0.0f;
    glm::vec3 dir_{0.0f};
    glm::vec3 left_at_{0.0f};
    int faced_index_ = -1;
    glm::quat faced_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<glm::vec3> points_;

public:
    Ref<WaypointPath> path;
    bool curved = false;
    bool close_path = false;
    bool follow_on_start = true;
    int start_point = 0;  // the waypoint headed for first when the path is taken on start

    // Stops any movement, takes `new_path` (read now) and starts following it
    // from its first waypoint. An empty path leaves the follower standing.
    void set_path(WaypointPath& new_path, bool is_curved);
    void SetPath(Ref<SceneObject> path_object);
    void set_close_path(bool on);
    void set_orient_to_path(bool on) { orient_to_path = on; }
    void ChangeSpeed(float new_speed) { speed = new_speed; }
    // Holds the object where it is; Resume goes on from there.
    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }

    // Heads for point `index` of the followed points next (the waypoints, or
    // the curve's points on a curved path); out-of-range values are clamped.
    void set_next_point(int index);
    [[nodiscard]] int next_point() const { return next_; }
    [[nodiscard]] bool paused() const { return paused_; }
    // Following a path (set, not yet at the end of an open one).
    [[nodiscard]] bool following() const { return following_; }
    // The points being followed, in world space.
    [[nodiscard]] const std::vector<glm::vec3>& followed_points() const { return points_; }

    void start() override;
    void update() override;

private:
    void rebuild_points();
    // Turns toward point next_; false when the object is on it (no turn).
    bool face_next();
    // Every step but the settled one (see settled_).
    void walk(Transform& tr, float step);

    Ref<WaypointPath> followed_;  // the path points_ came from
    bool given_path_ = false;     // set_path ran (start leaves it alone)
    glm::vec3 stretch_point_{0.0f};
};

}  // namespace ish
