#pragma once
// Hit-point bars over the targets on the HUD, big enough to read on a phone:
// a bar (a copy of the UI element `Template`, whose child "Fill" is a
// horizontally filled Image) floats above the middle of each target the
// player has hurt in the last `show_seconds` of real time, and above the
// target the guns have locked, while it is within `max_distance` world units
// of the camera and in front of it. Targets are the objects tagged "Enemy",
// "tank", "tank1", "tank2" or "tank3" with hit points; a target's full hit
// points are the most it was seen with. Bars are made as needed, kept for
// reuse and hidden when not in use.
//
// Scene file (defaults shown):
//   {"type": "TargetBars", "Template": null, "max_distance": 140, "show_seconds": 4, "lift": 44}
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace ish {
class Engine;
}  // namespace ish
class DamageManager;

class TargetBars : public ish::Component {
public:
    ish::Ref<ish::SceneObject> Template;
    float max_distance = 140.0f;  // world units from the camera
    float show_seconds = 4.0f;    // real seconds after a hit
    float lift = 44.0f;           // canvas units the bar floats above the target's middle

    void start() override;
    void late_update() override;

    // Bars on screen now (for tests).
    [[nodiscard]] int shown() const { return shown_; }

private:
    struct Tracked {
        ish::Ref<ish::SceneObject> target;
        ish::Ref<DamageManager> hit_points;
        int full = 0;
        int hp = 0;
        double hit_at = -1e9;
    };
    // The target the player's guns have locked, if any: the lock of the
    // first live seeking launcher that has one, in the order they came to life.
    ish::SceneObject* locked_target(ish::Engine& engine);

    std::vector<Tracked> tracked_;
    std::vector<Tracked> next_;  // this frame's list while it is made
    std::vector<ish::Ref<ish::SceneObject>> bars_;
    int shown_ = 0;
};
