#pragma once
// The registry of component types: type names (as the scenes spell them),
// factories, editor fields and operations callable by name. Scene files,
// buttons, delayed calls and routines-by-name all read this table and nothing
// else, so an unknown name is an error where it is written, not a silent no-op.
//
// Each component type registers once, in its .cpp:
//
//   ISH_REGISTER_TYPE(GameDialogs) {
//       t.field("SuccessDialog", &GameDialogs::SuccessDialog);
//       t.op("Dia_Success", &GameDialogs::Dia_Success);      // void()
//       t.op("LoadLevel", &GameDialogs::LoadLevel);          // void(int)
//       t.op("Blink", &GameDialogs::Blink);                  // Routine(), a routine
//   }
//
// A type that extends a registered base lists the base's fields first by
// calling the base's own describe function (bases that are extended expose a
// `template <class T> static void describe(ish::TypeBuilder<T>&)`).
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace ish {

class Component;
class SceneObject;

// An operation's argument: none, bool, int, float, string or an object.
using Arg = std::variant<std::monostate, bool, int, float, std::string, Ref<SceneObject>>;
enum class ArgKind { None, Bool, Int, Float, String, Object };
[[nodiscard]] const char* arg_kind_name(ArgKind kind);
// Converts `arg` to what an operation taking `kind` expects (numbers convert
// between int and float; none gives the kind's default).
[[nodiscard]] Arg convert_arg(const Arg& arg, ArgKind kind);

struct FieldInfo {
    std::string name;
    std::string kind;
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> load;
    std::function<void(Component& dst, const Component& src)> copy;
    std::function<void(Component&, const CloneMap&)> remap;
    std::function<nlohmann::json(const Component&)> save;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    bool routine = false;
    std::function<void(Component&, const Arg&)> call;        // plain operations
    std::function<Routine(Component&, const Arg&)> make;      // routines
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    bool has_update = false;
    bool has_late_update = false;
    bool has_fixed_update = false;

    [[nodiscard]] const FieldInfo* find_field(std::string_view n) const;
    [[nodiscard]] const OpInfo* find_op(std::string_view n) const;
    [[nodiscard]] int op_index(std::string_view n) const;  // -1 when absent

private:
    friend class Registry;
    std::unordered_map<std::string, int> op_lookup_;
};

template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <typename M, typename C>
    TypeBuilder& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        using Traits = FieldTraits<M>;
        M T::*m = static_cast<M T::*>(member);
        FieldInfo f;
        f.name = std::move(name);
        f.kind = Traits::kind();
        f.load = [m](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            Traits::load(static_cast<T&>(c).*m, j, ctx);
        };
        f.copy = [m](Component& dst, const Component& src) {
            static_cast<T&>(dst).*m = static_cast<const T&>(src).*m;
        };
        f.remap = [m](Component& c, const CloneMap& map) { Traits::remap(static_cast<T&>(c).*m, map); };
        f.save = [m](const Component& c) { return Traits::save(static_cast<const T&>(c).*m); };
        for (auto& existing : info_.fields) {
            if (existing.name == f.name) {
                existing = std::move(f);
                return *this;
            }
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <typename C>
    TypeBuilder& op(std::string name, void (C::*fn)()) {
        return add_op(std::move(name), ArgKind::None, [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); });
    }
    template <typename C, typename A>
    TypeBuilder& op(std::string name, void (C::*fn)(A)) {
        using P = std::remove_cvref_t<A>;
        return add_op(std::move(name), kind_of<P>(),
                      [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(unwrap<P>(a)); });
    }
    template <typename C>
    TypeBuilder& op(std::string name, Routine (C::*fn)()) {
        return add_routine(std::move(name), ArgKind::None,
                           [fn](Component& c, const Arg&) { return (static_cast<T&>(c).*fn)(); });
    }
    template <typename C, typename A>
    TypeBuilder& op(std::string name, Routine (C::*fn)(A)) {
        using P = std::remove_cvref_t<A>;
        return add_routine(std::move(name), kind_of<P>(),
                           [fn](Component& c, const Arg& a) { return (static_cast<T&>(c).*fn)(unwrap<P>(a)); });
    }

    [[nodiscard]] TypeInfo& info() { return info_; }

private:
    template <typename P>
    static constexpr ArgKind kind_of() {
        if constexpr (std::is_same_v<P, bool>) return ArgKind::Bool;
        else if constexpr (std::is_same_v<P, int>) return ArgKind::Int;
        else if constexpr (std::is_same_v<P, float>) return ArgKind::Float;
        else if constexpr (std::is_same_v<P, std::string>) return ArgKind::String;
        else if constexpr (std::is_same_v<P, Ref<SceneObject>>) return ArgKind::Object;
        else static_assert(sizeof(P) == 0, "operations take no argument, or one bool, int, float, string or Ref<SceneObject>");
    }
    template <typename P>
    static P unwrap(const Arg& a) {
        const Arg converted = convert_arg(a, kind_of<P>());
        return std::get<P>(converted);
    }
    TypeBuilder& add_op(std::string name, ArgKind kind, std::function<void(Component&, const Arg&)> call);
    TypeBuilder& add_routine(std::string name, ArgKind kind, std::function<Routine(Component&, const Arg&)> make);

    TypeInfo& info_;
};

class Registry {
public:
    static Registry& instance();

    // Registers T under `name`; `describe` lists its fields and operations.
    template <typename T>
    bool add(std::string name, void (*describe)(TypeBuilder<T>&)) {
        TypeInfo& info = slot_for(std::type_index(typeid(T)), name);
        fill_flags<T>(info);
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info.create = [] { return std::unique_ptr<Component>(new T()); };
        }
        TypeBuilder<T> builder(info);
        if (describe != nullptr) describe(builder);
        finish(info);
        return true;
    }

    // The entry of a type, registering it on first use under its C++ name (for
    // components that only code adds, such as test helpers).
    template <typename T>
    const TypeInfo& info_for() {
        if (const TypeInfo* known = find(std::type_index(typeid(T)))) return *known;
        add<T>(demangle(typeid(T).name()), nullptr);
        return *find(std::type_index(typeid(T)));
    }

    [[nodiscard]] const TypeInfo* find(std::string_view name) const;
    [[nodiscard]] const TypeInfo* find(std::type_index type) const;
    [[nodiscard]] std::vector<std::string> names() const;

private:
    template <typename T>
    static void fill_flags(TypeInfo& info);
    TypeInfo& slot_for(std::type_index type, const std::string& name);
    static void finish(TypeInfo& info);
    static std::string demangle(const char* name);

    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> by_name_;
    std::unordered_map<std::type_index, TypeInfo*> by_type_;
};

}  // namespace ish

// Registers a component type under its C++ name; the block that follows lists
// its fields and operations on the builder `t`.
#define ISH_REGISTER_TYPE(Type) ISH_REGISTER_TYPE_AS(Type, #Type)
#define ISH_REGISTER_TYPE_AS(Type, Name)                                                          \
    static void ish_describe_##Type(::ish::TypeBuilder<Type>& t);                                 \
    [[maybe_unused]] static const bool ish_registered_##Type =                                    \
        ::ish::Registry::instance().add<Type>(Name, &ish_describe_##Type);                        \
    static void ish_describe_##Type([[maybe_unused]] ::ish::TypeBuilder<Type>& t)

#include "engine/core/Component.h"

namespace ish {
template <typename T>
TypeBuilder<T>& TypeBuilder<T>::add_op(std::string name, ArgKind kind, std::function<void(Component&, const Arg&)> call) {
    OpInfo op;
    op.name = std::move(name);
    op.arg = kind;
    op.call = std::move(call);
    for (auto& existing : info_.ops) {
        if (existing.name == op.name) {
            existing = std::move(op);
            return *this;
        }
    }
    info_.ops.push_back(std::move(op));
    return *this;
}

template <typename T>
TypeBuilder<T>& TypeBuilder<T>::add_routine(std::string name, ArgKind kind,
                                            std::function<Routine(Component&, const Arg&)> make) {
    OpInfo op;
    op.name = std::move(name);
    op.arg = kind;
    op.routine = true;
    op.make = std::move(make);
    for (auto& existing : info_.ops) {
        if (existing.name == op.name) {
            existing = std::move(op);
            return *this;
        }
    }
    info_.ops.push_back(std::move(op));
    return *this;
}

template <typename T>
void Registry::fill_flags(TypeInfo& info) {
    static_assert(std::is_base_of_v<Component, T>, "only components are registered");
    info.type = std::type_index(typeid(T));
    info.has_update = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    info.has_late_update = !std::is_same_v<decltype(&T::late_update), void (Component::*)()>;
    info.has_fixed_update = !std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>;
}
}  // namespace ish

#include "engine/core/SceneObject.h"

namespace ish {
template <typename T>
const TypeInfo& SceneObject::registry_info() {
    return Registry::instance().info_for<T>();
}
}  // namespace ish
