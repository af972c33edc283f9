#pragma once
// One entry of a button's click list in a scene file: call operation `call`
// of a component on object `target`, with an optional argument.
//
//   {"target": "Main Camera", "call": "GameDialogs.Dia_Paused", "arg": true}
//   {"target": "Controls", "call": "StartMission"}
//   {"target": "LevelScreen", "call": "SelectLevel", "arg": 3}
//   {"target": "Menu", "call": "Show", "arg": {"object": "ExitDialog"}}
//
// `target` is an object of the same file (its id or name). `call` is
// "Type.operation" (the first component of that type on the target) or just
// "operation" (the first component on the target whose type has it). `arg`
// is a boolean, an integer, a number, a string, {"object": name} or absent;
// numbers convert between integer and float operations, an absent argument
// gives the operation's default (false, 0, "", none). An unknown type or
// operation, a target without that component, or an argument of the wrong
// kind stops the load with a message naming the file and the place.
#include "engine/core/Arg.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Ref.h"

#include <string>
#include <string_view>

namespace ish {

class Component;
class SceneObject;

struct ClickBinding {
    Ref<SceneObject> target;
    std::string call;
    Arg arg;

    // The component of `object` that `call` names and the operation's name;
    // nullptr when the object has no such component.
    [[nodiscard]] Component* receiver(const SceneObject& object, std::string_view& op) const;
};

// Its scene-file form is in ClickBindingField.h.
template <>
struct FieldTraits<ClickBinding>;

}  // namespace ish
