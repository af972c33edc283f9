#pragma once
// The analytics start-up check: when it starts, it asks the analytics
// service to check and repair its dependencies on this device (its data
// folder and event file, AnalyticsService.h); the work runs on a worker
// thread, so the frame never waits on the disk. When the check completes,
// its result is logged:
//   "Analytics: the analytics app is ready"
// or
//   "Analytics: the analytics app is not to be used"
//   "Analytics: could not resolve all analytics dependencies: <status>"
// Nothing else waits for the result; events are sent whether or not the
// check has finished. The engine's log belongs to the main thread, so the
// lines are written by this component's frame hook in the first frame after
// the worker is done, never by the worker itself.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "game/services/AnalyticsService.h"

#include <future>
#include <string>

class AnalyticsDependencyCheck : public ish::Component {
public:
    // The check has completed and its lines are written.
    [[nodiscard]] bool finished() const { return finished_; }
    // What the check found (meaningful once finished).
    [[nodiscard]] const std::string& status() const { return status_; }

    void start() override;
    void update() override;
    // A scene unloaded before the worker is done waits for it here (a folder
    // test and one file opened for appending).
    void on_destroy() override;

private:
    void report(bool available, const std::string& status);

    std::future<AnalyticsService::Status> pending_;
    bool finished_ = false;
    std::string status_;
};
