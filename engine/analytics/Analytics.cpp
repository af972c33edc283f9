#include "engine/analytics/Analytics.h"

#include <algorithm>
#include <stdexcept>

namespace ish {

ISH_REGISTER_SYSTEM(Analytics);

Analytics::Analytics(Engine& /*engine*/) {}

Analytics& Analytics::current() {
    Analytics* analytics = Engine::current().get<Analytics>();
    if (analytics == nullptr) throw std::logic_error("the analytics module is not part of this program");
    return *analytics;
}

void Analytics::log_event(std::string_view name) { sent_.emplace_back(name); }

std::size_t Analytics::count(std::string_view name) const {
    return static_cast<std::size_t>(std::count(sent_.begin(), sent_.end(), name));
}

}  // namespace ish
