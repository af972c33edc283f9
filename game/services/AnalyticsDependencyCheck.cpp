#include "game/services/AnalyticsDependencyCheck.h"

#include "engine/core/Log.h"

#include <chrono>
#include <exception>

ISH_REGISTER_TYPE(AnalyticsDependencyCheck) {}

void AnalyticsDependencyCheck::start() {
    try {
        pending_ = AnalyticsService::current().check_and_fix_dependencies();
    } catch (const std::exception& e) {
        // No service to ask (or no worker thread to be had): the check
        // completes at once with that as its status.
        report(false, e.what());
    }
}

void AnalyticsDependencyCheck::update() {
    if (finished_ || !pending_.valid()) return;
    if (pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    const AnalyticsService::Status s = pending_.get();
    report(s == AnalyticsService::Status::Available, std::string(AnalyticsService::status_name(s)));
}

void AnalyticsDependencyCheck::on_destroy() {
    if (pending_.valid()) pending_.wait();
}

void AnalyticsDependencyCheck::report(bool available, const std::string& status) {
    finished_ = true;
    status_ = status;
    if (available) {
        ish::log("Analytics: the analytics app is ready");
        return;
    }
    ish::log("Analytics: the analytics app is not to be used");
    ish::log("Analytics: could not resolve all analytics dependencies: " + status);
}
