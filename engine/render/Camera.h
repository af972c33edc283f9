#pragma once
// A perspective camera. The renderer draws the scene from the main camera:
// the enabled Camera on the active object tagged "MainCamera" (or, when no
// object carries that tag, the first enabled camera, with one log line).
// Looks along its object's +Z with +Y up.
//
// Screen points are in pixels of the drawable area, origin at the top left,
// y growing downwards (as pointer positions are).
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace ish {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera : public Component {
public:
    float fov = 60.0f;           // vertical field of view, degrees
    float near_clip = 0.3f;      // world units, > 0
    float far_clip = 1000.0f;    // world units, > near_clip
    bool clear_with_sky = true;  // draw the sky behind everything; else clear to clear_colour
    glm::vec4 clear_colour{0.19f, 0.30f, 0.47f, 1.0f};
    int culling_mask = -1;       // layers drawn: bit n set draws objects on layer n

    // The camera the scene is drawn from, or nullptr when there is none.
    [[nodiscard]] static Camera* main();

    // World → view (right-handed GL eye space, looking down -Z).
    [[nodiscard]] glm::mat4 view_matrix() const;
    // View → clip for the given width / height ratio (GL depth range -1..1).
    [[nodiscard]] glm::mat4 projection_matrix(float aspect) const;
    [[nodiscard]] glm::mat4 view_projection(float aspect) const { return projection_matrix(aspect) * view_matrix(); }

    // The size of the drawable area in pixels: the running engine's input
    // screen size, which the renderer keeps equal to the window's drawable
    // area (a headless run keeps what it was given, 1280 × 720 by default).
    [[nodiscard]] static glm::ivec2 screen_size();
    static void set_screen_size(glm::ivec2 size);

    // A world point to a screen point (pixels, top-left origin); z is the
    // distance in front of the camera (negative behind it).
    [[nodiscard]] glm::vec3 world_to_screen_point(const glm::vec3& world) const;
    // The ray from the camera through a screen point.
    [[nodiscard]] Ray screen_point_to_ray(const glm::vec2& screen) const;
};

}  // namespace ish
