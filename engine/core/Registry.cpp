/*
 * Builds and serves the table of component types, and converts loosely typed arguments to the kind
 * an operation takes. A registration gets its entry from slot_for(), is opened by reopen(), filled
 * by the caller and closed by declared(). A type without a base is complete at that point; one
 * with a base waits for link(), which merges the base's fields and operations in front of its own.
 * Look-ups run a pending link first, so they see merged entries whatever order the types were
 * registered in.
 */
#include "engine/core/Registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unordered_set>

namespace ish {

const char* arg_kind_name(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "none";
        case ArgKind::Bool: return "bool";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::String: return "string";
        case ArgKind::Object: return "object";
    }
    return "?";
}

// The result holds exactly the alternative that `kind` names, which lets TypeBuilder's unwrap()
// call std::get on it directly. An empty argument becomes that kind's zero value: false, 0, 0.0,
// an empty string or an empty handle. Conversions that are not listed throw std::invalid_argument,
// such as a float given for a bool or a bool given for a float.
Arg convert_arg(const Arg& arg, ArgKind kind) {
    auto mismatch = [&](const char* given) -> Arg {
        throw std::invalid_argument(std::string("cannot pass ") + given + " to an operation taking " +
                                    arg_kind_name(kind));
    };
    switch (kind) {
        case ArgKind::None: return std::monostate{};
        case ArgKind::Bool:
            if (std::holds_alternative<std::monostate>(arg)) return false;
            if (const bool* b = std::get_if<bool>(&arg)) return *b;
            if (const int* i = std::get_if<int>(&arg)) return *i != 0;
            return mismatch("a non-boolean");
        case ArgKind::Int:
            if (std::holds_alternative<std::monostate>(arg)) return 0;
            if (const int* i = std::get_if<int>(&arg)) return *i;
            // Rounds to nearest with halves away from zero, so 2.5 gives 3 and -2.5 gives -3,
            // where a plain cast would give 2 and -2.
            if (const float* f = std::get_if<float>(&arg)) return static_cast<int>(std::lround(*f));
            if (const bool* b = std::get_if<bool>(&arg)) return *b ? 1 : 0;
            return mismatch("a non-number");
        case ArgKind::Float:
            if (std::holds_alternative<std::monostate>(arg)) return 0.0f;
            if (const float* f = std::get_if<float>(&arg)) return *f;
            if (const int* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
            return mismatch("a non-number");
        case ArgKind::String:
            if (std::holds_alternative<std::monostate>(arg)) return std::string();
            if (const std::string* s = std::get_if<std::string>(&arg)) return *s;
            return mismatch("a non-string");
        case ArgKind::Object:
            if (std::holds_alternative<std::monostate>(arg)) return Ref<SceneObject>();
            if (const auto* r = std::get_if<Ref<SceneObject>>(&arg)) return *r;
            return mismatch("a non-object");
    }
    return std::monostate{};
}

// The result points into `fields`, a list that reopening or relinking the type replaces, so it
// should not be kept across a registration.
const FieldInfo* TypeInfo::find_field(std::string_view n) const {
    for (const auto& f : fields) {
        if (f.name == n) return &f;
    }
    return nullptr;
}

const OpInfo* TypeInfo::find_op(std::string_view n) const {
    const int i = op_index(n);
    return i < 0 ? nullptr : &ops[static_cast<std::size_t>(i)];
}

int TypeInfo::op_index(std::string_view n) const {
    auto it = op_lookup_.find(std::string(n));
    return it == op_lookup_.end() ? -1 : it->second;
}

Registry& Registry::instance() {
    // Built on the first call, so static initialisers can register types in whatever order they
    // run, and not deleted at exit.
    static Registry* registry = new Registry();
    return *registry;
}

// Returns the existing entry only when both the name and the way of registering (named type or
// base only) match; a conflict stops the program. A base-only name is not entered in by_name_, so
// it is not checked for duplicates.
TypeInfo& Registry::slot_for(std::type_index type, const std::string& name, bool named) {
    if (auto it = by_type_.find(type); it != by_type_.end()) {
        const bool was_named = by_name_.contains(it->second->name) && by_name_.at(it->second->name) == it->second;
        if (it->second->name == name && was_named == named) return *it->second;
        std::fprintf(stderr, "component type registered twice, as \"%s\" and \"%s\"\n", it->second->name.c_str(),
                     name.c_str());
        std::abort();
    }
    if (named && by_name_.contains(name)) {
        std::fprintf(stderr, "two component types registered under the name \"%s\"\n", name.c_str());
        std::abort();
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    // Entries are held by unique_ptr, so this address stays valid in both maps when entries_
    // grows.
    TypeInfo* raw = info.get();
    entries_.push_back(std::move(info));
    if (named) by_name_.emplace(name, raw);
    by_type_.emplace(type, raw);
    return *raw;
}

const TypeInfo& Registry::info_for(const ComponentKind& kind) {
    if (const TypeInfo* known = find(kind.type)) return *known;
    TypeInfo& info = slot_for(kind.type, demangle(kind.type.name()), true);
    reopen(info, kind);
    declared(info);
    return info;
}

void Registry::reopen(TypeInfo& info, const ComponentKind& kind) {
    info.type = kind.type;
    info.has_update = kind.has_update;
    info.has_late_update = kind.has_late_update;
    info.has_fixed_update = kind.has_fixed_update;
    for (int k = 0; k < 3; ++k) info.run_hooks[k] = kind.run_hooks[k];
    // A kind without a factory leaves one set earlier in place.
    if (kind.create != nullptr) info.create = kind.create;
    unlink(info);
}

void Registry::unlink(TypeInfo& info) {
    // Only a linked type with a base has merged lists. For others `fields` and `ops` already are
    // the type's own, and moving the empty own lists over them would lose the entries.
    if (info.linked_ && info.base_ != typeid(void)) {
        info.fields = std::move(info.own_fields_);
        info.ops = std::move(info.own_ops_);
        info.own_fields_.clear();
        info.own_ops_.clear();
        link_pending_ = true;
    }
    // Cleared before the loop below, which recurses down through the types that extend this one.
    info.linked_ = false;
    // Types extending this one take its new entries at the next link.
    for (const auto& e : entries_) {
        if (e->base_ == info.type && e->linked_) unlink(*e);
    }
}

void Registry::declared(TypeInfo& info) {
    if (info.base_ == typeid(void)) {
        finish(info);
        info.linked_ = true;
    } else {
        link_pending_ = true;
    }
}

void Registry::link() {
    link_pending_ = false;
    std::unordered_set<const TypeInfo*> visited;
    for (const auto& e : entries_) link_one(*e, visited);
}

// Links `info` after its base.
void Registry::link_one(TypeInfo& info, std::unordered_set<const TypeInfo*>& visited) {
    if (info.linked_ || !visited.insert(&info).second) return;
    if (info.base_ == typeid(void)) {
        finish(info);
        info.linked_ = true;
        return;
    }
    auto found = by_type_.find(info.base_);
    if (found == by_type_.end()) {
        std::fprintf(stderr, "component type \"%s\" extends %s, which is not registered (ISH_REGISTER_BASE)\n",
                     info.name.c_str(), demangle(info.base_.name()).c_str());
        std::abort();
    }
    TypeInfo& base = *found->second;
    // The base must be complete before it is copied, so that a chain of bases arrives whole. If A
    // has a base B that extends C, C is merged into B first, then B into A.
    link_one(base, visited);
    info.own_fields_ = std::move(info.fields);
    info.own_ops_ = std::move(info.ops);
    info.fields = base.fields;
    // An own entry replaces the base's in place. Base fields [a, b] with own fields [b, c] give
    // [a, own b, c].
    for (const FieldInfo& f : info.own_fields_) detail::put_named(info.fields, f);
    info.ops = base.ops;
    for (const OpInfo& op : info.own_ops_) detail::put_named(info.ops, op);
    finish(info);
    info.linked_ = true;
}

// The look-up stores positions in `ops`, so it has to be rebuilt whenever that list changes.
void Registry::finish(TypeInfo& info) {
    info.op_lookup_.clear();
    for (std::size_t i = 0; i < info.ops.size(); ++i) info.op_lookup_[info.ops[i].name] = static_cast<int>(i);
}

std::string Registry::demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = (status == 0 && out != nullptr) ? out : name;
    // __cxa_demangle allocates its result with malloc, so it is released with free, which also
    // accepts the null of a failed call.
    std::free(out);
    if (result.rfind("ish::", 0) == 0) result = result.substr(5);
    return result;
}

const TypeInfo* Registry::find(std::string_view name) const {
    // Linking changes the registry, hence the cast in a const look-up. It can also stop the
    // program if a type's base is not registered.
    if (link_pending_) const_cast<Registry*>(this)->link();
    auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index type) const {
    if (link_pending_) const_cast<Registry*>(this)->link();
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

std::string Registry::name_of(std::type_index type) const {
    const TypeInfo* info = find(type);
    return info != nullptr ? info->name : demangle(type.name());
}

std::vector<std::string> Registry::names() const {
    std::vector<std::string> out;
    out.reserve(by_name_.size());
    for (const auto& [name, info] : by_name_) out.push_back(name);
    // The map has no defined order; sorting makes the list the same on every run.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace ish
