/*
 * Turns queued device events into the input state of one frame. The push functions only append to
 * queue_; begin_frame clears the previous frame's edges, takes the queue and hands each event to
 * the apply overload for its type, and the queries read what results. Keys and buttons share press
 * for their held, down and up flags. Mouse and fingers share pointer_, where touch_driven says
 * which of them moves it, while fingers_ links device ids to the entries of touches_. The screen
 * size bypasses the queue.
 */
#include "engine/input/Input.h"

#include "engine/core/Registry.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ish {

ISH_REGISTER_SYSTEM(Input);

Input::Input(Engine& /*engine*/) {}

Input& Input::current() {
    Input* input = Engine::current().get<Input>();
    if (input == nullptr) throw std::logic_error("the input module is not part of this program");
    return *input;
}

void Input::begin_frame(Engine& /*engine*/) {
    // Last frame's edges end here.
    for (const std::string& name : changed_keys_) {
        // Edges are set only together with an entry in the changed list, so clearing the listed
        // names is enough.
        if (auto it = keys_.find(name); it != keys_.end()) it->second.down = it->second.up = false;
    }
    changed_keys_.clear();
    down_this_frame_.clear();
    for (const std::string& name : changed_buttons_) {
        if (auto it = buttons_.find(name); it != buttons_.end()) it->second.down = it->second.up = false;
    }
    changed_buttons_.clear();
    pointer_.down = pointer_.up = false;
    pointer_.delta = glm::vec2(0.0f);
    scroll_ = 0.0f;
    // Ended touches were kept for one frame so that they could be seen; only now do their ids
    // become free again.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = glm::vec2(0.0f);
    }

    // This frame's events, in the order pushed. A finger's end that arrives
    // in the frame it began waits for the next frame, and so does everything
    // pushed for that finger after it.
    std::vector<Event> pending;
    // Emptying queue_ first lets held-back events go into it during the loop. They stand ahead of
    // whatever is pushed before the next frame.
    pending.swap(queue_);
    std::vector<int64_t> held_back;
    for (Event& event : pending) {
        if (auto* t = std::get_if<TouchEvent>(&event)) {
            // Once one event of a finger waits, its later ones must too, or they would overtake
            // it. Two quick taps in one frame (Began, Ended, Began, Ended) show Began now, then
            // Ended with a second Began in the next frame, and the last Ended in the third.
            const bool waits = std::find(held_back.begin(), held_back.end(), t->finger) != held_back.end();
            if (waits || !apply(*t)) {
                if (!waits) held_back.push_back(t->finger);
                queue_.push_back(std::move(event));
            }
            continue;
        }
        std::visit(
            [this](auto& e) {
                // The visitor is instantiated for touch events as well, though those were handled
                // above; this keeps them from being applied here.
                if constexpr (!std::is_same_v<std::decay_t<decltype(e)>, TouchEvent>) apply(e);
            },
            event);
    }
}

// ---- Queries ---------------------------------------------------------------

bool Input::key_down(std::string_view name) const {
    // Names are normalised here as they are when pushed, so both sides meet at the same entry.
    // Looking up with find keeps a query from adding unknown names.
    auto it = keys_.find(KeyNames::normalise(name));
    return it != keys_.end() && it->second.down;
}

bool Input::key_up(std::string_view name) const {
    auto it = keys_.find(KeyNames::normalise(name));
    return it != keys_.end() && it->second.up;
}

bool Input::key(std::string_view name) const {
    auto it = keys_.find(KeyNames::normalise(name));
    return it != keys_.end() && it->second.held;
}

// The pointer is good only until the next begin_frame, which adds and removes touches.
const Touch* Input::touch(int id) const {
    for (const Touch& t : touches_) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

float Input::axis(std::string_view name) const {
    auto it = axes_.find(KeyNames::normalise_control(name));
    return it == axes_.end() ? 0.0f : it->second;
}

bool Input::button(std::string_view name) const {
    auto it = buttons_.find(KeyNames::normalise_control(name));
    return it != buttons_.end() && it->second.held;
}

bool Input::button_down(std::string_view name) const {
    auto it = buttons_.find(KeyNames::normalise_control(name));
    return it != buttons_.end() && it->second.down;
}

bool Input::button_up(std::string_view name) const {
    auto it = buttons_.find(KeyNames::normalise_control(name));
    return it != buttons_.end() && it->second.up;
}

void Input::set_screen_size(glm::vec2 pixels) {
    // Written as negated comparisons so that NaN is refused too.
    if (!(pixels.x >= 1.0f) || !(pixels.y >= 1.0f)) {
        logf("input: screen size {}x{} refused (must be at least 1x1 pixels)", pixels.x, pixels.y);
        return;
    }
    screen_size_ = pixels;
}

// ---- Push API --------------------------------------------------------------

void Input::push_key(std::string_view name, bool down) {
    std::string key = KeyNames::normalise(name);
    if (key.empty()) return;
    queue_.push_back(KeyEvent{std::move(key), down});
}

void Input::push_pointer(glm::vec2 position, bool down) {
    queue_.push_back(MouseButtonEvent{position, down});
    // The mouse and its emulated touch run separately: a click pushed whole before one frame shows
    // pointer_down and pointer_up together, while its touch ends one frame later.
    if (mouse_emulates_touch) queue_.push_back(TouchEvent{kMouseFinger, position, down ? TouchPhase::Began : TouchPhase::Ended});
}

void Input::push_pointer_move(glm::vec2 position) {
    queue_.push_back(MouseMoveEvent{position});
    // A move of a finger that is not down is ignored when applied, so the
    // emulated touch only follows the mouse while its button is held.
    if (mouse_emulates_touch) queue_.push_back(TouchEvent{kMouseFinger, position, TouchPhase::Moved});
}

void Input::push_scroll(float notches) {
    // A single NaN would spoil the sum of the whole frame.
    if (std::isfinite(notches)) queue_.push_back(ScrollEvent{notches});
}

void Input::push_touch(int64_t finger, glm::vec2 position, TouchPhase phase) {
    if (finger == kMouseFinger) {
        log("input: touch finger id -1 is the mouse's; event ignored");
        return;
    }
    // Stationary is set by begin_frame for touches without news; it is not a device event.
    if (phase == TouchPhase::Stationary) return;
    queue_.push_back(TouchEvent{finger, position, phase});
}

void Input::set_controller_connected(bool connected) { queue_.push_back(ConnectEvent{connected}); }

void Input::set_axis(std::string_view name, float value) {
    queue_.push_back(AxisEvent{KeyNames::normalise_control(name), value});
}

void Input::push_button(std::string_view name, bool down) {
    queue_.push_back(ButtonEvent{KeyNames::normalise_control(name), down});
}

void Input::release_all() { queue_.push_back(ReleaseAllEvent{}); }

// ---- Applying events -------------------------------------------------------

void Input::press(std::unordered_map<std::string, Flags>& table, std::vector<std::string>& changed,
                  const std::string& name, bool down) {
    // An edge is recorded only when the held state really changes, so a repeated down or an up
    // without a down does nothing. Down, up, down within one frame leaves down, up and held all
    // true.
    Flags& f = table[name];
    if (down) {
        // Held keys repeat on some devices: only the first down counts.
        if (!f.held) {
            f.down = true;
            changed.push_back(name);
            // Buttons use this function too, but only keys may count for any_key_down.
            if (&table == &keys_) down_this_frame_.push_back(name);
        }
        f.held = true;
    } else if (f.held) {
        f.up = true;
        f.held = false;
        changed.push_back(name);
    }
}

void Input::apply(const KeyEvent& e) { press(keys_, changed_keys_, e.name, e.down); }

void Input::apply(const ButtonEvent& e) {
    if (e.name.empty()) return;
    press(buttons_, changed_buttons_, e.name, e.down);
}

void Input::apply(const AxisEvent& e) {
    if (e.name.empty()) return;
    // clamp would let NaN through, hence the separate test. The value then stays until another
    // event changes it; begin_frame does not reset it.
    axes_[e.name] = std::isfinite(e.value) ? std::clamp(e.value, -1.0f, 1.0f) : 0.0f;
}

void Input::apply(const ConnectEvent& e) {
    controller_connected_ = e.connected;
    if (!e.connected) {
        for (auto& [name, f] : buttons_) {
            // press finds the existing entry and inserts nothing, so changing the flags during
            // this loop does not disturb the iteration.
            if (f.held) press(buttons_, changed_buttons_, name, false);
        }
        axes_.clear();
    }
}

void Input::move_pointer(glm::vec2 position) {
    // Moves within a frame add up with their signs: x going 10, 15, 12 gives a delta of 2. The
    // jump to a newly landed driving finger counts as well.
    pointer_.delta += position - pointer_.position;
    pointer_.position = position;
}

void Input::apply(const MouseButtonEvent& e) {
    // While a finger drives the pointer, the mouse changes neither its position nor its edges. A
    // button pressed then and released after the finger lifts gives no pointer_up, as the pointer
    // is no longer held.
    if (pointer_.touch_driven) {
        pointer_.mouse_held = e.down;
        return;
    }
    move_pointer(e.position);
    if (e.down && !pointer_.held) {
        pointer_.down = true;
        pointer_.held = true;
    } else if (!e.down && pointer_.held) {
        pointer_.up = true;
        pointer_.held = false;
    }
    pointer_.mouse_held = e.down;
}

void Input::apply(const MouseMoveEvent& e) {
    if (!pointer_.touch_driven) move_pointer(e.position);
}

void Input::apply(const ScrollEvent& e) { scroll_ += e.notches; }

// Goes through fingers_, so a touch that has ended is not found although touches_ still lists it.
Touch* Input::find_touch(int64_t device) {
    for (const Finger& f : fingers_) {
        if (f.device != device) continue;
        for (Touch& t : touches_) {
            if (t.id == f.slot) return &t;
        }
    }
    return nullptr;
}

bool Input::apply(const TouchEvent& e) {
    const bool from_mouse = e.finger == kMouseFinger;
    if (e.phase == TouchPhase::Began) {
        if (find_touch(e.finger) != nullptr) return true;
        // Touches that ended this frame still count here, as they occupy their ids until the next
        // one.
        if (touches_.size() >= static_cast<std::size_t>(kMaxTouches)) return true;
        // The lowest free id is taken: with 0 and 2 in use the new touch gets 1. The limit checked
        // above guarantees that one below kMaxTouches is free.
        int slot = 0;
        while (touch(slot) != nullptr) ++slot;
        Touch t;
        t.id = slot;
        t.position = t.start_position = e.position;
        t.phase = TouchPhase::Began;
        t.from_mouse = from_mouse;
        // Inserting at the sorted place keeps touches_ in id order.
        touches_.insert(std::upper_bound(touches_.begin(), touches_.end(), t,
                                         [](const Touch& a, const Touch& b) { return a.id < b.id; }),
                        t);
        fingers_.push_back(Finger{e.finger, slot});
        if (from_mouse && !pointer_.touch_driven) pointer_touch_ = slot;
        // A finger becomes primary only at its Began and only if the pointer is free. One that
        // lands while the mouse or another finger holds it stays secondary, even after that holder
        // lets go.
        if (!from_mouse && !pointer_.held) {
            pointer_touch_ = slot;
            pointer_.touch_driven = true;
            pointer_.finger = e.finger;
            move_pointer(e.position);
            pointer_.down = true;
            pointer_.held = true;
        }
        return true;
    }

    Touch* t = find_touch(e.finger);
    if (t == nullptr) return true;
    // Returns before anything is changed, so the event can be applied in full next frame, when the
    // phase is no longer Began.
    if (e.phase != TouchPhase::Moved && t->phase == TouchPhase::Began) return false;  // next frame
    t->delta += e.position - t->position;
    t->position = e.position;
    const bool primary = pointer_.touch_driven && pointer_.finger == e.finger;
    if (e.phase == TouchPhase::Moved) {
        // A touch that moves in its first frame keeps Began, so its start is not hidden; position
        // and delta still follow the move.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        if (primary) move_pointer(e.position);
        return true;
    }
    t->phase = e.phase;  // Ended or Canceled: shown this frame, gone the next
    const int slot = t->id;
    // The link goes at once, so the same device finger can begin a new touch in this very frame.
    // pointer_touch_ is left alone, so pointer_touch_id can still name the ending touch.
    std::erase_if(fingers_, [slot](const Finger& f) { return f.slot == slot; });
    if (primary) {
        move_pointer(e.position);
        pointer_.touch_driven = false;
        pointer_.held = false;
        pointer_.up = true;
    }
    return true;
}

void Input::apply(const ReleaseAllEvent&) {
    for (auto& [name, f] : keys_) {
        if (f.held) press(keys_, changed_keys_, name, false);
    }
    for (auto& [name, f] : buttons_) {
        if (f.held) press(buttons_, changed_buttons_, name, false);
    }
    for (Touch& t : touches_) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        // Not delayed as a finger's own end is: a touch that began this frame shows Canceled at
        // once.
        t.phase = TouchPhase::Canceled;
    }
    // Later moves or ends of these fingers find no touch and are ignored until a new Began.
    fingers_.clear();
    if (pointer_.held) {
        pointer_.held = false;
        pointer_.up = true;
    }
    pointer_.mouse_held = false;
    pointer_.touch_driven = false;
}

}  // namespace ish
