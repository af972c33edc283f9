#pragma once
// Plays an input script against a running engine, through the same paths a
// player's input takes: key and pointer events go into the input state,
// presses are hit-tested by the UI, and the game sees them in the next frame.
//
// Names are looked up in the running scene at the moment a command runs, so a
// script goes on across scene loads. `click` and `stick` need an active
// object; `expect` and `probe` look over every object of the scene, active or
// not. A name that is missing, or that more than one candidate carries, is a
// script error.
//
// The first script error ends the run with exit code 2, the first failed
// expectation with exit code 3; either way the run stops between frames, so
// the saved settings store only ever holds whole writes.
#include "app/FixedStepLoop.h"
#include "app/Script.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace ish {

class Engine;
class SceneObject;

class ScriptRunner {
public:
    ScriptRunner(Engine& engine, FixedStepLoop& loop);

    // Runs the script's commands in order until they are done or the run ends.
    // Sets the loop's end reason (ScriptDone, ScriptError, Failed, or what
    // ended the run).
    void run(const Script& script);

    // The first script error or failed expectation: "<file>:<line>: ..." ("" when none).
    [[nodiscard]] const std::string& message() const { return message_; }
    // The report's "probes": one entry per probe command that ran.
    [[nodiscard]] const nlohmann::ordered_json& probes() const { return probes_; }

    // The joystick a `stick` command names: the one active object `name`
    // carrying an enabled component whose registered type name contains
    // "joystick" (any case). The app does not link against the joystick kit:
    // it only pushes a finger onto the stick's rectangle, and whatever reads
    // that finger (through the UI's presses or the touches of the input state)
    // moves the stick, as a player's finger would. nullptr with `problem` set
    // otherwise.
    [[nodiscard]] SceneObject* find_joystick(const std::string& name, std::string& problem) const;

private:
    struct Outcome {
        enum Kind { Ok, Error, Failed } kind = Ok;
        std::string reason;
    };
    struct HeldStick {
        int64_t finger;
        glm::vec2 position;
    };

    Outcome execute(const ScriptCommand& cmd);
    Outcome click(const ScriptCommand& cmd);
    Outcome key(const ScriptCommand& cmd);
    Outcome stick(const ScriptCommand& cmd);
    Outcome release(const ScriptCommand& cmd);
    Outcome probe(const ScriptCommand& cmd);
    Outcome screenshot(const ScriptCommand& cmd);
    Outcome expect(const ScriptCommand& cmd);

    // The one object named `name`: among active ones, or among all.
    SceneObject* find_unique(const std::string& name, bool active_only, std::string& problem) const;
    // Runs `n` frames; false when the run ended first.
    bool frames(int64_t n);

    Engine& engine_;
    FixedStepLoop& loop_;
    std::string file_;
    std::string message_;
    nlohmann::ordered_json probes_ = nlohmann::ordered_json::array();
    std::map<std::string, HeldStick> sticks_;
    int64_t next_finger_ = 1000;  // device finger ids for script joysticks
};

}  // namespace ish
