/*
 * Keeps an object's active state, components and tree links in step with the engine. set_active
 * and parent_changed both end in refresh_active, which stores the combined state, passes the
 * components to the engine and then goes down the tree. Both add_component forms end in
 * attach_component, which registers the component if the object is live and activates it if it is
 * also active. While live_ is false these methods only record values, so a tree can be built
 * without any hook running.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"

#include <algorithm>

namespace ish {

SceneObject::SceneObject(std::string object_name) : transform_(*this), name(std::move(object_name)) {}

SceneObject::~SceneObject() {
    // Components first (they may look at their object), then a detached
    // tree's children, then leave the parent's list of children.
    components_.clear();
    owned_children_.clear();
    // Owned children have just taken themselves out of children_ in their own destructors, so this
    // loop meets only children owned elsewhere, which would otherwise keep a pointer to a dead
    // parent.
    for (Transform* c : transform_.children_) c->parent_ = nullptr;
    transform_.children_.clear();
    transform_.has_children_ = false;
    if (Transform* p = transform_.parent_) {
        auto& siblings = p->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &transform_), siblings.end());
        p->has_children_ = !siblings.empty();
        transform_.parent_ = nullptr;
    }
}

void SceneObject::set_tag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    if (live_) {
        if (Engine* e = Engine::current_or_null()) e->tag_changed(*this, old);
    }
}

void SceneObject::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    if (!live_) return;
    const Transform* p = transform_.parent();
    // A root counts as having an active parent. Switching on a child of an inactive parent leaves
    // the result false, so no hook runs until the parent comes on.
    refresh_active(p == nullptr || p->object().active_in_hierarchy_);
}

void SceneObject::refresh_active(bool parent_active) {
    const bool now = parent_active && active_self_ && !destroy_pending_;
    if (now == active_in_hierarchy_) return;
    // Stored before the hooks run, so that a hook calling set_active is compared with the new
    // state.
    active_in_hierarchy_ = now;
    Engine* engine = Engine::current_or_null();
    if (engine == nullptr) return;
    if (now) {
        // By index, with the size read each time: a hook may add a component, which can reallocate
        // the vector.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            if (!active_in_hierarchy_) break;  // a hook switched it off again
            engine->activate_component(*components_[i]);
        }
    } else {
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            engine->deactivate_component(c);
            c.stop_all_routines();
        }
    }
    // Children follow; copy the list, hooks may re-parent.
    const std::vector<Transform*> kids = transform_.children();
    for (Transform* c : kids) {
        // A child that a hook moved away is skipped; the others get the state as it is by then,
        // not `now`, which a hook may have overtaken.
        if (c->parent_ == &transform_) c->object().refresh_active(active_in_hierarchy_);
    }
}

const TypeInfo& SceneObject::registry_info(const ComponentKind& kind) { return Registry::instance().info_for(kind); }

void SceneObject::missing_component(const std::type_info& type, std::string_view field) const {
    std::string what = Registry::instance().name_of(type) + " on \"" + name + "\"";
    if (!field.empty()) what += " (" + std::string(field) + ")";
    throw MissingReference(what);
}

Component& SceneObject::add_component(const TypeInfo& type) {
    if (!type.create) throw std::runtime_error("component type \"" + type.name + "\" cannot be created");
    return attach_component(type.create(), type);
}

Component& SceneObject::attach_component(std::unique_ptr<Component> c, const TypeInfo& type) {
    Component& ref = *c;
    ref.object_ = this;
    ref.type_ = &type;
    components_.push_back(std::move(c));
    // Counted before activation, so that get_component drops its kept answers and hooks can find
    // the new component.
    ++component_changes_;
    if (live_) {
        Engine& engine = Engine::current();
        engine.register_component(ref);
        if (active_in_hierarchy_) engine.activate_component(ref);
    }
    return ref;
}

void SceneObject::own_child(std::unique_ptr<SceneObject> child) {
    child->transform_.set_parent(&transform_, false);
    owned_children_.push_back(std::move(child));
}

Component* SceneObject::find_component(std::string_view type_name) const {
    for (const auto& c : components_) {
        if (c->type_name() == type_name) return c.get();
    }
    return nullptr;
}

void SceneObject::parent_changed(Transform* /*old_parent*/) {
    if (!live_) return;
    const Transform* p = transform_.parent();
    refresh_active(p == nullptr || p->object().active_in_hierarchy_);
}

int SceneObject::root_index() const {
    Engine* engine = Engine::current_or_null();
    if (engine == nullptr || !live_) return 0;
    int i = 0;
    for (SceneObject* r : engine->roots()) {
        if (r == this) return i;
        ++i;
    }
    // Also the answer for a live object that is not a root, so 0 alone does not prove first place.
    return 0;
}

std::string SceneObject::path() const {
    std::string out = name;
    for (const Transform* p = transform_.parent(); p != nullptr; p = p->parent()) out = p->object().name + "/" + out;
    return out;
}

}  // namespace ish
