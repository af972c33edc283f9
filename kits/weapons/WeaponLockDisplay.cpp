#include "kits/weapons/WeaponLockDisplay.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "kits/weapons/WeaponLauncher.h"

namespace ish {

ISH_REGISTER_TYPE(WeaponLockDisplay) {
    t.field("Marker", &WeaponLockDisplay::Marker);
}

bool WeaponLockDisplay::showing() const {
    const SceneObject* marker = Marker.get();
    return marker != nullptr && marker->active_self();
}

void WeaponLockDisplay::hide() {
    if (SceneObject* marker = Marker.get(); marker != nullptr && marker->active_self()) marker->set_active(false);
}

void WeaponLockDisplay::update() {
    auto* launcher = object().get_component<WeaponLauncher>();
    if (launcher == nullptr || !launcher->Seeker) {
        hide();
        return;
    }
    launcher->refresh_lock();
    SceneObject* marker = Marker.get();
    SceneObject* target = launcher->locked_target().get();
    const Camera* camera = Camera::main();
    if (marker == nullptr || !launcher->ShowHUD || target == nullptr || camera == nullptr) {
        hide();
        return;
    }
    const glm::vec3 screen = camera->world_to_screen_point(target->transform().position());
    auto* rect = marker->get_component<RectTransform>();
    const Canvas* canvas = marker->get_component_in_parent<Canvas>();
    if (screen.z <= 0.0f || rect == nullptr || canvas == nullptr) {
        hide();
        return;
    }
    const float scale = canvas->scale_factor(glm::vec2(Camera::screen_size()));
    rect->set_anchor(glm::vec2(0.0f));
    rect->position = glm::vec2(screen.x, screen.y) / (scale > 0.0f ? scale : 1.0f);
    if (!marker->active_self()) marker->set_active(true);
}

void WeaponLockDisplay::on_disable() { hide(); }

}  // namespace ish
