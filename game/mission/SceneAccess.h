#pragma once
// Small helpers the game's components share (the mission screens, the menus,
// the player and the enemies) for reaching what the scene gives them. Each
// one stops the calling operation with MissingReference (the engine logs one
// line naming the field and goes on with the next callback) when the scene
// lacks what is asked for, which is how every game operation treats missing
// scene data. A component on a known object comes through
// SceneObject::require_component.
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

#include <string>
#include <string_view>
#include <vector>

namespace mission {

// Element `index` of an object array field; an index outside the array or an
// empty slot stops the operation, naming "field[index]".
ish::SceneObject& element(const std::vector<ish::Ref<ish::SceneObject>>& list, long long index,
                          std::string_view field);

// Shows (activates) or hides the object a field names.
void set_shown(const ish::Ref<ish::SceneObject>& ref, std::string_view field, bool shown);

// Writes the text of the Text a field names.
void set_text(const ish::Ref<ish::Text>& ref, std::string_view field, std::string text);

// The component T on the active object carrying `tag`.
template <typename T>
T& on_tagged(std::string_view tag) {
    ish::SceneObject* o = ish::Engine::current().find_with_tag(tag);
    if (o == nullptr) throw ish::MissingReference("object tagged \"" + std::string(tag) + "\"");
    return o->require_component<T>();
}

// The component T on the active object named `name`.
template <typename T>
T& on_named(std::string_view name) {
    ish::SceneObject* o = ish::Engine::current().find(name);
    if (o == nullptr) throw ish::MissingReference("object named \"" + std::string(name) + "\"");
    return o->require_component<T>();
}

// The level index written in decimal, as every analytics detail uses it.
[[nodiscard]] std::string level_detail();

// Sets the game clock's time scale (0 stops game time, 1 is real time).
void set_time_scale(double scale);

}  // namespace mission
