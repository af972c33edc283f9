#pragma once
// The window's event pump: takes SDL's events at the start of every frame
// (order -10, before the input system applies what was pushed) and feeds the
// input system:
//   keyboard       every key by its SDL name (KeyNames.h); held keys do not
//                  repeat; the phone's back button (AC Back) arrives as "escape"
//   mouse          left button and motion as the pointer (the input system
//                  emulates one touch with it), the wheel as scroll notches
//   touches        up to ten fingers, by device finger id
//   controllers    the first game controller (SDL's game-controller API):
//                  buttons, sticks (-1..1) and triggers (0..1); connecting and
//                  unplugging are followed
// and handles the window itself: closing asks the game to quit, a size change
// updates the drawable size everywhere, losing focus releases everything
// held, F11 and Alt+Enter switch fullscreen, F12 writes a screenshot to
// <data folder>/screenshots. Positions are drawable pixels (high-DPI aware).
//
// Does nothing without a window (headless runs push their input directly).
#include "engine/core/Engine.h"

#include <glm/glm.hpp>

#include <cstdint>

struct _SDL_GameController;
union SDL_Event;

namespace ish {

class Input;
class Renderer;

class EventPump final : public EngineSystem {
public:
    explicit EventPump(Engine& engine) : engine_(engine) {}
    ~EventPump() override;

    [[nodiscard]] int order() const override { return -10; }
    void begin_frame(Engine& engine) override;

    // Takes every waiting event now (begin_frame calls it).
    void poll();
    // Handles one event (tests may hand events in directly).
    void handle(const SDL_Event& event);

    [[nodiscard]] bool controller_open() const { return controller_ != nullptr; }

private:
    void open_controllers();
    void close_controller();
    [[nodiscard]] glm::vec2 to_pixels(int x, int y) const;

    Engine& engine_;
    Renderer* renderer_ = nullptr;
    Input* input_ = nullptr;
    _SDL_GameController* controller_ = nullptr;
    int32_t controller_id_ = -1;
    bool controllers_started_ = false;
};

}  // namespace ish
