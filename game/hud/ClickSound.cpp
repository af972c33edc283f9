#include "game/hud/ClickSound.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClipField.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/ui/Button.h"

ISH_REGISTER_TYPE(ClickSound) { t.field("clip", &ClickSound::clip); }

void ClickSound::awake() {
    auto* button = object().get_component<ish::Button>();
    if (button == nullptr) return;
    // Played where the listener is, not on the button: a click that hides
    // the button's own panel would silence a source on it.
    listener_ = button->add_listener(*this, [self = ish::Ref<ClickSound>(this)] {
        ClickSound* me = self.get();
        if (me == nullptr || me->clip == nullptr) return;
        const ish::SceneObject* ear = ish::Engine::current().find_with_tag("MainCamera");
        ish::play_clip_at_point(me->clip, ear != nullptr ? ear->transform().position() : glm::vec3(0.0f));
    });
}
