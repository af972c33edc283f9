/*
 * Plays a script against the engine one command at a time, turning each into input events, stepped
 * frames, a recorded state or a comparison. run() passes a command to execute(), which picks its
 * handler; the first Outcome that is not Ok becomes the message and the loop's end reason. Input
 * handlers push an event and then step the loop, because the game sees the event only when a frame
 * runs. Held sticks and gathered probes last from one command to the next: stick() starts or moves
 * a finger, and release() lifts and forgets it.
 */
#include "app/ScriptRunner.h"

#include "app/NumberText.h"

#include "engine/analytics/Analytics.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

#include "engine/files/Printable.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>

namespace ish {
namespace {

// Leaves room for rounding when time scales are compared: 0.5000001 passes for a wanted 0.5, while
// 0.50001 does not.
constexpr double kScaleTolerance = 1e-6;

// Names and texts in messages are quoted and escaped (Printable.h): a
// script or a scene cannot send escape sequences to the terminal.
std::string in_quotes(std::string_view s) { return quote(s); }
std::string shown(std::string_view s) { return quote(s, 400); }

// The g format drops trailing zeros, so 640 and 360.5 read as "(640, 360.5)".
std::string vec_text(glm::vec2 v) { return fmt::format("({:g}, {:g})", v.x, v.y); }

// The object (itself or a parent) whose own flag switches `o` off.
const SceneObject* switched_off_by(const SceneObject& o) {
    // The walk starts at the object itself, so its own flag is named before a parent's when both
    // are off. Null means that no flag in the chain is off.
    for (const Transform* t = &o.transform(); t != nullptr; t = t->parent()) {
        if (!t->object().active_self()) return &t->object();
    }
    return nullptr;
}

// Searches for the word anywhere in the name, ignoring case: "FixedJoystick" matches at offset 5.
// kWord must stay in lower case, since only the other side is lowered.
bool names_a_joystick(std::string_view type_name) {
    constexpr std::string_view kWord = "joystick";
    if (type_name.size() < kWord.size()) return false;
    for (std::size_t i = 0; i + kWord.size() <= type_name.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; j < kWord.size() && same; ++j) {
            // The cast matters where char is signed: std::tolower is undefined for negative
            // values, which bytes above 127 would give.
            same = std::tolower(static_cast<unsigned char>(type_name[i + j])) == kWord[j];
        }
        if (same) return true;
    }
    return false;
}

}  // namespace

// Both are kept as references, so the engine and the loop must outlive the runner.
ScriptRunner::ScriptRunner(Engine& engine, FixedStepLoop& loop) : engine_(engine), loop_(loop) {}

void ScriptRunner::run(const Script& script) {
    file_ = script.file;
    for (const ScriptCommand& cmd : script.commands) {
        // Handlers return Ok when step() reports that the run is over, so this test, and not their
        // result, is what stops the remaining commands.
        if (loop_.check()) return;
        Outcome outcome;
        // An exception from a handler becomes a script error with the file and line of its
        // command, instead of leaving run() without an end reason.
        try {
            outcome = execute(cmd);
        } catch (const std::exception& e) {
            outcome = {Outcome::Error, fmt::format("the command broke: {}", e.what())};
        }
        if (outcome.kind == Outcome::Ok) continue;
        const bool failed = outcome.kind == Outcome::Failed;
        message_ = fmt::format("{}:{}: {}{}: {}", printable(file_), cmd.line, failed ? "expectation failed: " : "",
                               printable(cmd.source, 300), outcome.reason);
        loop_.end(failed ? RunEnd::Failed : RunEnd::ScriptError);
        return;
    }
    loop_.end(RunEnd::ScriptDone);
}

bool ScriptRunner::frames(int64_t n) {
    // A count of zero or less steps nothing and returns true.
    for (int64_t i = 0; i < n; ++i) {
        if (!loop_.step()) return false;
    }
    return true;
}

ScriptRunner::Outcome ScriptRunner::execute(const ScriptCommand& cmd) {
    switch (cmd.op) {
        case ScriptOp::Wait: {
            // The end time is fixed before the first frame. Ten steps of 0.1 add up to slightly
            // less than 1 in floating point; the slack keeps such a shortfall from costing one
            // more frame.
            const double until = engine_.clock.real_time + cmd.number;
            while (engine_.clock.real_time < until - kTimeSlack) {
                if (!loop_.step()) break;
            }
            return {};
        }
        case ScriptOp::Frames: frames(cmd.count); return {};
        case ScriptOp::Click: return click(cmd);
        case ScriptOp::KeyDown:
        case ScriptOp::KeyUp:
        case ScriptOp::KeyTap: return key(cmd);
        case ScriptOp::Stick: return stick(cmd);
        case ScriptOp::Release: return release(cmd);
        case ScriptOp::Probe: return probe(cmd);
        case ScriptOp::Screenshot: return screenshot(cmd);
        // Takes the expect commands, and any op without a case above; expect() answers those it
        // does not know with an error.
        default: return expect(cmd);
    }
}

// Goes through all objects even after a match, because a second match turns the result into an
// error. The pointer is not kept by the runner, since a later frame may destroy the object.
SceneObject* ScriptRunner::find_unique(const std::string& name, bool active_only, std::string& problem) const {
    SceneObject* found = nullptr;
    int matches = 0;
    int inactive = 0;
    // A name with a slash is a path of names from a root object
    // ("robot/Model/Head/King0"), for parts whose own names repeat.
    const bool path = name.find('/') != std::string::npos;
    for (SceneObject* o : engine_.all_objects()) {
        // An object waiting to be destroyed does not count, so its replacement of the same name is
        // still unique.
        if ((path ? o->path() != name : o->name != name) || o->destroy_pending()) continue;
        // Inactive namesakes are counted apart: one active and two inactive objects still resolve
        // to the active one, and the count serves the message when no active one exists.
        if (active_only && !o->active_in_hierarchy()) {
            ++inactive;
            continue;
        }
        ++matches;
        if (found == nullptr) found = o;
    }
    const std::string& scene = engine_.scenes().current_name();
    if (matches == 1) return found;
    if (matches > 1) {
        problem = fmt::format("{} {}objects in scene {} are named {}; the name must be unique", matches,
                              active_only ? "active " : "", in_quotes(scene), in_quotes(name));
    } else if (inactive > 0) {
        // Reached only with active_only, as inactive objects count as matches otherwise.
        problem = fmt::format("{} is not active in scene {}", in_quotes(name), in_quotes(scene));
    } else {
        problem = fmt::format("no object named {} in scene {}", in_quotes(name), in_quotes(scene));
    }
    return nullptr;
}

// Presses and releases at the target's centre, one frame each. A press that lands elsewhere or on
// nothing is logged and still Ok; a script that cares must follow up with an expect.
ScriptRunner::Outcome ScriptRunner::click(const ScriptCommand& cmd) {
    std::string problem;
    SceneObject* target = find_unique(cmd.name, true, problem);
    if (target == nullptr) return {Outcome::Error, problem};
    UI* ui = engine_.get<UI>();
    Input* input = engine_.get<Input>();
    if (ui == nullptr || input == nullptr) return {Outcome::Error, "this program has no UI or input module"};
    const std::optional<glm::vec2> centre = ui->centre(*target);
    if (!centre) return {Outcome::Error, fmt::format("{} is not a UI element (no canvas above it)", in_quotes(cmd.name))};

    // As a player would: the press lands on whatever lies on top there.
    input->push_pointer(*centre, true);
    // The UI is asked about the press only after this frame, since before it the answer could not
    // be about this press.
    if (!loop_.step()) return {};
    if (!ui->last_press_taken()) {
        logf("script:{}: click {} at {}: no UI element took the press", cmd.line, in_quotes(cmd.name), vec_text(*centre));
    } else {
        // A press can be taken and its receiver still be null, when the object went away during
        // the same frame.
        const SceneObject* receiver = ui->last_press_receiver();
        logf("script:{}: click {} at {}: the press went to {}", cmd.line, in_quotes(cmd.name), vec_text(*centre),
             receiver != nullptr ? in_quotes(receiver->name) : std::string("an object that has gone"));
    }
    // Uses the point worked out before the press, so the release needs no target: the press may
    // have closed its panel or loaded another scene.
    input->push_pointer(*centre, false);
    loop_.step();
    return {};
}

ScriptRunner::Outcome ScriptRunner::key(const ScriptCommand& cmd) {
    Input* input = engine_.get<Input>();
    if (input == nullptr) return {Outcome::Error, "this program has no input module"};
    // KeyDown and KeyTap both begin with a press.
    const bool down = cmd.op != ScriptOp::KeyUp;
    input->push_key(cmd.name, down);
    // KeyDown leaves the key held until a KeyUp command names it. A tap goes on to the release, so
    // the key is down for one frame.
    if (!loop_.step() || cmd.op != ScriptOp::KeyTap) return {};
    input->push_key(cmd.name, false);
    loop_.step();
    return {};
}

SceneObject* ScriptRunner::find_joystick(const std::string& name, std::string& problem) const {
    std::string lookup;
    SceneObject* o = find_unique(name, true, lookup);
    if (o != nullptr) {
        for (const auto& c : o->components()) {
            // A disabled joystick component is passed over and the search goes on, as the object
            // may carry another that is enabled.
            if (c->enabled() && names_a_joystick(c->type_name())) return o;
        }
    }
    problem = fmt::format("no joystick named {}", in_quotes(name));
    // Puts the reason of the lookup in brackets after the general message: no joystick named
    // "Stick" (no object named "Stick" in scene "Menu").
    if (o == nullptr) problem += fmt::format(" ({})", lookup);
    else problem += fmt::format(" (the object {} carries no enabled joystick component)", in_quotes(name));
    return nullptr;
}

ScriptRunner::Outcome ScriptRunner::stick(const ScriptCommand& cmd) {
    std::string problem;
    SceneObject* joystick = find_joystick(cmd.name, problem);
    if (joystick == nullptr) return {Outcome::Error, problem};
    UI* ui = engine_.get<UI>();
    Input* input = engine_.get<Input>();
    if (ui == nullptr || input == nullptr) return {Outcome::Error, "this program has no UI or input module"};
    const std::optional<ScreenRect> rect = ui->screen_rect(*joystick);
    if (!rect) return {Outcome::Error, fmt::format("joystick {} is not a UI element (no canvas above it)", in_quotes(cmd.name))};

    // A finger held on the stick's centre and pushed out to X, Y of its
    // half-size (+Y is up; window y grows downward).
    const glm::vec2 centre = rect->centre();
    // With a rectangle 200 wide and 100 high centred on (300, 500), X 0.5 and Y 1 give (300 + 50,
    // 500 - 50) = (350, 450).
    const glm::vec2 to = centre + glm::vec2(static_cast<float>(cmd.number) * rect->width() * 0.5f,
                                            -static_cast<float>(cmd.number2) * rect->height() * 0.5f);
    // Keyed by the name as the script writes it. A second stick command with that name moves the
    // finger already down instead of putting down another.
    auto held = sticks_.find(cmd.name);
    if (held == sticks_.end()) {
        // Each new hold takes the next id, so two sticks held together have fingers 1000 and 1001
        // and their touches stay apart.
        held = sticks_.emplace(cmd.name, HeldStick{next_finger_++, centre}).first;
        input->push_touch(held->second.finger, centre, TouchPhase::Began);
        // The touch begins at the centre in a frame of its own, before the move, so the stick sees
        // a finger land on it and then drag.
        if (!loop_.step()) return {};
    }
    input->push_touch(held->second.finger, to, TouchPhase::Moved);
    // release() lifts the finger here, where it was last moved to.
    held->second.position = to;
    loop_.step();
    return {};
}

// A held stick is released without looking up its object, so this works even after the joystick
// was hidden or its scene left.
ScriptRunner::Outcome ScriptRunner::release(const ScriptCommand& cmd) {
    const auto held = sticks_.find(cmd.name);
    if (held == sticks_.end()) {
        std::string problem;
        // The lookup only chooses the message: a wrong name, or a real joystick that is not held.
        if (find_joystick(cmd.name, problem) == nullptr) return {Outcome::Error, problem};
        return {Outcome::Error, fmt::format("joystick {} is not held (no stick command for it before)", in_quotes(cmd.name))};
    }
    Input* input = engine_.get<Input>();
    if (input == nullptr) return {Outcome::Error, "this program has no input module"};
    // Must come before erase(), which makes `held` invalid.
    input->push_touch(held->second.finger, held->second.position, TouchPhase::Ended);
    sticks_.erase(held);
    loop_.step();
    return {};
}

// Records the object as it stands between frames; no frame is run. Inactive objects can be probed
// too.
ScriptRunner::Outcome ScriptRunner::probe(const ScriptCommand& cmd) {
    std::string problem;
    SceneObject* o = find_unique(cmd.name, false, problem);
    if (o == nullptr) return {Outcome::Error, problem};
    nlohmann::ordered_json entry;
    entry["name"] = o->name;
    entry["line"] = cmd.line;
    entry["frame"] = engine_.frame();
    entry["scene"] = engine_.scenes().current_name();
    entry["active"] = o->active_in_hierarchy();
    entry["active_self"] = o->active_self();
    const glm::vec3 p = o->transform().position();
    entry["position"] = {p.x, p.y, p.z};
    const glm::vec3 r = o->transform().euler_angles();
    entry["rotation"] = {r.x, r.y, r.z};
    // "text" and "screen_rect" are left out, not set to null, when the object has no Text or no
    // rectangle on screen.
    if (const Text* text = o->get_component<Text>()) entry["text"] = text->text;
    if (const UI* ui = engine_.get<UI>()) {
        if (const auto rect = ui->screen_rect(*o)) entry["screen_rect"] = {rect->min.x, rect->min.y, rect->max.x, rect->max.y};
    }
    probes_.push_back(std::move(entry));
    return {};
}

ScriptRunner::Outcome ScriptRunner::screenshot(const ScriptCommand& cmd) {
    Renderer* renderer = engine_.get<Renderer>();
    if (renderer == nullptr || !renderer->has_window()) {
        return {Outcome::Error, "screenshot needs a window: leave out --headless (SDL_VIDEODRIVER=offscreen draws "
                                "without a display)"};
    }
    const std::filesystem::path file(cmd.name);
    std::error_code ec;
    // A bare file name has no parent path, and there is no folder to create for it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // When the folder could not be made, the picture is not attempted. Only that case has a system
    // message to add to the reason.
    if (ec || !renderer->screenshot(file)) {
        return {Outcome::Error, fmt::format("screenshot {}: cannot write it{}", cmd.name, ec ? ": " + ec.message() : "")};
    }
    logf("screenshot written to {}", file.string());
    return {};
}

// Compares the state at this moment and runs no frame, so a script must wait first for a change
// that takes time. Failed means that the state was read and differs; Error means that it could not
// be read, as when the object, its Text or the module is absent.
ScriptRunner::Outcome ScriptRunner::expect(const ScriptCommand& cmd) {
    auto fail = [](std::string reason) { return Outcome{Outcome::Failed, std::move(reason)}; };
    switch (cmd.op) {
        case ScriptOp::ExpectScene: {
            const std::string& scene = engine_.scenes().current_name();
            if (scene == cmd.name) return {};
            return fail(fmt::format("the scene is {}", in_quotes(scene)));
        }
        case ScriptOp::ExpectActive:
        case ScriptOp::ExpectInactive: {
            std::string problem;
            SceneObject* o = find_unique(cmd.name, false, problem);
            if (o == nullptr) return {Outcome::Error, problem};
            const bool want_active = cmd.op == ScriptOp::ExpectActive;
            if (o->active_in_hierarchy() == want_active) return {};
            if (want_active) {
                const SceneObject* off = switched_off_by(*o);
                // The object's own flag needs no further explanation; a parent is named only when
                // it is the nearest one switched off.
                if (off == nullptr || off == o) return fail(fmt::format("{} is inactive", in_quotes(cmd.name)));
                return fail(fmt::format("{} is inactive: its parent {} is switched off", in_quotes(cmd.name), in_quotes(off->name)));
            }
            return fail(fmt::format("{} is active", in_quotes(cmd.name)));
        }
        case ScriptOp::ExpectText: {
            std::string problem;
            SceneObject* o = find_unique(cmd.name, false, problem);
            if (o == nullptr) return {Outcome::Error, problem};
            const Text* text = o->get_component<Text>();
            if (text == nullptr) return {Outcome::Error, fmt::format("{} has no Text", in_quotes(cmd.name))};
            // As written (markup included) or as shown (without it).
            if (text->text == cmd.text || text->plain_text() == cmd.text) return {};
            return fail(fmt::format("{} shows {}", in_quotes(cmd.name), shown(text->text)));
        }
        case ScriptOp::ExpectSaved: {
            const SettingsStore& store = engine_.store();
            // Integers are tried first and compared as numbers. Text that does not parse as an
            // integer fails against a stored integer.
            if (const std::optional<int> value = store.find_int(cmd.name)) {
                long long wanted = 0;
                if (parse_integer(cmd.text, wanted) && wanted == *value) return {};
                return fail(fmt::format("{} holds {}", in_quotes(cmd.name), *value));
            }
            if (store.has_key(cmd.name)) {
                const std::string value = store.get_string(cmd.name);
                if (value == cmd.text) return {};
                return fail(fmt::format("{} holds the text {}", in_quotes(cmd.name), shown(value)));
            }
            // An absent key reads as 0 (or as "" when read as a text).
            if (cmd.text == "0" || cmd.text.empty()) return {};
            return fail(fmt::format("{} is not saved (it reads as 0, or \"\" as a text)", in_quotes(cmd.name)));
        }
        case ScriptOp::ExpectEvent: {
            const Analytics* analytics = engine_.get<Analytics>();
            if (analytics == nullptr) return {Outcome::Error, "this program has no analytics module"};
            if (analytics->was_sent(cmd.name)) return {};
            const auto& sent = analytics->sent();
            if (sent.empty()) return fail("no event was sent in this run");
            std::string recent;
            // With 14 events sent, from is 4 and the last ten, 4 to 13, are listed; with ten or
            // fewer, from is 0 and the list is complete.
            const std::size_t from = sent.size() > 10 ? sent.size() - 10 : 0;
            for (std::size_t i = from; i < sent.size(); ++i) recent += (recent.empty() ? "" : ", ") + in_quotes(sent[i]);
            return fail(fmt::format("not sent in this run (the {} sent: {})", from > 0 ? "last 10" : "events", recent));
        }
        case ScriptOp::ExpectLog: {
            // This alone decides the result; the recent lines below only supply a hint for the
            // message.
            if (LogHistory::instance().ever_seen(cmd.text)) return {};
            std::string similar;
            int shown_count = 0;
            for (const std::string& line : LogHistory::instance().recent()) {
                // An empty text is contained in every line and would give a meaningless hint.
                // Three lines at most keep the message short.
                if (shown_count < 3 && !cmd.text.empty() && line.find(cmd.text) != std::string::npos) {
                    similar += (similar.empty() ? "" : ", ") + shown(line);
                    ++shown_count;
                }
            }
            if (similar.empty()) return fail("no diagnostic line of this run is equal to it");
            return fail(fmt::format("no diagnostic line of this run is equal to it (lines containing it: {})", similar));
        }
        case ScriptOp::ExpectTimescale: {
            const double scale = engine_.clock.time_scale;
            if (std::abs(scale - cmd.number) <= kScaleTolerance) return {};
            return fail(fmt::format("the time scale is {:g}", scale));
        }
        default: return {Outcome::Error, "not a command this runner knows"};
    }
}

}  // namespace ish
