#pragma once
// The target lock of the weapon launcher on the same object, kept up to date
// every frame and drawn on the HUD: while the launcher has `Seeker` and
// `ShowHUD` on and a target is locked in front of the main camera, the UI
// element `Marker` (a RectTransform under a Canvas) is shown centred on the
// target's screen point; otherwise it is hidden.
//
// Scene file (defaults shown):
//   {"type": "WeaponLockDisplay", "Marker": null}
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace ish {

class WeaponLauncher;

class WeaponLockDisplay : public Component {
public:
    Ref<SceneObject> Marker;

    // Shown this frame.
    [[nodiscard]] bool showing() const;

    void update() override;
    void on_disable() override;

private:
    void hide();
};

}  // namespace ish
