/*
 * Fires one rocket per call: the sound, the spawn and the launch velocity come first, then the
 * rocket is tied to the form that fired it. The onfirerocket operation goes through launch() and
 * drops the returned rocket.
 */
#include "game/player/Rocketbombing.h"

#include "engine/audio/AudioClipField.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"
#include "kits/weapons/DamageBase.h"

ISH_REGISTER_TYPE(Rocketbombing) {
    t.field("bullet", &Rocketbombing::bullet);
    t.field("muzzlePoint", &Rocketbombing::muzzlePoint);
    t.field("speed", &Rocketbombing::speed);
    t.field("rocketsound", &Rocketbombing::rocketsound);
    t.field("player", &Rocketbombing::player);
    t.op("onfirerocket", &Rocketbombing::onfirerocket);
}

ish::SceneObject& Rocketbombing::launch() {
    player.require("player").play_one_shot(rocketsound);
    const ish::Transform& muzzle = muzzlePoint.require("muzzlePoint").transform();
    ish::SceneObject& rocket =
        ish::Engine::current().instantiate(bullet.require("bullet"), muzzle.position(), muzzle.rotation());
    // A rocket without a rigid body is still spawned and returned, only with no launch velocity.
    if (auto* body = rocket.get_component<ish::RigidBody>()) body->set_velocity(muzzle.forward() * speed);
    // A rocket that already has an owner keeps it, and the collision pair below is then left alone
    // too.
    if (auto* damage = rocket.get_component<ish::DamageBase>(); damage != nullptr && damage->Owner.unset()) {
        // The form: the root above the launcher.
        const ish::Transform* root = &transform();
        while (root->parent() != nullptr) root = root->parent();
        // For a launcher with no parent, the loop ends at once and its own object becomes the
        // owner.
        damage->Owner = ish::Ref<ish::SceneObject>(&root->object());
        auto* mine = rocket.get_component<ish::Collider>();
        auto* theirs = root->object().get_component<ish::Collider>();
        if (mine != nullptr && theirs != nullptr) ish::PhysicsWorld::current().ignore_collision(*mine, *theirs, true);
    }
    return rocket;
}
