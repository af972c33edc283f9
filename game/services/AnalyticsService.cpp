/*
 * Forwards the game's analytics calls to the engine's analytics module, which is looked up on each
 * call and not cached. Both lookups, current() and analytics(), throw when what they seek is
 * absent, so callers get a reference and have no null to test.
 */
#include "game/services/AnalyticsService.h"

#include "engine/analytics/Analytics.h"
#include "engine/core/Registry.h"

#include <stdexcept>

ISH_REGISTER_SYSTEM(AnalyticsService);

AnalyticsService::AnalyticsService(ish::Engine& engine) : engine_(engine) {}

ish::Analytics& AnalyticsService::analytics() const {
    ish::Analytics* analytics = engine_.get<ish::Analytics>();
    if (analytics == nullptr) throw std::logic_error("the engine's analytics module is not part of this program");
    return *analytics;
}

AnalyticsService& AnalyticsService::current() {
    ish::Engine* engine = ish::Engine::current_or_null();
    if (engine == nullptr) throw std::logic_error("no engine is running");
    AnalyticsService* service = engine->get<AnalyticsService>();
    if (service == nullptr) throw std::logic_error("the analytics service is not part of this program");
    return *service;
}

void AnalyticsService::log_event(std::string_view name) { analytics().log_event(name); }

const std::string& AnalyticsService::session_id() const { return analytics().session_id(); }

const std::filesystem::path& AnalyticsService::event_file() const { return analytics().event_file(); }

std::string_view AnalyticsService::status_name(Status s) {
    switch (s) {
        case Status::Available: return "available";
        case Status::DataFolderUnusable: return "the data folder cannot take the event file";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

void AnalyticsService::check_and_fix_dependencies(std::function<void(Status)> on_done) {
    // The handler is moved into the closure because the check may complete after this call has
    // returned. The closure holds nothing of the service itself.
    analytics().check_dependencies([on_done = std::move(on_done)](ish::Analytics::Readiness r) {
        // Every readiness other than Available is reported as DataFolderUnusable.
        on_done(r == ish::Analytics::Readiness::Available ? Status::Available : Status::DataFolderUnusable);
    });
}
