/*
 * Resolves scene references for other components, turning an unset one into an exception that
 * carries the field's name.
 */
#include "game/mission/SceneAccess.h"

#include "game/mission/GlobalScripts.h"

namespace mission {

ish::SceneObject& element(const std::vector<ish::Ref<ish::SceneObject>>& list, long long index,
                          std::string_view field) {
    const std::string what = std::string(field) + "[" + std::to_string(index) + "]";
    // The range is tested while the index is still signed; -1 cast to size_t would become a huge
    // position. For three entries, 0 to 2 pass.
    if (index < 0 || index >= static_cast<long long>(list.size())) throw ish::MissingReference(what);
    return list[static_cast<std::size_t>(index)].require(what);
}

void set_shown(const ish::Ref<ish::SceneObject>& ref, std::string_view field, bool shown) {
    ref.require(field).set_active(shown);
}

void set_text(const ish::Ref<ish::Text>& ref, std::string_view field, std::string text) {
    ref.require(field).text = std::move(text);
}

std::string level_detail() { return std::to_string(GlobalScripts::CurrLevelIndex); }

void set_time_scale(double scale) { ish::Engine::current().clock.time_scale = scale; }

}  // namespace mission
