#pragma once
// Small helpers the mission components share for reaching what the scene
// gives them. Each one stops the calling operation with MissingReference
// (the engine logs one line naming the field and goes on with the next
// callback) when the scene lacks what is asked for, which is how every game
// operation treats missing scene data.
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/mission/GlobalScripts.h"

#include <string>
#include <string_view>
#include <vector>

namespace mission {

// Element `index` of an object array field; an index outside the array or an
// empty slot stops the operation, naming "field[index]".
inline ish::SceneObject& element(const std::vector<ish::Ref<ish::SceneObject>>& list, long long index,
                                 std::string_view field) {
    const std::string what = std::string(field) + "[" + std::to_string(index) + "]";
    if (index < 0 || index >= static_cast<long long>(list.size())) throw ish::MissingReference(what);
    return list[static_cast<std::size_t>(index)].require(what);
}

// Shows (activates) or hides the object a field names.
inline void set_shown(const ish::Ref<ish::SceneObject>& ref, std::string_view field, bool shown) {
    ref.require(field).set_active(shown);
}

// Writes the text of the Text a field names.
inline void set_text(const ish::Ref<ish::Text>& ref, std::string_view field, std::string text) {
    ref.require(field).text = std::move(text);
}

// The component T on the active object carrying `tag`.
template <typename T>
T& on_tagged(std::string_view tag, std::string_view type_name) {
    ish::SceneObject* o = ish::Engine::current().find_with_tag(tag);
    if (o == nullptr) throw ish::MissingReference("object tagged \"" + std::string(tag) + "\"");
    T* c = o->get_component<T>();
    if (c == nullptr) throw ish::MissingReference(std::string(type_name) + " on \"" + o->name + "\"");
    return *c;
}

// The component T on the active object named `name`.
template <typename T>
T& on_named(std::string_view name, std::string_view type_name) {
    ish::SceneObject* o = ish::Engine::current().find(name);
    if (o == nullptr) throw ish::MissingReference("object named \"" + std::string(name) + "\"");
    T* c = o->get_component<T>();
    if (c == nullptr) throw ish::MissingReference(std::string(type_name) + " on \"" + o->name + "\"");
    return *c;
}

// The component T on `self`'s own object.
template <typename T>
T& on_own_object(const ish::Component& self, std::string_view type_name) {
    T* c = self.object().get_component<T>();
    if (c == nullptr) throw ish::MissingReference(std::string(type_name) + " on \"" + self.object().name + "\"");
    return *c;
}

// The level index written in decimal, as every analytics detail uses it.
[[nodiscard]] inline std::string level_detail() { return std::to_string(GlobalScripts::CurrLevelIndex); }

}  // namespace mission
