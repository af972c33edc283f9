#pragma once
// The sun: one directional light shining along its object's +Z, with the
// ambient light that fills the shadowed sides. The renderer uses the first
// enabled Light of the scene; a scene without one is drawn unlit (colours as
// authored).
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace ish {

template <typename T>
class LiveList;

class Light : public Component {
public:
    glm::vec4 colour{1.0f, 0.93f, 0.80f, 1.0f};   // a warm sun
    float intensity = 1.0f;                        // multiplies colour
    glm::vec4 ambient{0.42f, 0.46f, 0.55f, 1.0f};  // light from the sky on every side
    float shadow_strength = 0.55f;                 // 0 no shadows .. 1 black

    // The light the scene is drawn with, or nullptr.
    [[nodiscard]] static Light* main();
    // The world direction the light travels in (unit).
    [[nodiscard]] glm::vec3 direction() const;

    void on_enable() override;
    void on_disable() override;

private:
    friend class LiveList<Light>;
    int live_slot_ = -1;
};

}  // namespace ish
