/*
 * Produces touches for the program and feeds them to the input state under ids counted up from
 * next_id_. A tap is pushed whole and forgotten, while hold() and stick() remember where their
 * finger is so that lift() and release_stick() can end it there. Callers pass in an element,
 * usually one found by find_ui(), and its rectangle on screen gives the position.
 */
#include "app/Fingers.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"

#include <algorithm>

namespace ish {

// Returns the first match in the engine's object order, skipping objects about to be destroyed or
// inactive through a parent. Whether something covers the element is not checked here.
SceneObject* Fingers::find_ui(Engine& engine, std::string_view name) {
    UI* ui = engine.get<UI>();
    if (ui == nullptr) return nullptr;
    for (SceneObject* o : engine.all_objects()) {
        if (o->name != name || o->destroy_pending() || !o->active_in_hierarchy()) continue;
        if (ui->canvas_of(*o) != nullptr) return o;
    }
    return nullptr;
}

std::optional<glm::vec2> Fingers::centre_of(Engine& engine, const SceneObject& element) {
    const UI* ui = engine.get<UI>();
    if (ui == nullptr) return std::nullopt;
    return ui->centre(element);
}

bool Fingers::tap(Engine& engine, const SceneObject& element) {
    Input* input = engine.get<Input>();
    const std::optional<glm::vec2> at = centre_of(engine, element);
    if (input == nullptr || !at) return false;
    // Pushed together, the finger still goes down in one frame and lifts in
    // the next (Input.h), so the press and the release are seen apart.
    const int64_t finger = next_id_++;
    input->push_touch(finger, *at, TouchPhase::Began);
    input->push_touch(finger, *at, TouchPhase::Ended);
    return true;
}

// The position is taken once, so the finger stays put even if the element moves afterwards.
int64_t Fingers::hold(Engine& engine, const SceneObject& element) {
    Input* input = engine.get<Input>();
    const std::optional<glm::vec2> at = centre_of(engine, element);
    if (input == nullptr || !at) return -1;
    const int64_t finger = next_id_++;
    input->push_touch(finger, *at, TouchPhase::Began);
    held_[finger] = *at;
    return finger;
}

void Fingers::lift(Engine& engine, int64_t finger) {
    Input* input = engine.get<Input>();
    const auto it = held_.find(finger);
    // Unknown ids, including -1 and those dropped by forget_all(), are ignored.
    if (it == held_.end()) return;
    // Ended for a finger the input state no longer knows is ignored there.
    if (input != nullptr) input->push_touch(finger, it->second, TouchPhase::Ended);
    held_.erase(it);
}

void Fingers::stick(Engine& engine, const SceneObject& joystick, glm::vec2 axes) {
    Input* input = engine.get<Input>();
    const UI* ui = engine.get<UI>();
    if (input == nullptr || ui == nullptr) return;
    const std::optional<ScreenRect> rect = ui->screen_rect(joystick);
    if (!rect || rect->empty()) return;
    // Kept just inside the rim, so the thumb never slides off the element.
    axes = glm::clamp(axes, glm::vec2(-0.95f), glm::vec2(0.95f));
    const glm::vec2 centre = rect->centre();
    // Window pixels grow downwards, hence the minus on y. For a 200 x 200 element centred at (150,
    // 500), axes (1, 0.5) are clamped to (0.95, 0.5) and give (245, 450).
    const glm::vec2 to = centre + glm::vec2(axes.x * rect->width() * 0.5f, -axes.y * rect->height() * 0.5f);
    // The thumb goes down on the centre even when the axes are already off it, so the joystick
    // sees a drag that starts from rest.
    if (thumb_ < 0) {
        thumb_ = next_id_++;
        input->push_touch(thumb_, centre, TouchPhase::Began);
        thumb_at_ = centre;
    }
    // An unchanged position pushes no touch.
    if (to != thumb_at_) {
        input->push_touch(thumb_, to, TouchPhase::Moved);
        thumb_at_ = to;
    }
}

void Fingers::release_stick(Engine& engine) {
    if (thumb_ < 0) return;
    if (Input* input = engine.get<Input>()) input->push_touch(thumb_, thumb_at_, TouchPhase::Ended);
    // The next stick() call starts again from the centre with a fresh id.
    thumb_ = -1;
}

}  // namespace ish
