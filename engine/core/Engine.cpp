/*
 * Keeps the scene's objects and their components, and drives their lifecycle frame by frame.
 * Object trees enter through attach_trees, which first joins all of them to the flat object list,
 * the tag lists and the per-type hook lists, and only then wakes and enables components. step runs
 * the hook lists in a fixed order. Destruction is normally queued and carried out late in the
 * frame, so the passes do not lose a component under their feet. Removal leaves null holes in the
 * lists instead of shifting them, and the stored indices are rewritten when the holes are closed
 * up.
 */
#include "engine/core/Engine.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/files/Printable.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <type_traits>

namespace ish {
namespace {

// Made on the first call, so a registration may run during static initialisation whatever order
// the source files are initialised in. It is not deleted, so it also outlasts static destructors.
std::vector<std::pair<std::type_index, SystemFactory>>& system_factories() {
    static auto* list = new std::vector<std::pair<std::type_index, SystemFactory>>();
    return *list;
}

// Indexed by HookKind, so the order must stay that of kFixedHook, kUpdateHook and kLateHook.
constexpr const char* kHookNames[3] = {"fixed_update", "update", "late_update"};

// Closes up the holes (empty entries) of `items`, keeping the order of the
// rest; `placed(entry, index)` tells each entry its new place.
template <typename Entry, typename Placed>
void close_up(std::vector<Entry>& items, Placed placed) {
    // `out` never passes `i`, so an entry is not overwritten before it is read. With [a, null, b,
    // null, c], b moves to 1 and c to 2, and the resize to 3 cuts the leftovers.
    std::size_t out = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) continue;
        placed(*items[i], out);
        if (out != i) items[out] = std::move(items[i]);
        ++out;
    }
    items.resize(out);
}


}  // namespace

// The constant result gives a static initialiser something to store. Factories are read once, in
// the Engine constructor, so a later registration does not reach an engine that already exists.
bool register_system(std::type_index type, SystemFactory factory) {
    system_factories().emplace_back(type, std::move(factory));
    return true;
}

// ---- Construction ------------------------------------------------------------

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    // Only the presence of the variable counts; an empty value quiets the log too.
    if (std::getenv("ISH_QUIET_LOG") != nullptr) log_set_quiet(true);
    // Set before the rest, so that code reached from the steps below can already use
    // Engine::current().
    current_ = this;
    // Every type has registered by now: bases' fields and operations join the
    // types that extend them.
    Registry::instance().link();
    random.seed(config_.seed);
    platform_ = std::make_unique<Platform>();
    platform_->asset_dir = config_.asset_dir;
    platform_->data_dir = config_.data_dir;
    platform_->headless = config_.headless;
    if (config_.data_dir.empty()) store_ = std::make_unique<SettingsStore>();
    else store_ = std::make_unique<SettingsStore>(config_.data_dir / "settings.db");
    scheduler_ = std::make_unique<Scheduler>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
    scenes_->read_build_order();
    // A factory may return null to leave its system out. The map holds bare pointers; systems_
    // owns the systems, and neither its growth nor the sort below moves the systems themselves.
    for (auto& [type, factory] : system_factories()) {
        auto system = factory(*this);
        if (!system) continue;
        systems_by_type_[type] = system.get();
        systems_.push_back(std::move(system));
    }
    // Stable, so systems of equal order() keep their registration order.
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

Engine::~Engine() {
    // Another engine may have become current since; the hooks run below must find this one.
    current_ = this;
    for (auto& s : systems_) s->scene_unloading(*this);
    // Every object goes, kept ones too; their hooks run as at a scene unload.
    // The scene's own objects go first, as at a scene load, so what they call
    // on their way out (a kept advert facade, say) is still there; then the
    // kept ones.
    unload_scene_objects();
    // unload_scene_objects passes over persistent roots, so clearing the flag is what lets the
    // second call take the kept objects.
    for (auto& o : objects_) {
        if (o) o->persistent_ = false;
    }
    unload_scene_objects();
    scheduler_->clear();
    prefabs_.clear();
    // The bare pointers go before the systems they point to. The systems are then popped from the
    // back, the reverse of their order().
    systems_by_type_.clear();
    while (!systems_.empty()) systems_.pop_back();
    if (current_ == this) current_ = nullptr;
}

void Engine::no_engine() { throw std::logic_error("no engine is running"); }

// A null argument keeps the present store.
void Engine::set_store(std::unique_ptr<SettingsStore> store) {
    if (store) store_ = std::move(store);
}

// ---- Calls -------------------------------------------------------------------

void Engine::report_error(const Component* who, std::string_view hook, const std::exception_ptr& error) {
    // Rethrowing is how the exception's type is told apart. MissingReference is tried before
    // std::exception so that it gets its own wording. With no component the line names "engine"
    // and an empty object.
    const std::string type = who != nullptr ? who->type_name() : std::string("engine");
    const std::string object = who != nullptr && who->object_ != nullptr ? who->object_->name : std::string();
    try {
        std::rethrow_exception(error);
    } catch (const MissingReference& e) {
        logf("MissingReference: {}.{} on '{}' ({})", type, hook, object, e.what());
    } catch (const std::exception& e) {
        logf("{}.{} on '{}' failed: {}", type, hook, object, e.what());
    } catch (...) {
        logf("{}.{} on '{}' failed", type, hook, object);
    }
}

// Turns an exception into one log line and a false result, so one failing hook does not keep the
// others from running.
bool Engine::safe_call(const Component* who, std::string_view hook, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        report_error(who, hook, std::current_exception());
        return false;
    }
}

// False means either an unknown name, which is logged, or an operation that threw.
bool Engine::call(Component& target, std::string_view op_name, const Arg& arg) {
    const OpInfo* op = target.type_ != nullptr ? target.type_->find_op(op_name) : nullptr;
    if (op == nullptr) {
        logf("{}: no operation \"{}\"", target.type_name(), op_name);
        return false;
    }
    return call(target, *op, arg);
}

// For a routine operation, true says only that starting it did not throw; the routine may still be
// waiting.
bool Engine::call(Component& target, const OpInfo& op, const Arg& arg) {
    return safe_call(&target, op.name, [&] {
        if (op.routine) target.start_routine(op.make(target, arg));
        else op.call(target, arg);
    });
}

// ---- Hook lists --------------------------------------------------------------

void Engine::HookList::add(Component& c, int kind) {
    // The candidate index is the place the new type is about to take: with two types present, a
    // third gets 2. If the type is already known, try_emplace changes nothing and its list is
    // used.
    auto [it, inserted] = type_index.try_emplace(c.type_, static_cast<uint32_t>(types.size()));
    const bool hooks = kind != kTypedList;  // the typed list runs nothing
    if (inserted) {
        HookRunner run = hooks ? c.type_->run_hooks[kind] : nullptr;
        if (run == nullptr && hooks) run = virtual_runner(kind);
        types.push_back(TypeHooks{c.type_, run, {}, 0});
    }
    TypeHooks& list = types[it->second];
    // The type's runner calls the type's own hooks: should a component of
    // another dynamic type ever join the list, the whole list is called
    // through the virtual table.
    if (hooks && std::type_index(typeid(c)) != c.type_->type) list.run = virtual_runner(kind);
    // Recorded before the push, while size() is still the index the component will get.
    set_place(c, static_cast<uint32_t>(list.items.size()));
    list.items.push_back(&c);
}

// `places` is indexed by the component's object slot and grows at least twofold: slot 10 in a
// table of 8 gives 16 entries, slot 40 gives 41. Clearing a slot beyond the table needs no growth,
// as place() already answers kNoPlace there.
void Engine::HookList::set_place(const Component& c, uint32_t at) {
    const std::size_t slot = c.slot();
    if (slot >= places.size()) {
        if (at == kNoPlace) return;
        places.resize(std::max<std::size_t>(slot + 1, places.size() * 2), kNoPlace);
    }
    places[slot] = at;
}

uint32_t Engine::HookList::place(const Component& c) const {
    const std::size_t slot = c.slot();
    return slot < places.size() ? places[slot] : kNoPlace;
}

// Blanks the entry and moves nothing, because a hook pass may be walking this list by index. A
// component that is not on the list is ignored, which lets unregister_component try all the lists
// without asking first.
void Engine::HookList::remove(Component& c) {
    const uint32_t slot = place(c);
    if (slot == kNoPlace) return;
    set_place(c, kNoPlace);
    const auto it = type_index.find(c.type_);
    if (it == type_index.end()) return;
    TypeHooks& list = types[it->second];
    // The recorded place is used only if it really holds this component; otherwise the list is
    // searched.
    if (slot < list.items.size() && list.items[slot] == &c) {
        list.items[slot] = nullptr;
    } else {
        const auto found = std::find(list.items.begin(), list.items.end(), &c);
        if (found == list.items.end()) return;
        *found = nullptr;
    }
    ++list.holes;
    ++holes;
}

// Shifts entries to lower indices and so must not run while a hook pass walks the list. The new
// places are written back, since remove() relies on them.
void Engine::HookList::compact() {
    if (holes == 0) return;
    for (TypeHooks& list : types) {
        if (list.holes == 0) continue;
        close_up(list.items, [this](Component& c, std::size_t at) { set_place(c, static_cast<uint32_t>(at)); });
        list.holes = 0;
    }
    holes = 0;
}

// owner_index_ must follow each move, as destroy_now finds an object's owning entry through it.
void Engine::compact_objects() {
    close_up(objects_, [](SceneObject& o, std::size_t at) { o.owner_index_ = at; });
    object_holes_ = 0;
}

void Engine::compact_hooks() {
    fixed_list_.compact();
    update_list_.compact();
    late_list_.compact();
    typed_list_.compact();
}

// Components join the lists whether or not they are enabled or active; runs_frame_hooks tests that
// at each pass. Disabling therefore costs no list change.
void Engine::register_component(Component& c) {
    c.live_ = true;
    ++components_joined_;
    const TypeInfo& t = *c.type_;
    if (t.has_fixed_update) fixed_list_.add(c, kFixedHook);
    if (t.has_update) update_list_.add(c, kUpdateHook);
    if (t.has_late_update) late_list_.add(c, kLateHook);
    typed_list_.add(c, kTypedList);
}

void Engine::unregister_component(Component& c) {
    fixed_list_.remove(c);
    update_list_.remove(c);
    late_list_.remove(c);
    typed_list_.remove(c);
    // The start queue holds bare pointers, so the component must leave it before it is freed.
    if (c.start_queued_) {
        start_queue_.erase(std::remove(start_queue_.begin(), start_queue_.end(), &c), start_queue_.end());
        c.start_queued_ = false;
    }
    c.live_ = false;
}

// May be called again for the same component: the flags let awake run once and on_enable once per
// activation. awake does not depend on enabled_, so a disabled component still gets it when its
// object is active.
void Engine::activate_component(Component& c) {
    if (c.destroying_ || !c.live_) return;
    SceneObject& o = *c.object_;
    if (!c.awoken_) {
        // Set before the call, so an awake that leads back here does not run a second time.
        c.awoken_ = true;
        safe_call(&c, "awake", [&] { c.awake(); });
    }
    // Tested after awake, which may have disabled or destroyed the component, deactivated its
    // object, or already brought about on_enable.
    if (!c.enabled_ || c.enable_called_ || c.destroying_ || !o.active_in_hierarchy_) return;
    c.enable_called_ = true;
    safe_call(&c, "on_enable", [&] { c.on_enable(); });
    if (!c.started_ && !c.start_queued_) {
        // start itself waits for run_starts; the flag keeps the component from being queued twice.
        c.start_queued_ = true;
        start_queue_.push_back(&c);
    }
}

// Acts only if on_enable was called, so the two hooks stay paired. The flag is cleared first, so a
// nested call does nothing.
void Engine::deactivate_component(Component& c) {
    if (!c.enable_called_) return;
    c.enable_called_ = false;
    safe_call(&c, "on_disable", [&] { c.on_disable(); });
}

void Engine::tag_changed(SceneObject& o, const std::string& old_tag) {
    // Removal must come first: tag_slot_ still holds the place in the old tag's list, and tag_add
    // overwrites it.
    tag_remove(o, old_tag);
    tag_add(o);
}

void Engine::tag_add(SceneObject& o) {
    auto it = by_tag_.find(std::string_view(o.tag_));
    if (it == by_tag_.end()) it = by_tag_.emplace(o.tag_, TagList{}).first;
    o.tag_slot_ = it->second.items.size();
    it->second.items.push_back(&o);
}

void Engine::tag_remove(SceneObject& o, std::string_view tag) {
    const auto it = by_tag_.find(tag);
    if (it == by_tag_.end()) return;
    TagList& list = it->second;
    if (o.tag_slot_ < list.items.size() && list.items[o.tag_slot_] == &o) {
        list.items[o.tag_slot_] = nullptr;
    } else {
        const auto found = std::find(list.items.begin(), list.items.end(), &o);
        if (found == list.items.end()) return;
        *found = nullptr;
    }
    // Both limits must be passed: 33 holes among 40 entries close up, 50 among 100 do not, and 51
    // among 100 do.
    ++list.holes;
    // Closed up (keeping the order) once half the list is holes.
    if (list.holes <= 32 || list.holes * 2 <= list.items.size()) return;
    close_up(list.items, [](SceneObject& kept, std::size_t at) { kept.tag_slot_ = at; });
    list.holes = 0;
}

// ---- Objects -----------------------------------------------------------------

void Engine::adopt_object(SceneObject& o) {
    // Runs no hooks. The active state is worked out from the parent's, so a parent must be adopted
    // before its children.
    o.template_ = false;
    o.live_ = true;
    const Transform* p = o.transform_.parent();
    o.active_in_hierarchy_ = o.active_self_ && (p == nullptr || p->object().active_in_hierarchy_);
    tag_add(o);
    for (auto& c : o.components_) register_component(*c);
}

void Engine::adopt_tree(std::unique_ptr<SceneObject> root) {
    // Depth first, parents before children: the flat list keeps file order.
    SceneObject& r = *root;
    // Ownership passes from the parent to the flat list, so the children are taken out before the
    // recursion. A root R with children A (holding a) and B joins as R, A, a, B. `r` stays valid
    // after the move, because only the pointer to the object moves.
    std::vector<std::unique_ptr<SceneObject>> kids = std::move(r.owned_children_);
    r.owned_children_.clear();
    r.owner_index_ = objects_.size();
    r.joined_ = ++objects_joined_;
    objects_.push_back(std::move(root));
    ++live_count_;
    adopt_object(r);
    for (auto& k : kids) adopt_tree(std::move(k));
}

namespace {
void collect_depth_first(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (Transform* c : o.transform().children()) collect_depth_first(c->object(), out);
}
}  // namespace

void Engine::attach_trees(std::vector<std::unique_ptr<SceneObject>> roots) {
    // Collected before adoption, which empties the pointers in `roots`.
    std::vector<SceneObject*> order;
    for (auto& r : roots) collect_depth_first(*r, order);
    for (auto& r : roots) adopt_tree(std::move(r));
    // Every object of the load exists; now wake and enable in file order.
    std::vector<Ref<SceneObject>> handles(order.begin(), order.end());
    // Held as Refs because a hook run here may free an object that comes later in the order.
    for (auto& h : handles) {
        SceneObject* o = h.get();
        if (o == nullptr || !o->active_in_hierarchy_) continue;
        // Walked by index with the size read anew, since a hook may add components to this object.
        // The flags in activate_component make a second visit harmless. The walk stops if a hook
        // deactivates the object.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            if (!o->active_in_hierarchy_) break;
            activate_component(*o->components_[i]);
        }
    }
}

SceneObject& Engine::create_object(std::string name, SceneObject* parent) {
    auto o = std::make_unique<SceneObject>(std::move(name));
    SceneObject& ref = *o;
    // The parent is set before attaching, because adopt_object derives the active state from it.
    if (parent != nullptr) ref.transform_.set_parent(&parent->transform_, false);
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::move(o));
    attach_trees(std::move(roots));
    return ref;
}

void Engine::keep_across_scenes(SceneObject& object) {
    // The root is marked because unload_scene_objects looks at the flag on roots only; the whole
    // tree is kept with it.
    SceneObject* root = &object.transform_.root().object();
    root->persistent_ = true;
}

// Templates and other objects outside the scene are ignored. Without a positive delay the object
// is queued at once and freed when run_destroys runs.
void Engine::destroy(SceneObject& object, double delay) {
    if (!object.live_) return;
    if (delay > 0.0) {
        scheduler_->destroy_later(object, delay);
        return;
    }
    mark_destroy(object);
}

void Engine::mark_destroy(SceneObject& object) {
    // The flag keeps an object from being queued twice, and hides it from find and the tag
    // look-ups while it waits.
    if (object.destroy_pending_) return;
    object.destroy_pending_ = true;
    destroy_queue_.emplace_back(&object);
}

void Engine::destroy(Component& component) {
    if (!component.live_ || component.destroying_) return;
    // From here on the frame hooks pass the component over, though it stays allocated until the
    // queue is run. The flag also keeps it from being queued again.
    component.destroying_ = true;
    component_destroy_queue_.push_back(&component);
}

// The hooks run while the component is still registered and attached. It must leave the lists
// before the erase frees it, since they hold bare pointers.
void Engine::destroy_component_now(Component& c) {
    deactivate_component(c);
    c.stop_all_routines();
    if (c.awoken_) safe_call(&c, "on_destroy", [&] { c.on_destroy(); });
    unregister_component(c);
    SceneObject& owner = *c.object_;
    auto& list = owner.components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);  // c is gone from here on
    ++owner.component_changes_;
}

// Works in passes over the whole tree: on_disable everywhere, then on_destroy, then unregistering,
// then freeing. A destroy hook can thus still reach the other objects of its tree.
void Engine::destroy_now(SceneObject& object) {
    std::vector<SceneObject*> tree;
    collect_depth_first(object, tree);
    // Disable hooks (the whole tree goes inactive), then destroy hooks.
    for (SceneObject* o : tree) {
        o->destroy_pending_ = true;
        // Read before the flag is cleared; only objects that were active get on_disable.
        const bool was_active = o->active_in_hierarchy_;
        o->active_in_hierarchy_ = false;
        for (auto& c : o->components_) {
            c->destroying_ = true;
            if (was_active) deactivate_component(*c);
            c->stop_all_routines();
        }
    }
    for (SceneObject* o : tree) {
        for (auto& c : o->components_) {
            if (c->awoken_) safe_call(c.get(), "on_destroy", [&] { c->on_destroy(); });
        }
    }
    for (SceneObject* o : tree) {
        for (auto& c : o->components_) unregister_component(*c);
        tag_remove(*o, o->tag_);
    }
    // Free children before parents.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        SceneObject* o = *it;
        // Resetting the entry frees the object but leaves a hole, so the owner_index_ of the
        // others stays right until compact_objects.
        const std::size_t index = o->owner_index_;
        if (index < objects_.size() && objects_[index].get() == o) {
            objects_[index].reset();
            ++object_holes_;
            --live_count_;
        }
    }
}

void Engine::run_destroys() {
    // Components first; then objects, including any destroyed by destroy hooks.
    while (!component_destroy_queue_.empty()) {
        // Swapped out because destroy hooks may queue more components; those form the next batch
        // of the loop.
        std::vector<Component*> batch;
        batch.swap(component_destroy_queue_);
        for (Component* c : batch) destroy_component_now(*c);
    }
    while (!destroy_queue_.empty()) {
        // Refs matter here: if a parent and its child are both queued, freeing the parent's tree
        // frees the child, and the child's entry then yields null.
        std::vector<Ref<SceneObject>> batch;
        batch.swap(destroy_queue_);
        for (auto& h : batch) {
            if (SceneObject* o = h.get()) destroy_now(*o);
        }
    }
}

void Engine::unload_scene_objects() {
    // Gathered first, because destroying changes objects_ and hooks may add to it. Only roots are
    // listed; their children go with them.
    std::vector<Ref<SceneObject>> doomed;
    for (auto& o : objects_) {
        if (o && o->transform_.parent() == nullptr && !o->persistent_) doomed.emplace_back(o.get());
    }
    for (auto& h : doomed) {
        if (SceneObject* o = h.get()) destroy_now(*o);
    }
    compact_objects();
    compact_hooks();
}

// ---- Cloning -----------------------------------------------------------------

std::unique_ptr<SceneObject> Engine::clone_tree(const SceneObject& original, CloneMap& map, SceneObject* parent_copy) {
    // Builds a copy outside the scene: no hook runs and nothing is registered. The lifecycle flags
    // keep their defaults, so a copy attached later goes through awake and start like a new
    // object.
    auto copy = std::make_unique<SceneObject>(original.name);
    copy->tag_ = original.tag_;
    copy->layer_ = original.layer_;
    copy->active_self_ = original.active_self_;
    copy->transform_.local_position_ = original.transform_.local_position_;
    copy->transform_.local_rotation_ = original.transform_.local_rotation_;
    copy->transform_.local_scale_ = original.transform_.local_scale_;
    // The local values were written directly, not through the setters, so the transform must be
    // told.
    copy->transform_.mark_dirty();
    // Maps the original's slot to its copy, which remap_tree uses to redirect references.
    map[original.slot()] = copy.get();
    for (const auto& c : original.components_) {
        const TypeInfo& type = *c->type_;
        // Types that cannot be made (abstract or without a default constructor) have no create and
        // are left out of the copy.
        if (!type.create) continue;
        std::unique_ptr<Component> cc = type.create();
        for (const auto& f : type.fields) f.copy(*cc, *c);
        cc->enabled_ = c->enabled_;
        cc->object_ = copy.get();
        cc->type_ = &type;
        map[c->slot()] = cc.get();
        copy->components_.push_back(std::move(cc));
        ++copy->component_changes_;
    }
    SceneObject* raw = copy.get();
    for (Transform* child : original.transform_.children()) {
        auto child_copy = clone_tree(child->object(), map, raw);
        raw->own_child(std::move(child_copy));
    }
    (void)parent_copy;
    return copy;
}

namespace {
// Needs the finished map, so it runs after the whole tree is cloned: a field of the first child
// may refer to the second, which was copied later.
void remap_tree(SceneObject& o, const CloneMap& map) {
    for (const auto& c : o.components()) {
        for (const auto& f : c->type().fields) f.remap(*c, map);
    }
    for (Transform* child : o.transform().children()) remap_tree(child->object(), map);
}
}  // namespace


SceneObject& Engine::instantiate(const SceneObject& original, std::optional<glm::vec3> position,
                                 std::optional<glm::quat> rotation, SceneObject* parent) {
    CloneMap map;
    std::unique_ptr<SceneObject> copy = clone_tree(original, map, nullptr);
    remap_tree(*copy, map);
    // Only the root is renamed: "Coin" becomes "Coin(Clone)", and its children keep their names.
    copy->name = original.name + "(Clone)";
    SceneObject& ref = *copy;
    // A copy of a live object starts where the original is in the world.
    if (original.live_ && original.transform_.parent() != nullptr) {
        // The copy has no parent yet, so its local values are its world values. An original
        // without a parent needs none of this, as its copied local values already match.
        ref.transform_.set_local_position(original.transform_.position());
        ref.transform_.set_local_rotation(original.transform_.rotation());
        ref.transform_.set_local_scale(original.transform_.lossy_scale());
    }
    if (parent != nullptr) ref.transform_.set_parent(&parent->transform_, false);
    // Applied after the parent is set, so the steps above do not override them, and before
    // attaching, so awake sees the final placement.
    if (position) ref.transform_.set_position(*position);
    if (rotation) ref.transform_.set_rotation(*rotation);
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::move(copy));
    attach_trees(std::move(roots));
    return ref;
}

// The caller owns the result, which keeps its original name and runs no hooks.
std::unique_ptr<SceneObject> Engine::copy_detached(const SceneObject& original) {
    CloneMap map;
    std::unique_ptr<SceneObject> copy = clone_tree(original, map, nullptr);
    remap_tree(*copy, map);
    return copy;
}

// Loads a prefab on first use and keeps it as a template. The reference stays good for as long as
// prefabs_ holds the entry.
const SceneObject& Engine::prefab(std::string_view name) {
    const std::string key(name);
    if (auto it = prefabs_.find(key); it != prefabs_.end()) return *it->second;
    // Names being loaded form a stack, since loading one prefab may ask for another. If a needs b
    // and b needs a, the message shows a -> b -> a.
    if (std::find(prefab_loading_.begin(), prefab_loading_.end(), key) != prefab_loading_.end()) {
        std::string chain;
        for (const auto& n : prefab_loading_) chain += n + " -> ";
        throw SceneError("prefab " + quote(key) + " refers to itself: " + printable(chain + key, 400));
    }
    // The key becomes a file name inside the prefabs folder, so it must be a bare name without
    // separators.
    if (key.empty() || key.find('/') != std::string::npos || key.find('\\') != std::string::npos || key == "..") {
        throw SceneError("bad prefab name " + quote(key));
    }
    prefab_loading_.push_back(key);
    std::unique_ptr<SceneObject> root;
    try {
        root = load_prefab_file(config_.asset_dir / "prefabs" / (key + ".json"), *this);
    } catch (...) {
        // Taken off on failure too; otherwise the next attempt at this name would be reported as a
        // cycle. A failed load is not kept, so it can be tried again.
        prefab_loading_.pop_back();
        throw;
    }
    prefab_loading_.pop_back();
    SceneObject& ref = *root;
    prefabs_[key] = std::move(root);
    return ref;
}

// ---- Look-ups ----------------------------------------------------------------

SceneObject* Engine::find(std::string_view name) const {
    // Returns the first match in list order, walking all objects if need be. Inactive objects and
    // those waiting to be destroyed are passed over; find_any takes them as well.
    for (const auto& o : objects_) {
        if (o && o->active_in_hierarchy_ && !o->destroy_pending_ && o->name == name) return o.get();
    }
    return nullptr;
}

// Returns the engine's own list, not a copy: it may hold nulls for removed components, and it
// changes as components come and go. It covers exactly this type, since a derived type has its own
// list. An unknown type gives an empty list.
const std::vector<Component*>& Engine::components_of(std::type_index type) const {
    static const std::vector<Component*> none;
    const TypeInfo* info = Registry::instance().find(type);
    if (info == nullptr) return none;
    const auto it = typed_list_.type_index.find(info);
    return it == typed_list_.type_index.end() ? none : typed_list_.types[it->second].items;
}

SceneObject* Engine::find_any(std::string_view name) const {
    for (const auto& o : objects_) {
        if (o && o->name == name) return o.get();
    }
    return nullptr;
}

SceneObject* Engine::find_with_tag(std::string_view tag) const {
    auto it = by_tag_.find(tag);
    if (it == by_tag_.end()) return nullptr;
    // The order is that in which objects got the tag, so a retagged object goes to the end.
    for (SceneObject* o : it->second.items) {
        if (o != nullptr && o->active_in_hierarchy_ && !o->destroy_pending_) return o;
    }
    return nullptr;
}

std::vector<SceneObject*> Engine::find_all_with_tag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    find_all_with_tag(tag, out);
    return out;
}

// Refills the caller's vector, so its capacity can be reused between calls. The reserve is an
// upper bound, as holes and inactive objects are skipped.
void Engine::find_all_with_tag(std::string_view tag, std::vector<SceneObject*>& out) const {
    out.clear();
    auto it = by_tag_.find(tag);
    if (it == by_tag_.end()) return;
    out.reserve(it->second.items.size());
    for (SceneObject* o : it->second.items) {
        if (o != nullptr && o->active_in_hierarchy_ && !o->destroy_pending_) out.push_back(o);
    }
}

// Includes inactive objects and those waiting to be destroyed.
std::vector<SceneObject*> Engine::all_objects() const {
    std::vector<SceneObject*> out;
    out.reserve(live_count_);
    for (const auto& o : objects_) {
        if (o) out.push_back(o.get());
    }
    return out;
}

std::vector<SceneObject*> Engine::roots() const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_) {
        if (o && o->transform_.parent() == nullptr) out.push_back(o.get());
    }
    return out;
}

// ---- The frame ---------------------------------------------------------------

void Engine::run_hook(HookList& list) {
    // Type by type, each type's components by its own runner. Components
    // (and types) added during the pass wait for the next frame.
    const std::size_t types = list.types.size();
    // Types run in the order they first joined the list, so all components of one type finish
    // before the next type begins.
    for (std::size_t t = 0; t < types; ++t) {
        TypeHooks& run = list.types[t];
        if (!run.items.empty()) run.run(run.items, run.items.size());
    }
}

HookRunner Engine::virtual_runner(int kind) {
    return kind == kFixedHook    ? &run_frame_hooks<Component, kFixedHook>
           : kind == kUpdateHook ? &run_frame_hooks<Component, kUpdateHook>
                                 : &run_frame_hooks<Component, kLateHook>;
}

// Must be called from inside a catch block, as it reads the exception being handled.
void report_frame_hook_error(const Component& who, int kind) {
    Engine::current().report_error(&who, kHookNames[kind], std::current_exception());
}

void Engine::run_fixed_steps() {
    // Time carries over between frames. With a step of 0.02, a frame of 0.05 runs two steps and
    // leaves 0.01; another 0.05 makes 0.06 and runs three.
    fixed_accumulator_ += clock.delta;
    const double step = clock.fixed_step;
    int steps = 0;
    // The small tolerance lets a step run when rounding left the sum a hair short of it.
    while (fixed_accumulator_ + 1e-9 >= step && steps < clock.max_fixed_steps) {
        run_hook(fixed_list_);
        for (auto& s : systems_) s->fixed_step(*this, step);
        fixed_accumulator_ -= step;
        ++steps;
    }
    // A frame too slow to catch up drops the whole steps it could not run
    // instead of spiralling; only the part of a step stays, so a following
    // frame at time scale 0 runs no step at all.
    if (steps == clock.max_fixed_steps && fixed_accumulator_ + 1e-9 >= step) {
        // With a limit of 5 steps of 0.02, a frame of 0.25 leaves 0.15 unrun, and fmod keeps 0.01.
        // Rounding can leave a remainder that the tolerance would count as a full step; that is
        // set to zero.
        fixed_accumulator_ = std::fmod(fixed_accumulator_, step);
        if (fixed_accumulator_ + 1e-9 >= step) fixed_accumulator_ = 0.0;
    }
    // A step run on the tolerance can leave a tiny negative remainder.
    if (fixed_accumulator_ < 0.0) fixed_accumulator_ = 0.0;
}

void Engine::run_starts() {
    // A component enabled by another's start still starts this frame.
    for (int round = 0; round < 16 && !start_queue_.empty(); ++round) {
        // Starts queued by this batch go into the next round. After 16 rounds, whatever is left
        // waits in the queue for the next frame, so components that keep enabling new ones cannot
        // hold up the frame forever.
        std::vector<Component*> batch;
        batch.swap(start_queue_);
        // Cleared for the skipped ones too, so that a component disabled before its start is
        // queued again when it is next enabled.
        for (Component* c : batch) c->start_queued_ = false;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            Component* c = batch[i];
            // A start may destroy a later component of the batch: it is then
            // flagged and skipped (freed only at the end of the frame).
            if (c->started_ || c->destroying_ || !c->enabled_ || !c->object_->active_in_hierarchy_) continue;
            // Set before the call: a start that throws is not tried again, and the component's
            // frame hooks run all the same.
            c->started_ = true;
            try {
                c->start();
            } catch (...) {
                report_error(c, "start", std::current_exception());
            }
        }
    }
}

void Engine::step(double real_seconds) {
    // A callback that stepped the engine would run hooks inside hooks, over
    // lists that are being walked: refused (safe_call logs it as that
    // callback's failure).
    if (in_frame_) throw std::logic_error("Engine::step called during a frame");
    current_ = this;
    in_frame_ = true;
    // Clears the flag on every way out; an exception from a system would otherwise make all later
    // steps be refused.
    struct FrameEnd {
        bool& in_frame;
        ~FrameEnd() { in_frame = false; }
    } frame_end{in_frame_};
    clock.advance(real_seconds);
    for (auto& s : systems_) s->begin_frame(*this);
    // Comes before run_starts, so a newly enabled component gets its first fixed_update in a later
    // frame than its start. One enabled during update is started in the next frame.
    run_fixed_steps();
    run_starts();
    run_hook(update_list_);
    scheduler_->run_due();
    for (auto& s : systems_) s->before_late_update(*this);
    run_hook(late_list_);
    // Comes after the last hook pass, so components destroyed during the frame stay allocated
    // while the lists are walked.
    run_destroys();
    scenes_->advance_async();
    scenes_->end_of_frame();
    for (auto& s : systems_) s->end_frame(*this);
    // The passes are over, so entries may now shift.
    compact_hooks();
    // The owning list is closed up once half of it is holes.
    if (object_holes_ > 64 && object_holes_ * 2 > objects_.size()) compact_objects();
    ++clock.frame;
}

}  // namespace ish
