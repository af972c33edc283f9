/*
 * Hands one kept music player from scene to scene. MenuMusic::on_enable finds or creates it and
 * stamps it with the current scene load count; MenuMusicPlayer::update does nothing while that
 * stamp matches, and otherwise fades out and destroys its object.
 */
#include "game/hud/MenuMusic.h"

#include "engine/audio/AudioClipField.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"

#include <algorithm>

ISH_REGISTER_TYPE(MenuMusic) {
    t.field("clip", &MenuMusic::clip);
    t.field("volume", &MenuMusic::volume);
    t.field("fade_seconds", &MenuMusic::fade_seconds);
}

ISH_REGISTER_TYPE(MenuMusicPlayer) {}

void MenuMusic::on_enable() {
    ish::Engine& engine = ish::Engine::current();
    ish::SceneObject* holder = engine.find_any(kPlayerName);
    // A player already due to be destroyed would take the music with it, so a new one is made.
    if (holder != nullptr && holder->destroy_pending()) holder = nullptr;
    if (clip == nullptr) {
        // A scene with music of its own: the menus' goes at once.
        if (holder != nullptr) {
            if (auto* source = holder->get_component<ish::AudioSource>()) source->stop();
            engine.destroy(*holder);
        }
        return;
    }
    if (holder == nullptr) {
        holder = &engine.create_object(kPlayerName);
        engine.keep_across_scenes(*holder);
        holder->add_component<MenuMusicPlayer>();
        auto& source = holder->add_component<ish::AudioSource>();
        source.loop = true;
        source.music = true;
    }
    auto* player = holder->get_component<MenuMusicPlayer>();
    auto* source = holder->get_component<ish::AudioSource>();
    if (player == nullptr || source == nullptr) return;
    // Renewing the stamp is what keeps the player alive in this scene.
    player->heard_in_load_ = engine.scenes().loads();
    player->volume_ = std::clamp(volume, 0.0f, 1.0f);
    player->fade_seconds_ = fade_seconds;
    // Also undoes a fade already under way.
    source->volume = player->volume_;
    // The same clip still playing is left alone, so the music does not start over.
    if (source->clip != clip || !source->is_playing()) {
        source->clip = clip;
        source->play();
    }
}

void MenuMusicPlayer::update() {
    ish::Engine& engine = ish::Engine::current();
    if (engine.scenes().loads() == heard_in_load_) return;
    // A scene without menu music: fade out, then go.
    auto* source = object().get_component<ish::AudioSource>();
    // Volume 0.7, a 1 s fade and a 0.1 s frame give steps of 0.07. Without a fade time the step is
    // 1, which the clamped volume never exceeds, so the music ends at once.
    const float step = fade_seconds_ > 0.0f ? volume_ * static_cast<float>(engine.clock.real_delta) / fade_seconds_ : 1.0f;
    if (source != nullptr && source->volume > step) {
        source->volume -= step;
        return;
    }
    if (source != nullptr) source->stop();
    engine.destroy(object());
}
