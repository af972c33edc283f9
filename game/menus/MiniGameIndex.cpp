/*
 * Exposes LoadScene to button bindings; the index is absolute, so the target is the same from
 * whichever scene runs it.
 */
#include "game/menus/MiniGameIndex.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"

ISH_REGISTER_TYPE(MiniGameIndex) {
    t.op("LoadScene", &MiniGameIndex::LoadScene);
}

void MiniGameIndex::LoadScene() { ish::Engine::current().scenes().load_scene(0); }
