#pragma once
// What the menu screens share beyond the scene-access helpers of
// game/mission/SceneAccess.h (which they use too): the button sound, the unlock pass over a row of level or group buttons,
// the device's back key, analytics reports and moves along the build order.
// Each helper stops the calling operation with MissingReference (one log
// line from the engine, then the next callback) when the scene lacks what it
// needs, as every game operation does.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/mission/SceneAccess.h"

#include <string>
#include <string_view>
#include <vector>

namespace menus {

// Plays `clip` once on the audio source of `self`'s own object, over
// whatever that source already plays.
void play_button_sound(const ish::Component& self, const ish::AudioClipPtr& clip);

// Unlocks the first `count` buttons of `buttons` (never past its end; nothing
// for a count of 0 or less): each element's own Button becomes interactable
// and its first child (the lock overlay) is hidden. Buttons beyond the count
// are left as the scene has them.
void unlock_pass(const std::vector<ish::Ref<ish::SceneObject>>& buttons, int count, std::string_view field);

// The device's back key (Escape) was released in this frame.
[[nodiscard]] bool back_key_released();
// The game runs on an Android device (the back key then leaves the screen).
[[nodiscard]] bool running_on_android();

// One analytics event, label + "_" + detail.
void report(std::string_view label, std::string_view detail = "");

// Loads the scene `offset` places after the running one in build order
// (−1: the previous one), synchronously.
void load_relative(int offset);

}  // namespace menus
