/*
 * Turns a hit target into an explosion and a burst of loose wreck parts. Collisions handle traffic
 * cars only, while the registered operation show_damgaecar also takes the five counted tags. Both
 * paths read the target's pose first, take the target out of play and pass the pose to blow_apart,
 * so the wreck appears where the target stood. Counted targets also raise
 * RoboTransformControler::carshitcount, which the level's completion check compares with its goal.
 */
#include "game/player/RocketColisionChecker.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/physics/RigidBody.h"
#include "game/player/RoboTransformControler.h"

#include <array>

ISH_REGISTER_TYPE(RocketColisionChecker) {
    t.field("bulletCarExplosion", &RocketColisionChecker::bulletCarExplosion);
    t.field("dummyCar", &RocketColisionChecker::dummyCar);
    t.field("dummydroid", &RocketColisionChecker::dummydroid);
    t.field("robotDummy", &RocketColisionChecker::robotDummy);
    t.field("tankDummy", &RocketColisionChecker::tankDummy);
    t.field("mechroboDummy", &RocketColisionChecker::mechroboDummy);
    t.op("show_damgaecar", &RocketColisionChecker::show_damgaecar);
}

namespace {

struct TargetKind {
    std::string_view tag;
    // A pointer to member, so the constant table can name a wreck field that is looked up on the
    // component handling the hit.
    ish::Ref<ish::SceneObject> RocketColisionChecker::*wreck;
    std::string_view line;
    const char* field;
};

// The tag alone picks the wreck, and the field names do not follow the tags: "tank" uses
// dummydroid and "tank1" uses robotDummy.
constexpr std::array<TargetKind, 5> kCounted{{
    {"Enemy", &RocketColisionChecker::dummyCar, "2", "dummyCar"},
    {"tank", &RocketColisionChecker::dummydroid, "dets", "dummydroid"},
    {"tank1", &RocketColisionChecker::robotDummy, "dets", "robotDummy"},
    {"tank2", &RocketColisionChecker::tankDummy, "dets", "tankDummy"},
    {"tank3", &RocketColisionChecker::mechroboDummy, "dets", "mechroboDummy"},
}};

// Gathers the whole tree, root first, before any part is detached; detaching during the walk would
// change the child lists being iterated.
void collect(ish::Transform& t, std::vector<ish::SceneObject*>& out) {
    out.push_back(&t.object());
    for (ish::Transform* c : t.children()) collect(*c, out);
}

}  // namespace

void RocketColisionChecker::explosion_at(const glm::vec3& position) {
    ish::Engine::current().instantiate(bulletCarExplosion.require("bulletCarExplosion"), position,
                                       glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

std::vector<ish::SceneObject*> RocketColisionChecker::blow_apart(const ish::SceneObject& wreck,
                                                                 const glm::vec3& position,
                                                                 const glm::quat& rotation) {
    ish::Engine& engine = ish::Engine::current();
    ish::SceneObject& copy = engine.instantiate(wreck, position, rotation);
    std::vector<ish::SceneObject*> parts;
    collect(copy.transform(), parts);
    for (ish::SceneObject* part : parts) {
        part->transform().set_parent(nullptr, true);
        auto* body = part->get_component<ish::RigidBody>();
        // Parts without a body of their own get one, since the impulse below needs it.
        if (body == nullptr) body = &part->add_component<ish::RigidBody>();
        const float x = engine.random.range(-kSideways, kSideways);
        const float z = engine.random.range(-kSideways, kSideways);
        body->add_force(glm::vec3(x, kLift, z), ish::ForceMode::Impulse);
        // Each part is now a separate root, so each needs its own timed removal. The returned
        // pointers are good only until then.
        engine.destroy(*part, kPartLife);
    }
    return parts;
}

void RocketColisionChecker::wreck_traffic_car(ish::SceneObject& touched) {
    const glm::vec3 position = touched.transform().position();
    const glm::quat rotation = touched.transform().rotation();
    explosion_at(position);
    ish::log("1");
    touched.set_active(false);
    blow_apart(dummyCar.require("dummyCar"), position, rotation);
}

void RocketColisionChecker::on_collision_enter(const ish::Collision& c) {
    ish::SceneObject* other = c.other.get();
    // The other object may already be gone, and counted enemies are ignored here; they are handled
    // through show_damgaecar.
    if (other == nullptr || !other->compare_tag("TrafficCar")) return;
    wreck_traffic_car(*other);
}

void RocketColisionChecker::show_damgaecar(ish::Ref<ish::SceneObject> colinfo) {
    ish::SceneObject& target = colinfo.require("colinfo");
    const glm::vec3 position = target.transform().position();
    const glm::quat rotation = target.transform().rotation();
    if (target.compare_tag("TrafficCar")) {
        explosion_at(position);
        ish::log("3");
        target.set_active(false);
        blow_apart(dummyCar.require("dummyCar"), position, rotation);
        return;
    }
    for (const TargetKind& kind : kCounted) {
        if (!target.compare_tag(kind.tag)) continue;
        // Raised once per target, as the loop returns after the first matching tag. Traffic cars
        // returned earlier and never count.
        ++RoboTransformControler::carshitcount;
        explosion_at(position);
        target.set_active(false);
        ish::log(kind.line);
        // Counted targets are destroyed, whereas traffic cars are only switched off. The pose was
        // copied above, so the wreck does not depend on the target any more.
        ish::Engine::current().destroy(target);
        blow_apart((this->*kind.wreck).require(kind.field), position, rotation);
        return;
    }
}
