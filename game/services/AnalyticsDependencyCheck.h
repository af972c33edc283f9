#pragma once
// The analytics start-up check: when it starts, it asks the analytics
// service to check and repair its dependencies on this device (its data
// folder, event file and queue, AnalyticsService.h) and attaches a completion
// handler. The check and the handler run on a worker thread, so the frame
// never waits on the disk. The handler reads the result and reports it:
//   "Analytics: the analytics app is ready"
// or
//   "Analytics: the analytics app is not to be used"
//   "Analytics: could not resolve all analytics dependencies: <status>"
// (the two failure lines once a run: every scene that holds the check asks
// again, and one outage is told once).
// Nothing else waits for the result; events are sent whether or not the
// check has finished. The engine's log belongs to the main thread, so the
// handler posts its lines to the analytics service, which writes them at the
// start of the next frame (or this component's frame hook, whichever comes
// first); the handler touches no game state.
#include "engine/core/Component.h"

#include <atomic>
#include <memory>
#include <string>

class AnalyticsDependencyCheck : public ish::Component {
public:
    // The check has completed and its lines are written.
    [[nodiscard]] bool finished() const { return finished_; }
    // What the check found (meaningful once finished).
    [[nodiscard]] const std::string& status() const { return status_; }

    void start() override;
    void update() override;

private:
    // Shared with the handler on the worker thread.
    struct Outcome {
        std::atomic<bool> done{false};
        std::string status;  // written before `done`, read after it
    };

    std::shared_ptr<Outcome> outcome_;
    bool finished_ = false;
    std::string status_;
};
