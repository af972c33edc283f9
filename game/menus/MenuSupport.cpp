#include "game/menus/MenuSupport.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "game/mission/GlobalScripts.h"
#include "game/services/CustomAnalytics.h"

#include <string>

namespace menus {

ish::SceneObject& element(const std::vector<ish::Ref<ish::SceneObject>>& list, long long index,
                          std::string_view field) {
    const std::string what = std::string(field) + "[" + std::to_string(index) + "]";
    if (index < 0 || index >= static_cast<long long>(list.size())) throw ish::MissingReference(what);
    return list[static_cast<std::size_t>(index)].require(what);
}

void set_shown(const ish::Ref<ish::SceneObject>& ref, std::string_view field, bool shown) {
    ref.require(field).set_active(shown);
}

void play_button_sound(const ish::Component& self, const ish::AudioClipPtr& clip) {
    on_own_object<ish::AudioSource>(self, "AudioSource").play_one_shot(clip);
}

void unlock_pass(const std::vector<ish::Ref<ish::SceneObject>>& buttons, int count, std::string_view field) {
    for (int j = 0; j < count && j < static_cast<int>(buttons.size()); ++j) {
        ish::SceneObject& item = element(buttons, j, field);
        auto* button = item.get_component<ish::Button>();
        if (button == nullptr) {
            throw ish::MissingReference(std::string(field) + "[" + std::to_string(j) + "]: Button on \"" + item.name +
                                        "\"");
        }
        button->interactable = true;
        ish::Transform* overlay = item.transform().child(0);
        if (overlay == nullptr) {
            throw ish::MissingReference(std::string(field) + "[" + std::to_string(j) + "]: first child of \"" +
                                        item.name + "\"");
        }
        overlay->object().set_active(false);
    }
}

bool back_key_released() { return ish::Input::current().key_up("escape"); }

bool running_on_android() { return ish::Engine::current().platform().is_android(); }

void report(std::string_view label, std::string_view detail) { CustomAnalytics::logLevelStarted(label, detail); }

std::string level_detail() { return std::to_string(GlobalScripts::CurrLevelIndex); }

void load_relative(int offset) {
    ish::SceneManager& scenes = ish::Engine::current().scenes();
    scenes.load_scene(scenes.current_index() + offset);
}

void set_time_scale(double scale) { ish::Engine::current().clock.time_scale = scale; }

}  // namespace menus
