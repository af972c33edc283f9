#pragma once
// An object of a scene: a name, a tag, a layer (0..31), an active flag, a
// transform and components. It is active in the scene when its own flag and
// every parent's flag are on. Objects are owned by the engine; code holds
// Ref<SceneObject> handles and creates, spawns and destroys through Engine.
#include "engine/core/ComponentKind.h"
#include "engine/core/Ref.h"
#include "engine/core/SlotPool.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace ish {

class Component;
class Engine;
struct TypeInfo;

class SceneObject : public Object {
    // The flags and the transform come first, in the object's first cache
    // line: frame hooks read them for every object every frame.
    // Four flags fill the bytes after the object table slot, so that the
    // transform starts at byte 16 and its change count stays in this line.
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;  // false until live
    bool live_ = false;
    bool destroy_pending_ = false;
    Transform transform_;
    bool template_ = false;
    bool persistent_ = false;

public:
    explicit SceneObject(std::string object_name = "GameObject");
    ~SceneObject() override;

    // Objects come from the object pool, each on a cache line of its own:
    // the flags and the transform's position and rotation, which frame
    // hooks read for every object, lie in that line.
    static void* operator new(std::size_t size) { return SlotPools::objects().allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { SlotPools::objects().release(block, size); }

    std::string name;

    // The object's layer, 0..31 (physics pairs and what cameras draw filter by it).
    [[nodiscard]] int layer() const { return layer_; }
    void set_layer(int layer) {
        if (layer == layer_) return;
        layer_ = layer;
        transform_.note_change();  // a watcher of where things are filters by the layer too
    }

    [[nodiscard]] const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    [[nodiscard]] bool compare_tag(std::string_view tag) const { return tag_ == tag; }

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }

    [[nodiscard]] bool active_self() const { return active_self_; }
    [[nodiscard]] bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Switches the object on or off; components below it get on_enable /
    // on_disable (and awake on first activation) at once.
    void set_active(bool on);

    // First component of type T (or derived from T), or nullptr. The last
    // four answers are kept until the component list changes: code asks the
    // same object for the same types every frame, and a cast of each
    // component is dear.
    template <typename T>
    [[nodiscard]] T* get_component() const {
        const std::type_info* const type = &typeid(T);
        if (lookups_seen_ != component_changes_) {
            for (Lookup& l : lookups_) l.type = nullptr;
            lookups_seen_ = component_changes_;
        }
        for (const Lookup& l : lookups_) {
            if (l.type == type) return static_cast<T*>(const_cast<void*>(l.found));
        }
        T* found = nullptr;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                found = t;
                break;
            }
        }
        lookups_[next_lookup_] = Lookup{type, found};
        next_lookup_ = (next_lookup_ + 1) % kLookups;
        return found;
    }
    // The first component of type T, for code that cannot go on without it:
    // throws MissingReference naming the type and this object
    // ("Button on \"Play\""), then `field` in brackets when one is given.
    template <typename T>
    T& require_component(std::string_view field = {}) const {
        if (T* t = get_component<T>()) return *t;
        missing_component(typeid(T), field);
    }
    template <typename T>
    [[nodiscard]] std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // This object first, then its descendants depth first; inactive ones are
    // skipped unless `include_inactive`.
    template <typename T>
    [[nodiscard]] T* get_component_in_children(bool include_inactive = false) const;
    template <typename T>
    [[nodiscard]] std::vector<T*> get_components_in_children(bool include_inactive = false) const;
    template <typename T>
    [[nodiscard]] T* get_component_in_parent() const;

    // Adds a component. On a live, active object it wakes and enables at once.
    template <typename T>
    T& add_component() {
        return static_cast<T&>(attach_component(make_component<T>(), registry_info(ComponentKind::of<T>())));
    }
    // Adds a component by its registered type.
    Component& add_component(const TypeInfo& type);

    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Goes up each time a component is added to or removed from the list: a
    // caller that keeps what it found in the list knows when to look again.
    [[nodiscard]] uint64_t component_changes() const { return component_changes_; }
    [[nodiscard]] Component* find_component(std::string_view type_name) const;

    // A template (prefab) object: never updated, never found by look-ups.
    [[nodiscard]] bool is_template() const { return template_; }
    // Attached to the running scene.
    [[nodiscard]] bool live() const { return live_; }
    // Its number in the order objects joined the scene (Engine::objects_joined).
    [[nodiscard]] uint64_t joined() const { return joined_; }
    // Destroy was requested; the object goes at the end of the frame.
    [[nodiscard]] bool destroy_pending() const { return destroy_pending_; }
    // Survives scene loads (set through Engine::keep_across_scenes).
    [[nodiscard]] bool persistent() const { return persistent_; }
    // The path of names from the root ("Canvas/Panel/Button"), for messages.
    [[nodiscard]] std::string path() const;

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend class SceneBuilder;

    // The registry's entry of a type (entered under its C++ name on first use).
    static const TypeInfo& registry_info(const ComponentKind& kind);
    [[noreturn]] void missing_component(const std::type_info& type, std::string_view field) const;
    Component& attach_component(std::unique_ptr<Component> c, const TypeInfo& type);
    // Gives a detached tree ownership of a detached child (scene building).
    void own_child(std::unique_ptr<SceneObject> child);
    void parent_changed(Transform* old_parent);
    void refresh_active(bool parent_active);
    [[nodiscard]] int root_index() const;

    std::string tag_ = "Untagged";
    int layer_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    // Children of a tree that is not attached to the engine (a template or a
    // scene being built). Live objects are owned by the engine instead.
    std::vector<std::unique_ptr<SceneObject>> owned_children_;
    std::size_t owner_index_ = 0;  // position in the engine's owning list
    uint64_t joined_ = 0;          // Engine::objects_joined() when it joined
    std::size_t tag_slot_ = 0;     // position in the engine's list of its tag
    uint64_t component_changes_ = 0;  // see component_changes()
    // get_component's last answers: for `type`, `found` (a T*, or null),
    // all as of component_changes_ == lookups_seen_. A type_info met again
    // under another address only misses.
    struct Lookup {
        const std::type_info* type = nullptr;
        const void* found = nullptr;
    };
    static constexpr unsigned kLookups = 4;
    mutable Lookup lookups_[kLookups];
    mutable uint64_t lookups_seen_ = 0;
    mutable unsigned next_lookup_ = 0;
};

}  // namespace ish

namespace ish {

template <typename T>
T* SceneObject::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_ && live_) return nullptr;
    if (T* t = get_component<T>()) return t;
    for (Transform* c : transform_.children()) {
        const SceneObject& child = c->object();
        if (!include_inactive && !child.active_self_) continue;
        if (T* t = child.get_component_in_children<T>(include_inactive)) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::get_components_in_children(bool include_inactive) const {
    std::vector<T*> out;
    if (!include_inactive && !active_self_) return out;
    for (T* t : get_components<T>()) out.push_back(t);
    for (Transform* c : transform_.children()) {
        for (T* t : c->object().get_components_in_children<T>(include_inactive)) out.push_back(t);
    }
    return out;
}

template <typename T>
T* SceneObject::get_component_in_parent() const {
    for (const Transform* t = &transform_; t != nullptr; t = t->parent()) {
        if (T* c = t->object().get_component<T>()) return c;
    }
    return nullptr;
}

}  // namespace ish
