#pragma once
// The look of the running scene: distance fog, the sky and the shadows. A
// scene carries at most one enabled RenderSettings (on any object); without
// one the defaults below apply. The sky is a material: its picture, when set,
// is a panorama (equirectangular, 2:1) turned about the vertical axis by its
// float property "_Rotation" in degrees; without a picture the sky is the
// gradient of the three sky colours, tinted by the material's colour.
//
// Game code turns the sky with
//   RenderSettings::skybox_material().set_float("_Rotation", degrees);
#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace ish {

template <typename T>
class LiveList;

enum class FogMode { Linear, Exponential, ExponentialSquared };
enum class ShadowMode { None, Blob, Map };

class RenderSettings : public Component {
public:
    // Fog: objects fade into fog_colour with distance from the camera.
    bool fog = true;
    std::string fog_mode = "linear";  // "linear" (start..end), "exponential", "exponential_squared" (density)
    glm::vec4 fog_colour{0.82f, 0.80f, 0.74f, 1.0f};  // a warm haze
    float fog_density = 0.01f;       // per world unit, exponential modes
    float fog_start = 40.0f;         // world units, linear mode
    float fog_end = 320.0f;

    // Sky gradient, zenith → horizon → below the horizon.
    glm::vec4 sky_top{0.33f, 0.56f, 0.86f, 1.0f};
    glm::vec4 sky_horizon{0.84f, 0.84f, 0.80f, 1.0f};
    glm::vec4 sky_ground{0.52f, 0.50f, 0.47f, 1.0f};
    Material skybox;                 // colour tints, picture replaces the gradient, "_Rotation"

    // "blob": soft dark discs under objects; "map": the sun's shadow map; "none".
    std::string shadows = "blob";

    // The settings the scene is drawn with: the scene's enabled RenderSettings,
    // else a process-wide default instance that is never attached to a scene.
    [[nodiscard]] static RenderSettings& current();
    // current().skybox.
    [[nodiscard]] static Material& skybox_material() { return current().skybox; }

    [[nodiscard]] FogMode fog_mode_value() const;
    // The shadows drawn: the run-wide override when one is set, else `shadows`.
    [[nodiscard]] ShadowMode shadow_mode_value() const;

    // A run-wide choice that every scene's `shadows` gives way to (a command
    // line option, a benchmark); nullopt hands the choice back to the scenes.
    static void override_shadows(std::optional<ShadowMode> mode);
    [[nodiscard]] static std::optional<ShadowMode> shadow_override();
    // "map" → Map and so on; nullopt for any other name.
    [[nodiscard]] static std::optional<ShadowMode> shadow_mode_named(std::string_view name);

    void on_enable() override;
    void on_disable() override;

private:
    friend class LiveList<RenderSettings>;
    int live_slot_ = -1;
};

}  // namespace ish
