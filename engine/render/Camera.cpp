/*
 * Picks the camera to draw from and converts between world space and screen pixels. Both
 * conversions combine the object's transform, the lens fields and the screen size held by the
 * engine's Input, so they agree with the picture only while that size is current. Projecting a
 * point and casting a ray use inverse mappings of each other.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace ish {
namespace {

// A zero height gives a square ratio instead of a division by zero.
float aspect_of(glm::ivec2 size) {
    return size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
}

}  // namespace

Camera* Camera::main() {
    Engine* engine = Engine::current_or_null();
    if (engine == nullptr) return nullptr;
    if (SceneObject* tagged = engine->find_with_tag("MainCamera")) {
        for (Camera* c : tagged->get_components<Camera>()) {
            if (c->enabled()) return c;
        }
    }
    // Reached when the first tagged object has no enabled camera; another object with the tag may
    // still have one.
    for (SceneObject* o : engine->find_all_with_tag("MainCamera")) {
        for (Camera* c : o->get_components<Camera>()) {
            if (c->enabled()) return c;
        }
    }
    Camera* any = engine->find_object_of_type<Camera>();
    if (any != nullptr) {
        // Remembers the last camera reported, so the line is logged once per change and not every
        // frame. The pointer is only compared, never followed.
        static const Camera* warned = nullptr;
        if (warned != any) {
            warned = any;
            logf("Camera: no enabled camera on an object tagged \"MainCamera\"; drawing from \"{}\"", any->object().path());
        }
    }
    return any;
}

glm::mat4 Camera::view_matrix() const {
    const Transform& t = transform();
    // The world is left-handed (+Z forward); GL eye space looks down -Z, so
    // the camera's rigid inverse is followed by a flip of Z.
    const glm::mat4 rigid = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // A point 5 units ahead has z = 5 after the inverse and -5 after the flip.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(rigid);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
    // The clamps keep the matrix invertible: a near of 0 becomes 0.0001, and a far at or below
    // near is moved just beyond it.
    const float n = std::max(near_clip, 1e-4f);
    const float f = std::max(far_clip, n * 1.001f);
    const float fov_deg = std::clamp(fov, 1.0f, 179.0f);
    return glm::perspective(glm::radians(fov_deg), std::max(aspect, 1e-4f), n, f);
}

glm::ivec2 Camera::screen_size() {
    const Engine* engine = Engine::current_or_null();
    const Input* input = engine != nullptr ? engine->get<Input>() : nullptr;
    if (input == nullptr) return {1280, 720};
    // At least one pixel each way, since screen_point_to_ray divides by both sides.
    return glm::max(glm::ivec2(glm::round(input->screen_size())), glm::ivec2(1));
}

void Camera::set_screen_size(glm::ivec2 size) {
    Engine* engine = Engine::current_or_null();
    if (Input* input = engine != nullptr ? engine->get<Input>() : nullptr) {
        input->set_screen_size(glm::vec2(glm::max(size, glm::ivec2(1))));
    }
}

glm::vec3 Camera::world_to_screen_point(const glm::vec3& world) const {
    const glm::ivec2 size = screen_size();
    const glm::vec4 eye = view_matrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projection_matrix(aspect_of(size)) * eye;
    // Keeps a point in the camera's own plane from dividing by zero. Behind the camera w is
    // negative and x and y come out mirrored, so check the returned z first.
    const float w = std::abs(clip.w) < 1e-8f ? 1e-8f : clip.w;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    // At 1280 × 720, ndc (0.5, 0.5) lands on pixel (960, 180); y is flipped because rows grow
    // downwards.
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(size.x), (0.5f - ndc.y * 0.5f) * static_cast<float>(size.y),
            -eye.z};
}

Ray Camera::screen_point_to_ray(const glm::vec2& screen) const {
    const glm::ivec2 size = screen_size();
    const glm::vec2 ndc(screen.x / static_cast<float>(size.x) * 2.0f - 1.0f,
                        1.0f - screen.y / static_cast<float>(size.y) * 2.0f);
    const glm::mat4 inv = glm::inverse(view_projection(aspect_of(size)));
    // Unprojects the same pixel on the near and far planes. The ray therefore starts on the near
    // plane, not at the camera's position.
    glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
    a /= a.w;
    b /= b.w;
    Ray r;
    r.origin = glm::vec3(a);
    r.direction = glm::normalize(glm::vec3(b - a));
    return r;
}

}  // namespace ish

using ish::Camera;
// The clip distances are registered as "near" and "far", not under their member names.
ISH_REGISTER_TYPE(Camera) {
    t.field("fov", &Camera::fov);
    t.field("near", &Camera::near_clip);
    t.field("far", &Camera::far_clip);
    t.field("clear_with_sky", &Camera::clear_with_sky);
    t.field("clear_colour", &Camera::clear_colour);
    t.field("culling_mask", &Camera::culling_mask);
}
