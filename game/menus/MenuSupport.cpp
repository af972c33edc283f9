/*
 * Implements the shared menu helpers as free functions that keep no state: each call reaches the
 * running engine, input or analytics afresh, so they work from whichever screen is up.
 */
#include "game/menus/MenuSupport.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "game/services/CustomAnalytics.h"

#include <string>

namespace menus {

void play_button_sound(const ish::Component& self, const ish::AudioClipPtr& clip) {
    self.require_component<ish::AudioSource>().play_one_shot(clip);
}

// Only ever unlocks, so repeating it each frame changes nothing further, and a lower count later
// does not lock a button again. With count 3 and two buttons it stops after index 1.
void unlock_pass(const std::vector<ish::Ref<ish::SceneObject>>& buttons, int count, std::string_view field) {
    for (int j = 0; j < count && j < static_cast<int>(buttons.size()); ++j) {
        // Names the element in error messages, for example "levelsContent[2]".
        const std::string slot = std::string(field) + "[" + std::to_string(j) + "]";
        ish::SceneObject& item = mission::element(buttons, j, field);
        item.require_component<ish::Button>(slot).interactable = true;
        // The lock overlay is found by position, so it must stay the first child of its button.
        ish::Transform* overlay = item.transform().child(0);
        if (overlay == nullptr) {
            throw ish::MissingReference(slot + ": first child of \"" + item.name + "\"");
        }
        overlay->object().set_active(false);
    }
}

bool back_key_released() { return ish::Input::current().key_up("escape"); }

bool running_on_android() { return ish::Engine::current().platform().is_android(); }

void report(std::string_view label, std::string_view detail) { CustomAnalytics::logLevelStarted(label, detail); }

// From build index 3, an offset of -1 loads index 2; the sum is passed on without a range check
// here.
void load_relative(int offset) {
    ish::SceneManager& scenes = ish::Engine::current().scenes();
    scenes.load_scene(scenes.current_index() + offset);
}

}  // namespace menus
