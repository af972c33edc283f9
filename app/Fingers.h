#pragma once
// Presses on the screen made by the program on the player's behalf (a key
// bound to an on-screen button, the autoplay bot's taps and its thumb on a
// joystick). They go through the input state as touches with finger ids of
// their own, so the UI hit-tests them like a real finger: a press lands on
// whatever lies on top at that point, and a covered or locked button does
// not click. Nothing here calls a game operation.
#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace ish {

class Engine;
class SceneObject;

class Fingers {
public:
    // Finger ids from `first_id` on (kept apart from the script runner's and
    // the device's ids).
    explicit Fingers(int64_t first_id) : next_id_(first_id) {}

    // The active object `name` that lies under a canvas, or nullptr.
    [[nodiscard]] static SceneObject* find_ui(Engine& engine, std::string_view name);
    // The centre of a UI element in window pixels, or nullopt.
    [[nodiscard]] static std::optional<glm::vec2> centre_of(Engine& engine, const SceneObject& element);

    // A tap on the element's centre: down, and up the frame after (the
    // button clicks when the finger lifts over it). False when it is not a
    // UI element.
    bool tap(Engine& engine, const SceneObject& element);
    // A finger put down on the element's centre and held; returns its id
    // (for lift()), or -1 when it is not a UI element.
    int64_t hold(Engine& engine, const SceneObject& element);
    // Lifts a finger held with hold() where it is.
    void lift(Engine& engine, int64_t finger);

    // A thumb on a joystick element: put down on its centre the first time,
    // then moved to `axes` (-1..1 each, +y up) of its half size. One thumb.
    void stick(Engine& engine, const SceneObject& joystick, glm::vec2 axes);
    // The thumb lifts (nothing when it is not down).
    void release_stick(Engine& engine);
    [[nodiscard]] bool stick_held() const { return thumb_ >= 0; }

    // Every finger lifts (a scene change: the UI forgets its presses).
    void forget_all() {
        thumb_ = -1;
        held_.clear();
    }

private:
    int64_t next_id_;
    int64_t thumb_ = -1;
    glm::vec2 thumb_at_{0.0f};
    std::map<int64_t, glm::vec2> held_;  // fingers down by hold(), where they are
};

}  // namespace ish
