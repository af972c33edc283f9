#include "game/services/AnalyticsDependencyCheck.h"

#include "engine/analytics/Analytics.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "game/services/AnalyticsService.h"

#include <exception>

ISH_REGISTER_TYPE(AnalyticsDependencyCheck) {}

namespace {

constexpr const char* kReady = "Analytics: the analytics app is ready";
constexpr const char* kNotToBeUsed = "Analytics: the analytics app is not to be used";
constexpr const char* kUnresolved = "Analytics: could not resolve all analytics dependencies: ";

}  // namespace

void AnalyticsDependencyCheck::start() {
    outcome_ = std::make_shared<Outcome>();
    try {
        AnalyticsService& service = AnalyticsService::current();
        ish::Analytics* analytics = &service.analytics();
        service.check_and_fix_dependencies([analytics, outcome = outcome_](AnalyticsService::Status s) {
            // On the worker thread.
            const std::string status(AnalyticsService::status_name(s));
            if (s == AnalyticsService::Status::Available) {
                analytics->post_line(kReady);
            } else {
                // Each scene asks again; one outage is told once a run.
                analytics->post_line_once(kNotToBeUsed);
                analytics->post_line_once(kUnresolved + status);
            }
            outcome->status = status;
            outcome->done = true;
        });
    } catch (const std::exception& e) {
        // No service to ask (or no worker thread to be had): the check
        // completes at once with that as its status.
        finished_ = true;
        status_ = e.what();
        ish::log(kNotToBeUsed);
        ish::log(kUnresolved + status_);
    }
}

void AnalyticsDependencyCheck::update() {
    if (finished_ || !outcome_ || !outcome_->done) return;
    // The handler's lines go out before the check counts as finished.
    if (ish::Analytics* analytics = ish::Engine::current().get<ish::Analytics>()) analytics->write_posted_lines();
    status_ = outcome_->status;
    finished_ = true;
}
