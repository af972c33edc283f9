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
// A type that extends another registered type names it with `t.base<B>()`:
// the base's fields and operations come first, then the type's own (an own
// field or operation of the same name takes the base's place). The registry
// copies them in once every type is registered (when the first engine starts,
// or at the first look-up), so the order of static initialisers never matters.
// A base that scene files never name on its own registers with
// ISH_REGISTER_BASE instead:
//
//   ISH_REGISTER_BASE(Collider) { t.field("is_trigger", &Collider::is_trigger); }
//   ISH_REGISTER_TYPE(BoxCollider) {
//       t.base<Collider>();
//       t.field("size", &BoxCollider::size);
//   }
#include "engine/core/Arg.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentKind.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace ish {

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
    HookRunner run_hooks[3] = {nullptr, nullptr, nullptr};  // by HookKind

    [[nodiscard]] const FieldInfo* find_field(std::string_view n) const;
    [[nodiscard]] const OpInfo* find_op(std::string_view n) const;
    [[nodiscard]] int op_index(std::string_view n) const;  // -1 when absent

private:
    friend class Registry;
    template <typename T>
    friend class TypeBuilder;
    std::unordered_map<std::string, int> op_lookup_;
    // The registered type this one extends (void for none), and, once the
    // base's entries are copied in, the type's own fields and operations.
    std::type_index base_ = typeid(void);
    bool linked_ = false;
    std::vector<FieldInfo> own_fields_;
    std::vector<OpInfo> own_ops_;
};

namespace detail {
// Puts `entry` in `list`: in the place of the entry of the same name, else at the end.
template <typename Entry>
void put_named(std::vector<Entry>& list, Entry entry) {
    for (auto& existing : list) {
        if (existing.name == entry.name) {
            existing = std::move(entry);
            return;
        }
    }
    list.push_back(std::move(entry));
}
}  // namespace detail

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
        detail::put_named(info_.fields, std::move(f));
        return *this;
    }

    // T extends the registered type B: B's fields and operations are T's too.
    template <typename B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "a type's base is a class it derives from");
        static_assert(std::is_base_of_v<Component, B>, "a registered base is a component");
        info_.base_ = std::type_index(typeid(B));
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
    TypeBuilder& add_op(std::string name, ArgKind kind, std::function<void(Component&, const Arg&)> call) {
        OpInfo op;
        op.name = std::move(name);
        op.arg = kind;
        op.call = std::move(call);
        detail::put_named(info_.ops, std::move(op));
        return *this;
    }
    TypeBuilder& add_routine(std::string name, ArgKind kind, std::function<Routine(Component&, const Arg&)> make) {
        OpInfo op;
        op.name = std::move(name);
        op.arg = kind;
        op.routine = true;
        op.make = std::move(make);
        detail::put_named(info_.ops, std::move(op));
        return *this;
    }

    TypeInfo& info_;
};

class Registry {
public:
    static Registry& instance();

    // Registers T under `name`; `describe` lists its fields and operations.
    // Registering the same type again under the same name adds to its entry.
    template <typename T>
    bool add(std::string name, void (*describe)(TypeBuilder<T>&)) {
        return add_entry<T>(slot_for(std::type_index(typeid(T)), name, true), describe);
    }
    // Registers T only as a base other types extend: scene files cannot name it.
    template <typename T>
    bool add_base(std::string name, void (*describe)(TypeBuilder<T>&)) {
        return add_entry<T>(slot_for(std::type_index(typeid(T)), name, false), describe);
    }

    // Copies every base's fields and operations into the types that extend it
    // (again for those whose base was registered since). The engine calls it
    // when it starts and look-ups call it when types were registered since;
    // a type whose base is not registered stops the program with a message.
    void link();

    // The entry of a type, registering it on first use under its C++ name (for
    // components that only code adds, such as test helpers).
    const TypeInfo& info_for(const ComponentKind& kind);
    template <typename T>
    const TypeInfo& info_for() {
        return info_for(ComponentKind::of<T>());
    }

    [[nodiscard]] const TypeInfo* find(std::string_view name) const;
    [[nodiscard]] const TypeInfo* find(std::type_index type) const;
    // The name a type is registered under, else its C++ name (for messages).
    [[nodiscard]] std::string name_of(std::type_index type) const;
    // The names scene files may use, sorted (bases registered with
    // ISH_REGISTER_BASE are not among them).
    [[nodiscard]] std::vector<std::string> names() const;

private:
    template <typename T>
    bool add_entry(TypeInfo& info, void (*describe)(TypeBuilder<T>&)) {
        reopen(info, ComponentKind::of<T>());
        TypeBuilder<T> builder(info);
        if (describe != nullptr) describe(builder);
        declared(info);
        return true;
    }
    TypeInfo& slot_for(std::type_index type, const std::string& name, bool named);
    // Before a type's entry is added to: its hooks and factory from `kind`,
    // its own lists back in `fields` and `ops`.
    void reopen(TypeInfo& info, const ComponentKind& kind);
    // Back to its own lists, with every type that extends it; link() links them again.
    void unlink(TypeInfo& info);
    // After: the entry is complete, or waits for link() when it has a base.
    void declared(TypeInfo& info);
    void link_one(TypeInfo& info, std::unordered_set<const TypeInfo*>& visited);
    static void finish(TypeInfo& info);
    static std::string demangle(const char* name);

    std::vector<std::unique_ptr<TypeInfo>> entries_;
    std::unordered_map<std::string, TypeInfo*> by_name_;
    std::unordered_map<std::type_index, TypeInfo*> by_type_;
    bool link_pending_ = false;
};

}  // namespace ish

// Registers a component type under its C++ name; the block that follows lists
// its fields and operations on the builder `t`.
#define ISH_REGISTER_TYPE(Type) ISH_REGISTER_TYPE_AS(Type, #Type)
#define ISH_REGISTER_TYPE_AS(Type, Name) ISH_REGISTER_ENTRY_(Type, add, Name)
// Registers a base that other types extend with `t.base<Type>()` and that
// scene files never name on its own.
#define ISH_REGISTER_BASE(Type) ISH_REGISTER_ENTRY_(Type, add_base, #Type)
// (ISH_REGISTRATION_FRIEND, in ComponentKind.h, lets a registration block
// reach the private members a class lists.)

#define ISH_REGISTER_ENTRY_(Type, how, Name)                                                      \
    struct ish_registration_##Type {                                                              \
        static void describe(::ish::TypeBuilder<Type>& t);                                        \
    };                                                                                            \
    [[maybe_unused]] static const bool ish_registered_##Type =                                    \
        ::ish::Registry::instance().how<Type>(Name, &ish_registration_##Type::describe);          \
    void ish_registration_##Type::describe([[maybe_unused]] ::ish::TypeBuilder<Type>& t)

