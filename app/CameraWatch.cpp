/*
 * Tests at the end of a frame whether static geometry hides what the follow camera shows, and
 * whether the current form has sunk into it. end_frame looks up the camera, the controls and the
 * physics world afresh, leaves early when one is lacking, then chooses the object on show, queries
 * the world and adds to the counters. report() copies the counters and examples out as JSON
 * without resetting them.
 */
#include "app/CameraWatch.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/RoboTransformControler.h"
#include "kits/camera/FollowCamera.h"

#include <string>

namespace ish {

ISH_REGISTER_SYSTEM(CameraWatch);

namespace {

// Looks at the object's own components, not its children's, and takes the first collider that is
// enabled and no trigger; null when there is none.
const Collider* solid_collider(const SceneObject& o) {
    for (const auto& component : o.components()) {
        const auto* c = dynamic_cast<const Collider*>(component.get());
        if (c != nullptr && !c->is_trigger() && c->enabled()) return c;
    }
    return nullptr;
}

// The middle of what a player sees of `o`: its collider's centre, else the
// middle of its drawn parts, else its position.
glm::vec3 centre_of(const SceneObject& o) {
    if (const Collider* c = solid_collider(o)) return c->world_center();
    Bounds all;
    for (const MeshRenderer* r : o.get_components_in_children<MeshRenderer>()) all.add(r->world_bounds());
    return all.empty() ? o.transform().position() : all.centre();
}

nlohmann::ordered_json vec(const glm::vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

void CameraWatch::end_frame(Engine& engine) {
    SceneObject* camera_object = engine.find_with_tag("MainCamera");
    SceneObject* controls = engine.find_with_tag("controls");
    PhysicsWorld* physics = engine.get<PhysicsWorld>();
    if (camera_object == nullptr || controls == nullptr || physics == nullptr) return;
    const auto* camera = camera_object->get_component<FollowCamera>();
    const auto* controller = controls->get_component<RoboTransformControler>();
    if (camera == nullptr || controller == nullptr || !camera->is_active_and_enabled()) return;
    if (camera->target.get() == nullptr || (camera->distance == 0.0f && camera->height == 0.0f)) return;

    SceneObject* form = controller->getcurrent_objplayer().get();
    SceneObject* shown = form != nullptr && form->active_in_hierarchy() ? form : nullptr;
    if (shown == nullptr) {
        SceneObject* model = controller->Animrobot.get();
        if (model != nullptr && model->active_in_hierarchy()) shown = model;
    }
    if (shown == nullptr) return;
    // Counted only past the returns above, so the blocked and in-wall counts are shares of this
    // one.
    ++frames_;
    // The checks below only look: the world synced for the first holds for the rest.
    PhysicsWorld::SyncHold hold(*physics);

    QueryFilter statics;
    statics.static_only = true;
    // The sight line ends at this object's centre, so its own collider must not count as the
    // blocker.
    statics.ignore = shown;
    const glm::vec3 eye = camera_object->transform().position();
    const glm::vec3 centre = centre_of(*shown);
    const Collider* blocker = nullptr;
    // This query is given no filter, so its results go through statics by hand. A hit here skips
    // the cast below.
    for (const Ref<Collider>& c : physics->overlap_sphere(eye, 0.01f, kAllLayers, false)) {
        if (statics.admits(*c)) blocker = c.get();
    }
    if (blocker == nullptr) {
        // The cast stops at the centre: eye (0, 2, -6) and centre (0, 1, 0) give a length of about
        // 6.08, so a wall beyond the form is not met.
        const glm::vec3 line = centre - eye;
        if (const auto hit = physics->sphere_cast(eye, 0.01f, line, glm::length(line), statics)) blocker = hit->collider.get();
    }
    const auto example = [&](const char* what, const Collider& c) {
        // Both kinds of example share this limit; the counters go on after it is reached.
        if (examples_.size() >= kExamples) return;
        examples_.push_back({{"what", what},
                             {"frame", engine.frame()},
                             {"game_time", engine.clock.time},
                             {"scene", engine.scenes().current_name()},
                             {"form", shown->name},
                             {"camera", vec(eye)},
                             {"centre", vec(centre)},
                             {"collider", c.object().name}});
    };
    if (blocker != nullptr) {
        ++blocked_;
        example("blocked", *blocker);
    }

    if (shown == form) {
        if (const Collider* body = solid_collider(*form)) {
            const std::vector<Penetration> overlaps = physics->penetrations(*body, statics, kWallDepth);
            if (!overlaps.empty()) {
                ++in_wall_;
                example("form in wall", *overlaps.front().collider);
            }
        }
    }
}

nlohmann::ordered_json CameraWatch::report() const {
    nlohmann::ordered_json r = nlohmann::ordered_json::object();
    r["frames"] = frames_;
    r["blocked_frames"] = blocked_;
    r["form_in_wall_frames"] = in_wall_;
    r["examples"] = examples_;
    return r;
}

}  // namespace ish
