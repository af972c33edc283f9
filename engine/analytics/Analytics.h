#pragma once
// The analytics service as the engine offers it: the game sends events by
// name, and the name alone is the event (no parameters travel with it; what
// tells two occurrences apart is folded into the name by the sender).
//
// log_event() takes the name exactly as given: no cleaning, no length limit,
// no check of the characters ("Play _" keeps its blank). Every name sent
// through an engine is kept, in order, for the run's report and for scripts
// that check that an event went out. Main thread only, like the rest of the
// frame.
//
// One instance per engine (a system: Engine::get<Analytics>(), or
// Analytics::current() for the running engine).
#include "engine/core/Engine.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

class Analytics final : public EngineSystem {
public:
    explicit Analytics(Engine& engine);

    // The service of the running engine; throws std::logic_error when the
    // analytics module is not part of the program.
    [[nodiscard]] static Analytics& current();

    // No per-frame work; listed after the devices, before rendering.
    [[nodiscard]] int order() const override { return 90; }

    // Sends one event named `name`.
    void log_event(std::string_view name);

    // Every event name sent through this engine so far, oldest first,
    // repeats included.
    [[nodiscard]] const std::vector<std::string>& sent() const { return sent_; }
    // How many times an event of exactly this name was sent (case included).
    [[nodiscard]] std::size_t count(std::string_view name) const;
    [[nodiscard]] bool was_sent(std::string_view name) const { return count(name) > 0; }

private:
    std::vector<std::string> sent_;
};

}  // namespace ish
