#pragma once
// What the registry needs to know of a component's C++ type: the type, which
// frame hooks it overrides (the engine calls frame hooks only on the types
// that override them), how to run them over a list of the type's components,
// and how to make one.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace ish {

class Component;

// The frame hooks by kind: fixed step, frame, late frame.
enum HookKind : int { kFixedHook = 0, kUpdateHook = 1, kLateHook = 2 };
// The engine's list of every live component by type uses the next slot.
inline constexpr int kTypedList = 3;

// Runs frame hook `Kind` of the first `count` components of `items`, all of
// dynamic type T, each calling T's own hook directly (no virtual call; the
// compiler may inline it into the loop). Defined in Component.h.
template <typename T, int Kind>
void run_frame_hooks(std::vector<Component*>& items, std::size_t count);
using HookRunner = void (*)(std::vector<Component*>& items, std::size_t count);

// A new component of type T from T's own pool. Defined in Component.h.
template <typename T>
std::unique_ptr<T> make_component();

struct ComponentKind {
    std::type_index type = typeid(void);
    bool has_update = false;
    bool has_late_update = false;
    bool has_fixed_update = false;
    std::unique_ptr<Component> (*create)() = nullptr;  // null for abstract types
    // By HookKind; null for the hooks T does not override.
    HookRunner run_hooks[3] = {nullptr, nullptr, nullptr};

    template <typename T>
    [[nodiscard]] static ComponentKind of();
};

template <typename T>
ComponentKind ComponentKind::of() {
    static_assert(std::is_base_of_v<Component, T>, "only components are registered");
    ComponentKind kind;
    kind.type = std::type_index(typeid(T));
    kind.has_update = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    kind.has_late_update = !std::is_same_v<decltype(&T::late_update), void (Component::*)()>;
    kind.has_fixed_update = !std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>;
    if (kind.has_fixed_update) kind.run_hooks[kFixedHook] = &run_frame_hooks<T, kFixedHook>;
    if (kind.has_update) kind.run_hooks[kUpdateHook] = &run_frame_hooks<T, kUpdateHook>;
    if (kind.has_late_update) kind.run_hooks[kLateHook] = &run_frame_hooks<T, kLateHook>;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        kind.create = [] { return std::unique_ptr<Component>(make_component<T>()); };
    }
    return kind;
}

}  // namespace ish

// Inside a class whose registration (ISH_REGISTER_TYPE in its .cpp, in the
// class's namespace) lists private members: lets the registration reach them.
#define ISH_REGISTRATION_FRIEND(Type) friend struct ish_registration_##Type
