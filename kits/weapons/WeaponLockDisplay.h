#pragma once
// The target lock of the weapon launcher on the same object, kept up to date
// every frame and drawn on the HUD: while the launcher has `Seeker` and
// `ShowHUD` on and a target is locked in front of the main camera, the UI
// element `Marker` (a RectTransform under a Canvas) is shown centred on the
// middle of the target's body (its collider's centre, else its origin) as
// the camera sees it; otherwise it is hidden. It is placed in the late frame
// hook, after the camera has moved for the frame (the object must come after
// the camera's in the scene), so it stays on its target while the view turns.
//
// Scene file (defaults shown):
//   {"type": "WeaponLockDisplay", "Marker": null}
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace ish {

class WeaponLauncher;

class WeaponLockDisplay : public Component {
public:
    Ref<SceneObject> Marker;

    // Shown this frame.
    [[nodiscard]] bool showing() const;

    // The point a marker on `target` points at: the centre of its first
    // solid collider (its own or a part's), else its origin. World units.
    [[nodiscard]] static glm::vec3 aim_point(const SceneObject& target);
    // Centres the UI element `marker` (a RectTransform under a Canvas) on
    // where the main camera sees `world`; false (and nothing moved) when
    // the point is behind the camera or the element cannot be placed.
    static bool place_on_screen(SceneObject& marker, glm::vec3 world);

    void late_update() override;
    void on_disable() override;

private:
    void hide();
};

}  // namespace ish
