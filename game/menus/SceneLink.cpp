/*
 * Plays an optional click sound and then loads one scene chosen by the component's fields.
 */
#include "game/menus/SceneLink.h"

#include "engine/audio/AudioClipField.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"

ISH_REGISTER_TYPE(SceneLink) {
    t.field("sceneName", &SceneLink::sceneName);
    t.field("buildIndex", &SceneLink::buildIndex);
    t.field("buttonSound", &SceneLink::buttonSound);
    t.op("LoadLinkedScene", &SceneLink::LoadLinkedScene);
}

void SceneLink::LoadLinkedScene() {
    // Unlike menus::play_button_sound, a missing audio source or clip is tolerated here and the
    // load still goes ahead.
    if (auto* source = get_component<ish::AudioSource>(); source != nullptr && buttonSound != nullptr) {
        source->play_one_shot(buttonSound);
    }
    ish::SceneManager& scenes = ish::Engine::current().scenes();
    // A name wins over buildIndex; with neither set, the default index 0 is loaded.
    if (sceneName.empty()) {
        scenes.load_scene(buildIndex);
    } else {
        scenes.load_scene(sceneName);
    }
}
