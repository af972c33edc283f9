#pragma once
// The hit marker: when a shot of the player's takes hit points off a target
// (an object tagged "Enemy", "tank", "tank1", "tank2" or "tank3" with hit
// points), the UI element `Marker` flashes on the middle of that target for
// `show_seconds` of real time, a little larger at first, and `tick` plays
// once on the audio source of the component's own object. Only the player
// shoots at targets, so every loss of their hit points is the player's hit.
//
// Scene file (defaults shown):
//   {"type": "HitMarker", "Marker": null, "tick": null, "show_seconds": 0.3}
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <vector>

class DamageManager;

class HitMarker : public ish::Component {
public:
    ish::Ref<ish::SceneObject> Marker;
    ish::AudioClipPtr tick;
    float show_seconds = 0.3f;

    void start() override;
    void late_update() override;

    // Hits seen so far (for tests).
    [[nodiscard]] int hits() const { return hits_; }

private:
    struct Seen {
        ish::Ref<ish::SceneObject> target;
        ish::Ref<DamageManager> hit_points;
        int hp = 0;
    };
    std::vector<Seen> seen_;
    std::vector<Seen> next_;  // this frame's list while it is made
    ish::Ref<ish::SceneObject> last_hit_;
    glm::vec3 last_point_{0.0f};
    double shown_at_ = -1.0;
    glm::vec2 size_{0.0f};
    int hits_ = 0;
};
