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
struct TypeInfo;

struct ClickBinding {
    Ref<SceneObject> target;
    std::string call;
    Arg arg;

    // What `call` names on the target, looked up once when the binding loads
    // (or on the first click of a binding made in code): the type of the
    // receiving component and the operation's index among that type's
    // operations. A click then finds its receiver by type and calls the
    // operation directly, with no name look-up.
    const TypeInfo* receiver_type = nullptr;
    int op = -1;

    // Looks up the receiving type and the operation `call` names on `object`.
    // False when the object has no component with that operation; `why` (when
    // given) then says what is missing.
    bool resolve(const SceneObject& object, std::string* why = nullptr);
    // The first component of `object` of the resolved type; nullptr when it
    // has none (or the binding is not resolved).
    [[nodiscard]] Component* receiver(const SceneObject& object) const;
};

// Its scene-file form is in ClickBindingField.h.
template <>
struct FieldTraits<ClickBinding>;

}  // namespace ish
