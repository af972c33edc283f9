/*
 * Passes the command line's service choices to the ad and analytics modules; an option not given,
 * or a module the engine lacks, changes nothing, and a collector address that is refused is logged
 * without stopping the program.
 */
#include "app/ServiceOptions.h"

#include "app/CommandLine.h"
#include "engine/ads/AdService.h"
#include "engine/analytics/Analytics.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

#include <string>

namespace ish {

void apply_service_options(Engine& engine, const AppOptions& options) {
    if (options.ads) {
        if (AdService* ads = engine.get<AdService>()) ads->set_draw_house_adverts(*options.ads == "house");
    }
    if (options.analytics_url) {
        if (Analytics* analytics = engine.get<Analytics>()) {
            std::string problem;
            if (!analytics->set_collector(*options.analytics_url, problem)) {
                log("Analytics: --analytics-url: " + problem + "; the collector stays off");
            }
        }
    }
}

}  // namespace ish
