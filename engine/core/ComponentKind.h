#pragma once
// What the registry needs to know of a component's C++ type: the type, which
// frame hooks it overrides (the engine calls frame hooks only on the types
// that override them) and how to make one.
#include <memory>
#include <type_traits>
#include <typeindex>

namespace ish {

class Component;

struct ComponentKind {
    std::type_index type = typeid(void);
    bool has_update = false;
    bool has_late_update = false;
    bool has_fixed_update = false;
    std::unique_ptr<Component> (*create)() = nullptr;  // null for abstract types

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
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        kind.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    return kind;
}

}  // namespace ish

// Inside a class whose registration (ISH_REGISTER_TYPE in its .cpp, in the
// class's namespace) lists private members: lets the registration reach them.
#define ISH_REGISTRATION_FRIEND(Type) friend struct ish_registration_##Type
