#pragma once
// The engine: owns the objects of the running scene, the game clock, the
// random numbers, the scheduler of delayed calls and routines, the scene
// manager, the saved settings store, the platform and the per-frame systems
// (input, UI, audio, physics, rendering).
//
// One frame, in this order (step()):
//   1. clock       the game clock advances by the frame's real duration
//   2. input       systems' begin_frame: devices polled, UI clicks dispatched
//   3. fixed steps for each 0.02 s of game time due (at most max_fixed_steps):
//                  components' fixed_update, then systems' fixed_step (physics
//                  steps and sends contacts and triggers)
//   4. start       start() of components that have not started, in creation
//                  (scene-file) order
//   5. update      update() of active, enabled components: type by type, in the
//                  order each type's first component came to life, and the
//                  components of a type in creation order
//   6. scheduler   due delayed calls (in the order they were made), then due
//                  routine resumptions; then systems' before_late_update
//   7. late        late_update()
//   8. destroys    objects and components destroyed this frame go: on_disable,
//                  on_destroy, freed
//   9. scene       a requested scene load replaces the current scene
//  10. render      systems' end_frame (drawing, sound mixing)
// Objects and components created during a frame first update in the next one.
// Every callback runs inside safe_call: a MissingReference or another
// exception ends that callback with one log line and the frame goes on.
#include "engine/core/Arg.h"
#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/GameClock.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace ish {

class Engine;
class Platform;
class Scheduler;
class SceneManager;
class SettingsStore;
struct OpInfo;

// A per-frame service the engine drives. Modules register their system with
// ISH_REGISTER_SYSTEM; every engine creates one of each, in `order()`.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Lower runs first in every phase (input 0, UI 10, audio 20, physics 30, render 100).
    [[nodiscard]] virtual int order() const { return 50; }
    // Phase 2: poll devices, dispatch input.
    virtual void begin_frame(Engine&) {}
    // Phase 3, once per fixed step of `dt` game seconds, after components' fixed_update.
    virtual void fixed_step(Engine&, double /*dt*/) {}
    // End of phase 6, after the frame hooks and due calls, before the late
    // frame hooks (physics settles moves made by code there).
    virtual void before_late_update(Engine&) {}
    // Phase 10: draw, mix.
    virtual void end_frame(Engine&) {}
    // Called before the objects of the current scene are torn down.
    virtual void scene_unloading(Engine&) {}
};

using SystemFactory = std::function<std::unique_ptr<EngineSystem>(Engine&)>;
// Registers a system type for every engine created afterwards.
bool register_system(std::type_index type, SystemFactory factory);

#define ISH_REGISTER_SYSTEM(Type)                                                         \
    [[maybe_unused]] static const bool ish_system_##Type = ::ish::register_system(        \
        std::type_index(typeid(Type)), [](::ish::Engine& e) { return std::make_unique<Type>(e); })

struct EngineConfig {
    std::filesystem::path asset_dir = "assets";  // build.json, scenes/, prefabs/
    std::filesystem::path data_dir;              // empty: an in-memory store (tests)
    bool headless = true;                        // no window, GPU or sound device
    uint64_t seed = 1;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine components run in. There is one at a time.
    [[nodiscard]] static Engine& current() {
        if (current_ == nullptr) [[unlikely]] no_engine();
        return *current_;
    }
    [[nodiscard]] static Engine* current_or_null() { return current_; }

    [[nodiscard]] const EngineConfig& config() const { return config_; }
    GameClock clock;
    Random random;
    [[nodiscard]] Platform& platform() { return *platform_; }
    [[nodiscard]] SettingsStore& store() { return *store_; }
    // Replaces the store (the runner opens the real file once the data folder is known).
    void set_store(std::unique_ptr<SettingsStore> store);
    [[nodiscard]] SceneManager& scenes() { return *scenes_; }
    [[nodiscard]] Scheduler& scheduler() { return *scheduler_; }

    // Runs one frame of `real_seconds`. Not from inside a frame (a component's
    // hook or a delayed call): that throws std::logic_error.
    void step(double real_seconds);
    // Frames completed.
    [[nodiscard]] uint64_t frame() const { return clock.frame; }

    // ---- Objects -------------------------------------------------------------
    // A new empty object in the running scene (active, at the origin), under
    // `parent` when given.
    SceneObject& create_object(std::string name = "GameObject", SceneObject* parent = nullptr);
    // Destroys an object (and its children) at the end of this frame, or after
    // `delay` seconds of game time.
    void destroy(SceneObject& object, double delay = 0.0);
    // Removes one component at the end of this frame.
    void destroy(Component& component);
    // A deep copy of `original` (a template or a live object): its tree,
    // components and field values, with references inside the tree mapped to
    // the copy's own objects. The root is named "<name>(Clone)", placed at the
    // given world position and rotation (else the original's), put under
    // `parent`, attached to the scene and woken.
    SceneObject& instantiate(const SceneObject& original, std::optional<glm::vec3> position = std::nullopt,
                             std::optional<glm::quat> rotation = std::nullopt, SceneObject* parent = nullptr);
    // The template loaded from assets/prefabs/<name>.json (cached); throws
    // SceneError when it cannot be loaded.
    const SceneObject& prefab(std::string_view name);
    // A detached deep copy (not live, not renamed): scene files use it for
    // prefab instances before applying their overrides.
    [[nodiscard]] std::unique_ptr<SceneObject> copy_detached(const SceneObject& original);
    // Marks a root object to survive scene loads. When the engine goes, the
    // scene's own objects go first and kept ones after them.
    void keep_across_scenes(SceneObject& object);

    // Look-ups over live objects of the running scene (and kept ones).
    // Active objects only:
    [[nodiscard]] SceneObject* find(std::string_view name) const;
    [[nodiscard]] SceneObject* find_with_tag(std::string_view tag) const;
    [[nodiscard]] std::vector<SceneObject*> find_all_with_tag(std::string_view tag) const;
    // The same into `out` (emptied first): a caller that searches every
    // frame keeps `out`, and once it has grown the search allocates nothing.
    void find_all_with_tag(std::string_view tag, std::vector<SceneObject*>& out) const;
    // Every live object, active or not, in creation order.
    [[nodiscard]] std::vector<SceneObject*> all_objects() const;
    [[nodiscard]] SceneObject* find_any(std::string_view name) const;
    [[nodiscard]] std::vector<SceneObject*> roots() const;
    template <typename T>
    [[nodiscard]] T* find_object_of_type(bool include_inactive = false) const {
        for (SceneObject* o : all_objects()) {
            if (!include_inactive && !o->active_in_hierarchy()) continue;
            for (const auto& c : o->components()) {
                if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && (include_inactive || c->enabled())) return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    [[nodiscard]] std::vector<T*> find_objects_of_type(bool include_inactive = false) const {
        std::vector<T*> out;
        for (SceneObject* o : all_objects()) {
            if (!include_inactive && !o->active_in_hierarchy()) continue;
            for (const auto& c : o->components()) {
                if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && (include_inactive || c->enabled())) out.push_back(t);
            }
        }
        return out;
    }

    // ---- Calls ---------------------------------------------------------------
    // Runs `fn` as a callback of `who` (hook name for messages): a
    // MissingReference or another exception ends it with one log line.
    // Returns false when it was stopped that way.
    bool safe_call(const Component* who, std::string_view hook, const std::function<void()>& fn);
    // Writes the one log line for an exception that ended a callback of `who`.
    void report_error(const Component* who, std::string_view hook, const std::exception_ptr& error);
    // Calls the registered operation `op` of `target` now (a routine operation
    // starts its routine). Unknown operation: one log line, false.
    bool call(Component& target, std::string_view op, const Arg& arg = {});
    // The same for an operation already looked up: `op` is one of the
    // operations of `target`'s type (as click bindings keep them).
    bool call(Component& target, const OpInfo& op, const Arg& arg = {});

    // ---- Systems -------------------------------------------------------------
    template <typename T>
    [[nodiscard]] T* get() const {
        auto it = systems_by_type_.find(std::type_index(typeid(T)));
        return it == systems_by_type_.end() ? nullptr : static_cast<T*>(it->second);
    }
    [[nodiscard]] const std::vector<std::unique_ptr<EngineSystem>>& systems() const { return systems_; }

    // ---- Used by the scene loader and the scene manager ----------------------
    // Takes ownership of a freshly built tree (not yet live) and attaches it:
    // every object of every tree joins the scene, then wake/enable run in
    // tree order once all are attached.
    void attach_trees(std::vector<std::unique_ptr<SceneObject>> roots);
    // Destroys every object not kept across scenes, at once (their disable
    // and destroy hooks run).
    void unload_scene_objects();
    // Cached templates; the scene manager drops them when assets change.
    void clear_prefab_cache() { prefabs_.clear(); }
    [[nodiscard]] bool prefab_cached(const std::string& name) const { return prefabs_.contains(name); }
    // Hands a cached template over and forgets it (nullptr when not cached):
    // the scene loader places a prefab used once as the template itself.
    [[nodiscard]] std::unique_ptr<SceneObject> take_prefab(const std::string& name) {
        auto node = prefabs_.extract(name);
        return node.empty() ? nullptr : std::move(node.mapped());
    }

    // Counters for reports and benchmarks.
    [[nodiscard]] std::size_t live_object_count() const { return live_count_; }
    // Components that have come to life in this engine so far (added to a
    // live object, or with an object that joined the scene): a look-up over
    // components may keep its answer while this stays the same.
    [[nodiscard]] uint64_t components_joined() const { return components_joined_; }
    // Objects that have joined the scene so far; each object keeps its
    // number (SceneObject::joined()). With it, a look-up that keeps what it
    // found needs to go over only the newcomers (for_each_joined_since).
    [[nodiscard]] uint64_t objects_joined() const { return objects_joined_; }
    // Visits the live objects numbered above `since`, oldest first.
    template <typename F>
    void for_each_joined_since(uint64_t since, F&& visit) const {
        std::size_t i = objects_.size();
        while (i > 0 && (objects_[i - 1] == nullptr || objects_[i - 1]->joined() > since)) --i;
        for (; i < objects_.size(); ++i) {
            if (objects_[i] != nullptr) visit(*objects_[i]);
        }
    }
    // The live components whose registered type is exactly `T` (not those of
    // types derived from it), in the order they came to life, without a
    // search of the scene; an entry is nullptr for one removed this frame.
    template <typename T>
    [[nodiscard]] const std::vector<Component*>& components_of() const {
        return components_of(std::type_index(typeid(T)));
    }
    [[nodiscard]] const std::vector<Component*>& components_of(std::type_index type) const;

private:
    friend class SceneObject;
    friend class Component;
    friend class Scheduler;
    friend class SceneManager;

    // The components with one kind of frame hook (fixed, frame or late),
    // kept per component type so that a pass walks each type's components
    // one after another: the same code and the same call target for a whole
    // run, and the components' memory in the order it was allocated. Types
    // run in the order their first component with the hook came to life in
    // this engine, the components of a type in the order they came to life.
    struct TypeHooks {
        const TypeInfo* type = nullptr;
        // Calls the type's own hook on each of `items` (the type's runner,
        // or one through the virtual table, see HookList::add).
        HookRunner run = nullptr;
        std::vector<Component*> items;  // nullptr: removed, until the end-of-frame compaction
        std::size_t holes = 0;
    };
    struct HookList {
        // A deque: a hook that brings a new type to life adds a list while
        // a pass runs over another, which stays where it is.
        std::deque<TypeHooks> types;
        // Position in `types` of each type's list, read when a component
        // joins or leaves (never per frame).
        std::unordered_map<const TypeInfo*, uint32_t> type_index;
        std::size_t holes = 0;
        // Each member's place in its type's items, by the member's slot in
        // the object table (kNoPlace when not a member): leaving the list
        // takes no search. Kept here rather than in the component, whose
        // first bytes are read by every frame hook pass.
        static constexpr uint32_t kNoPlace = 0xffffffffu;
        std::vector<uint32_t> places;
        void set_place(const Component& c, uint32_t place);
        [[nodiscard]] uint32_t place(const Component& c) const;
        void add(Component& c, int kind);
        void remove(Component& c);
        void compact();
    };

    // Adds an object tree built off-line to the flat owning list (live).
    void adopt_tree(std::unique_ptr<SceneObject> root);
    void adopt_object(SceneObject& object);
    // Brings a component of an active object to life: wake, enable, queue start.
    void activate_component(Component& c);
    void deactivate_component(Component& c);
    void register_component(Component& c);
    void unregister_component(Component& c);
    void tag_changed(SceneObject& o, const std::string& old_tag);
    void tag_add(SceneObject& o);
    void tag_remove(SceneObject& o, std::string_view tag);
    void compact_hooks();
    // Closes up the owning list (destroyed objects leave holes in it).
    void compact_objects();
    void run_fixed_steps();
    void run_starts();
    static void run_hook(HookList& list);
    // The runner that calls hook `kind` through the virtual table.
    static HookRunner virtual_runner(int kind);
    void run_destroys();
    void destroy_now(SceneObject& object);
    void destroy_component_now(Component& c);
    void mark_destroy(SceneObject& object);
    std::unique_ptr<SceneObject> clone_tree(const SceneObject& original, CloneMap& map, SceneObject* parent_copy);

    [[noreturn]] static void no_engine();
    static inline Engine* current_ = nullptr;  // the engine components run in

    EngineConfig config_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unordered_map<std::type_index, EngineSystem*> systems_by_type_;

    std::vector<std::unique_ptr<SceneObject>> objects_;  // live objects, creation order
    std::size_t live_count_ = 0;
    uint64_t components_joined_ = 0;
    uint64_t objects_joined_ = 0;
    std::size_t object_holes_ = 0;
    // Objects by tag, in the order they joined; an object knows its place in
    // its list, so leaving it costs no search.
    struct TagList {
        std::vector<SceneObject*> items;  // nullptr: left, until the list is closed up
        std::size_t holes = 0;
    };
    struct TagHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, TagList, TagHash, std::equal_to<>> by_tag_;
    HookList fixed_list_, update_list_, late_list_;
    HookList typed_list_;  // every live component, by its registered type
    std::vector<Component*> start_queue_;
    std::vector<Ref<SceneObject>> destroy_queue_;
    std::vector<Component*> component_destroy_queue_;
    std::unordered_map<std::string, std::unique_ptr<SceneObject>> prefabs_;
    std::vector<std::string> prefab_loading_;  // prefabs being loaded (cycle check)
    double fixed_accumulator_ = 0.0;
    bool in_frame_ = false;  // step() is running
};

}  // namespace ish
