/*
 * Turns the launcher's current lock into a marker position on the canvas. Each late_update()
 * refreshes the lock, finds a point on the target with aim_point(), and has place_on_screen()
 * convert it; a failure at any step ends in hide(). The lock itself stays in the launcher, and
 * this component keeps only the reference to its marker.
 */
#include "kits/weapons/WeaponLockDisplay.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "kits/weapons/WeaponLauncher.h"

#include <vector>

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

// Searches depth first with an explicit stack: the target's own colliders come before those of its
// parts, and the last child is looked at before its siblings. An inactive child is skipped
// together with everything below it.
glm::vec3 WeaponLockDisplay::aim_point(const SceneObject& target) {
    const Collider* found = nullptr;
    std::vector<const Transform*> open{&target.transform()};
    while (!open.empty() && found == nullptr) {
        const Transform* t = open.back();
        open.pop_back();
        for (const auto& c : t->object().components()) {
            const auto* collider = dynamic_cast<const Collider*>(c.get());
            if (collider != nullptr && collider->enabled() && !collider->is_trigger()) {
                found = collider;
                break;
            }
        }
        for (const Transform* child : t->children()) {
            if (child->object().active_self()) open.push_back(child);
        }
    }
    return found != nullptr ? found->world_center() : target.transform().position();
}

bool WeaponLockDisplay::place_on_screen(SceneObject& marker, glm::vec3 world) {
    const Camera* camera = Camera::main();
    auto* rect = marker.get_component<RectTransform>();
    const Canvas* canvas = marker.get_component_in_parent<Canvas>();
    // All the checks come before the first write, so a failed call leaves the marker where it was.
    if (camera == nullptr || rect == nullptr || canvas == nullptr) return false;
    const glm::vec3 screen = camera->world_to_screen_point(world);
    if (screen.z <= 0.0f) return false;
    const float scale = canvas->scale_factor(glm::vec2(Camera::screen_size()));
    rect->set_anchor(glm::vec2(0.0f));
    // Screen coordinates are divided by the canvas scale: at scale 2, a point at (960, 540)
    // becomes (480, 270).
    rect->position = glm::vec2(screen.x, screen.y) / (scale > 0.0f ? scale : 1.0f);
    return true;
}

void WeaponLockDisplay::late_update() {
    auto* launcher = object().get_component<WeaponLauncher>();
    if (launcher == nullptr || !launcher->Seeker) {
        hide();
        return;
    }
    // Runs before the marker and ShowHUD are checked, so the lock stays current even when nothing
    // is drawn.
    launcher->refresh_lock();
    SceneObject* marker = Marker.get();
    SceneObject* target = launcher->locked_target().get();
    if (marker == nullptr || !launcher->ShowHUD || target == nullptr || !place_on_screen(*marker, aim_point(*target))) {
        hide();
        return;
    }
    // Shown only after placing succeeded, so it does not appear at an old position.
    if (!marker->active_self()) marker->set_active(true);
}

void WeaponLockDisplay::on_disable() { hide(); }

}  // namespace ish
