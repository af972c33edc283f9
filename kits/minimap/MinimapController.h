#pragma once
// A small overhead radar drawn in a corner of the HUD: the player in the
// middle as an arrow pointing up (the map turns with the player's heading,
// so what lies ahead is above the arrow), and every active target within
// `range` as a dot.
//
// The component sits on a UI element (a RectTransform under a canvas, with
// an Image as the radar's face); it makes the arrow and the dots as child
// images of that element. Targets are the active objects carrying one of
// `target_tags`. Without a player the radar shows only its face.
//
// Scene file (defaults shown):
//   {"type": "MinimapController", "player": null, "range": 150,
//    "target_tags": ["Enemy", "tank", "tank1", "tank2", "tank3"], "dot_size": 8,
//    "player_colour": [0.2, 0.9, 1, 1], "dot_colour": [1, 0.25, 0.2, 1], "max_dots": 64}
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace ish {

class MinimapController : public Component {
public:
    Ref<SceneObject> player;              // the transform at the radar's centre
    float range = 150.0f;                 // world units from the centre to the radar's edge
    std::vector<std::string> target_tags{"Enemy", "tank", "tank1", "tank2", "tank3"};
    float dot_size = 8.0f;                // canvas units
    glm::vec4 player_colour{0.2f, 0.9f, 1.0f, 1.0f};
    glm::vec4 dot_colour{1.0f, 0.25f, 0.2f, 1.0f};
    int max_dots = 64;

    // Follows `transform` from now on (the game hands over the current form).
    void set_player(Ref<SceneObject> transform) { player = transform; }

    // Where a world position lies on the radar, in canvas units from its
    // centre (x right, y down), or false beyond the range.
    [[nodiscard]] bool radar_point(const glm::vec3& world, glm::vec2& out) const;
    // Dots shown after the last frame.
    [[nodiscard]] int dots_shown() const { return shown_; }

    void late_update() override;
    void on_destroy() override;

private:
    // The radar's reading of the world this frame: the player's place and
    // heading, and half the radar's size. `ok` false with no player, no
    // RectTransform or no range.
    struct Frame {
        bool ok = false;
        glm::vec3 origin{0.0f};
        glm::vec3 forward{0.0f}, right{0.0f};
        glm::vec2 half{0.0f};
        float range = 0.0f;
    };
    [[nodiscard]] Frame frame() const;
    [[nodiscard]] static bool place(const Frame& f, const glm::vec3& world, glm::vec2& out);
    [[nodiscard]] SceneObject& make_image(const std::string& name, glm::vec2 size, glm::vec4 colour);
    void build();

    Ref<SceneObject> arrow_, nose_;
    std::vector<Ref<SceneObject>> dots_;
    int shown_ = 0;
    std::vector<SceneObject*> found_;  // one tag's targets this frame, kept for its memory
};

}  // namespace ish
