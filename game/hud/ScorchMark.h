#pragma once
// A mark left where a shot went off, on the wall or the ground it struck:
// when its object appears (a rocket's or a round's hit effect, turned the way
// the shot flew), it looks along that way for a solid, unmoving surface close
// by (else straight down, for a shot that went off just above the ground) and
// lays a flat dark mark `size` world units across on it, facing out. The
// mark stays for `hold` seconds of game time, then fades out over `fade`
// seconds and goes. Moving things (enemies, cars) take no marks. At most
// kMaxMarks marks lie in the scene at once: the oldest goes first.
//
// The mark's picture is the picture made in code named "scorch" (a soft,
// ragged dark blot; see ScorchMark.cpp).
//
// Scene file (defaults shown):
//   {"type": "ScorchMark", "size": 3, "hold": 12, "fade": 8, "opacity": 0.85}
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <optional>

class ScorchMark : public ish::Component {
public:
    static constexpr int kMaxMarks = 40;

    float size = 3.0f;     // world units across
    float hold = 12.0f;    // game seconds at full strength
    float fade = 8.0f;     // game seconds of fading
    float opacity = 0.85f; // 0..1

    void start() override;

    // The mark laid by this effect, if it found a surface (for tests).
    [[nodiscard]] ish::SceneObject* mark() const { return mark_.get(); }

    struct Surface {
        glm::vec3 point;
        glm::vec3 normal;
    };
    // The solid, unmoving surface within reach of `from` along `direction`
    // (then below it), or nullopt.
    [[nodiscard]] static std::optional<Surface> find_surface(glm::vec3 from, glm::vec3 direction);

private:
    ish::Ref<ish::SceneObject> mark_;
};

// On a laid mark: holds it, fades it and removes it.
class ScorchDecal : public ish::Component {
public:
    float hold = 12.0f;
    float fade = 8.0f;
    float opacity = 0.85f;

    void update() override;
    // Game seconds since it was laid.
    [[nodiscard]] double age() const { return age_; }

private:
    double age_ = 0.0;
};
