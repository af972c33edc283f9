/*
 * Drives a bar image and a one-shot death latch from a single health number. start() overwrites
 * any health and flags loaded from the scene file; after that update() only reads currentHealth,
 * so damage has to be written by other components.
 */
#include "game/enemies/PlayerHealth.h"

#include "engine/audio/AudioClipField.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(PlayerHealth) {
    t.field("maxHealth", &PlayerHealth::maxHealth);
    t.field("currentHealth", &PlayerHealth::currentHealth);
    t.field("healthProgress", &PlayerHealth::healthProgress);
    t.field("audioSource", &PlayerHealth::audioSource);
    t.field("deathSound", &PlayerHealth::deathSound);
    t.field("particles", &PlayerHealth::particles);
    t.field("explode", &PlayerHealth::explode);
    t.field("playerDead", &PlayerHealth::playerDead);
}

void PlayerHealth::start() {
    currentHealth = maxHealth;
    explode = true;
    playerDead = false;
    // An audio source on the object itself replaces the loaded reference; without one, the loaded
    // reference stays.
    if (auto* own = object().get_component<ish::AudioSource>()) audioSource = ish::Ref<ish::AudioSource>(own);
}

void PlayerHealth::update() {
    if (ish::Image* bar = healthProgress.get()) bar->set_fill_amount(currentHealth / 100.0f);
    if (currentHealth > 0.0f || !explode) return;
    // Armed only once: a missing sound source or template does not bring the
    // effects back every frame.
    explode = false;
    playerDead = true;
    audioSource.require("audioSource").play_one_shot(deathSound);
    const ish::Transform& tr = transform();
    ish::Engine::current().instantiate(particles.require("particles"), tr.position(), tr.rotation());
}
