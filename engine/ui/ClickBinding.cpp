/*
 * Reads, writes and resolves click bindings. Loading checks the JSON's shape at once but defers
 * the object look-ups; the deferred target callback then resolves the call and checks the
 * argument's kind against the operation. Resolving stores a type and an operation index, not a
 * component pointer, so receiver() searches the object's components each time it is called.
 */
#include "engine/ui/ClickBinding.h"

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/ClickBindingField.h"

#include <variant>

namespace ish {
namespace {

// Both views point into the string given to split(), which must stay alive and unchanged while
// they are used.
struct SplitCall {
    std::string_view type;  // empty when the call names only the operation
    std::string_view op;
};

SplitCall split(std::string_view call) {
    // The last dot divides the call: "A.B.Run" gives type "A.B" and operation "Run". A leading
    // dot, as in ".Run", gives an empty type and so counts as a bare operation.
    if (const auto dot = call.rfind('.'); dot != std::string_view::npos) return {call.substr(0, dot), call.substr(dot + 1)};
    return {{}, call};
}

ArgKind kind_of(const Arg& a) {
    // The case numbers follow the order of the alternatives in Arg; a change of order there must
    // be matched here.
    switch (a.index()) {
        case 1: return ArgKind::Bool;
        case 2: return ArgKind::Int;
        case 3: return ArgKind::Float;
        case 4: return ArgKind::String;
        case 5: return ArgKind::Object;
        default: return ArgKind::None;
    }
}

bool arg_fits(ArgKind given, ArgKind wanted) {
    if (given == ArgKind::None) return true;  // the operation's default
    if (given == wanted) return true;
    // Integers and floats stand in for each other in both directions. A boolean is not a number
    // here, so 1 does not fit a boolean operation.
    const bool given_number = given == ArgKind::Int || given == ArgKind::Float;
    const bool wanted_number = wanted == ArgKind::Int || wanted == ArgKind::Float;
    return given_number && wanted_number;
}

}  // namespace

bool ClickBinding::resolve(const SceneObject& object, std::string* why) {
    // Cleared first, so that a failed look-up leaves the binding unresolved instead of holding an
    // earlier result.
    receiver_type = nullptr;
    op = -1;
    const SplitCall s = split(call);
    if (!s.type.empty()) {
        // With a type named, only the component that find_component() returns is tried; there is
        // no fallback to other components.
        const Component* comp = object.find_component(s.type);
        const int index = comp != nullptr ? comp->type().op_index(s.op) : -1;
        if (index >= 0) {
            receiver_type = &comp->type();
            op = index;
        } else if (why != nullptr) {
            *why = comp == nullptr ? "object \"" + object.name + "\" has no " + std::string(s.type)
                                   : std::string(s.type) + " has no operation \"" + std::string(s.op) + "\"";
        }
        return receiver_type != nullptr;
    }
    // Without a type, the order of the components decides which one wins when several have the
    // operation.
    for (const auto& comp : object.components()) {
        if (const int index = comp->type().op_index(s.op); index >= 0) {
            receiver_type = &comp->type();
            op = index;
            return true;
        }
    }
    if (why != nullptr) {
        *why = "no component of object \"" + object.name + "\" has an operation \"" + std::string(s.op) + "\"";
    }
    return false;
}

Component* ClickBinding::receiver(const SceneObject& object) const {
    if (receiver_type == nullptr) return nullptr;
    for (const auto& c : object.components()) {
        // Types are compared by address, which relies on components of one type sharing a single
        // TypeInfo.
        if (&c->type() == receiver_type) return c.get();
    }
    return nullptr;
}

void FieldTraits<ClickBinding>::load(ClickBinding& v, const nlohmann::json& j, LoadContext& ctx) {
    // Starts from an empty binding, so no argument or resolved operation survives from the
    // previous value.
    v = ClickBinding{};
    if (!j.is_object()) detail::wrong_type(ctx, "a click binding {\"target\": ..., \"call\": ...}", j);
    for (const auto& [key, value] : j.items()) {
        if (key != "target" && key != "call" && key != "arg") {
            ctx.fail("click binding: unknown key \"" + key + "\" (expected target, call, arg)");
        }
    }
    if (!j.contains("call") || !j["call"].is_string() || j["call"].get<std::string>().empty()) {
        ctx.fail("click binding needs \"call\": \"Type.operation\" or \"operation\"");
    }
    v.call = j["call"].get<std::string>();
    if (!j.contains("target") || j["target"].is_null()) ctx.fail("click binding \"" + v.call + "\" has no target object");
    const SplitCall s = split(v.call);
    // Catches a call such as "Menu.", which passes the check for an empty string but has nothing
    // after the dot.
    if (s.op.empty()) ctx.fail("click binding \"" + v.call + "\" names no operation");
    if (!s.type.empty() && Registry::instance().find(s.type) == nullptr) {
        ctx.fail("click binding \"" + v.call + "\": unknown component type \"" + std::string(s.type) + "\"");
    }

    if (j.contains("arg")) {
        const nlohmann::json& a = j["arg"];
        if (a.is_null()) {
            v.arg = std::monostate{};
        } else if (a.is_boolean()) {
            v.arg = a.get<bool>();
        } else if (a.is_number_integer()) {
            // Integers are tested before is_number(), which is true for them as well; in the other
            // order 3 would be stored as a float.
            v.arg = a.get<int>();
        } else if (a.is_number()) {
            v.arg = a.get<float>();
        } else if (a.is_string()) {
            v.arg = a.get<std::string>();
        } else if (a.is_object() && a.size() == 1 && a.contains("object")) {
            // The empty reference already makes the argument's kind Object, so the kind check in
            // the target callback does not depend on which deferred look-up runs first.
            v.arg = Ref<SceneObject>();
            ClickBinding* binding = &v;
            ctx.defer_object(a["object"], [binding](SceneObject* o, LoadContext&) {
                binding->arg = Ref<SceneObject>(o);
            });
        } else {
            detail::wrong_type(ctx, "an argument: boolean, number, string, {\"object\": name} or null", a);
        }
    }

    // The callbacks keep a raw pointer to `v`, so the binding must stay at the same address until
    // the deferred look-ups have run; a vector holding it must not reallocate before then.
    ClickBinding* binding = &v;
    ctx.defer_object(j["target"], [binding](SceneObject* o, LoadContext& c) {
        // The code below dereferences `o`, so it depends on fail() not returning.
        if (o == nullptr) c.fail("click binding \"" + binding->call + "\" has no target object");
        binding->target = Ref<SceneObject>(o);
        std::string why;
        if (!binding->resolve(*o, &why)) c.fail("click binding \"" + binding->call + "\": " + why);
        const OpInfo* op = &binding->receiver_type->ops[static_cast<std::size_t>(binding->op)];
        const ArgKind given = kind_of(binding->arg);
        if (op->arg == ArgKind::None && given != ArgKind::None) {
            c.fail("click binding \"" + binding->call + "\": the operation takes no argument");
        }
        if (op->arg != ArgKind::None && !arg_fits(given, op->arg)) {
            c.fail("click binding \"" + binding->call + "\": the operation takes " + arg_kind_name(op->arg) +
                   ", not " + arg_kind_name(given));
        }
    });
}

nlohmann::json FieldTraits<ClickBinding>::save(const ClickBinding& v) {
    nlohmann::json j = nlohmann::json::object();
    j["target"] = FieldTraits<Ref<SceneObject>>::save(v.target);
    j["call"] = v.call;
    // An empty argument writes no "arg" key, so a binding loaded with a null argument is saved
    // without one.
    std::visit(
        [&j](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, std::monostate>) {
                // no argument
            } else if constexpr (std::is_same_v<A, Ref<SceneObject>>) {
                j["arg"] = nlohmann::json{{"object", FieldTraits<Ref<SceneObject>>::save(a)}};
            } else {
                j["arg"] = a;
            }
        },
        v.arg);
    return j;
}

void FieldTraits<ClickBinding>::remap(ClickBinding& v, const CloneMap& map) {
    // Only the object references are remapped. The resolved type and index stay as they are, since
    // they name a type and not an object.
    FieldTraits<Ref<SceneObject>>::remap(v.target, map);
    if (auto* r = std::get_if<Ref<SceneObject>>(&v.arg)) FieldTraits<Ref<SceneObject>>::remap(*r, map);
}

}  // namespace ish
