#pragma once
// The base of every behaviour attached to a scene object.
//
// Lifecycle, in the order the engine calls it (see Engine.h for the frame):
//   awake()        once, when the object is first active in the scene (load or spawn).
//                  Every object of the same load already exists.
//   on_enable()    after awake, and each time the component becomes enabled while its
//                  object is active, or its object becomes active while it is enabled.
//   start()        once, before the first update(); components of one scene start in
//                  scene-file order (depth first).
//   fixed_update() each physics step (0.02 s of game time).
//   update()       each frame, then late_update(), while enabled and active.
//   on_disable()   when the component or its object stops being active.
//   on_destroy()   at the end of the frame in which it was destroyed, or at scene unload.
// An override that only some types need costs nothing for the others: the
// engine calls frame hooks only on types that override them. A type's public
// overrides of the frame hooks are called directly, not through the virtual
// table (one loop per type, see run_frame_hooks).
#include "engine/core/Arg.h"
#include "engine/core/Contact.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SlotPool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ish {

class Engine;
class Transform;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    // Components come from pools, one per type (make_component): those of
    // one type made one after another lie one after another, as a frame hook
    // pass reads them. A plain new takes a pool of the component's size.
    static void* operator new(std::size_t size) { return component_storage::allocate(size, nullptr); }
    static void* operator new(std::size_t size, SlotPool& pool) { return component_storage::allocate(size, &pool); }
    static void operator delete(void* block, std::size_t size) noexcept { component_storage::release(block, size); }
    static void operator delete(void* block, SlotPool& pool) noexcept { pool.release(block); }

    [[nodiscard]] SceneObject& object() const { return *object_; }
    [[nodiscard]] Transform& transform() const { return object_->transform(); }
    [[nodiscard]] const TypeInfo& type() const { return *type_; }
    [[nodiscard]] const std::string& type_name() const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled, and its object is active in the scene.
    [[nodiscard]] bool is_active_and_enabled() const;

    // Lifecycle hooks (see above).
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void fixed_update() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    // Physics notifications, after the physics steps and before the frame hooks.
    virtual void on_collision_enter(const Collision&) {}
    virtual void on_trigger_enter(Component& /*other_collider*/) {}

    // Runs the registered operation `op` once, after `seconds` of game time.
    // Calls are neither merged nor cancelled; they survive disabling and die with
    // the component. An unknown name logs one line and does nothing.
    void invoke(std::string_view op, double seconds, Arg arg = {});
    // Starts a routine: at once up to its first wait.
    void start_routine(Routine routine);
    // Starts the registered routine operation `name`.
    void start_routine(std::string_view name, Arg arg = {});
    void stop_all_routines();
    [[nodiscard]] std::size_t routine_count() const;

    // Shorthands through the object.
    template <typename T>
    [[nodiscard]] T* get_component() const {
        return object_->template get_component<T>();
    }
    template <typename T>
    T& require_component(std::string_view field = {}) const {
        return object_->template require_component<T>(field);
    }

private:
    friend class Engine;
    friend class SceneObject;
    friend class Scheduler;
    friend class SceneBuilder;
    template <typename T, int Kind>
    friend void run_frame_hooks(std::vector<Component*>& items, std::size_t count);

    // Started, enabled, not being destroyed, and its object active: its frame
    // hooks run.
    [[nodiscard]] bool runs_frame_hooks() const {
        // One branch for the four flags: every pass tests them for every component.
        return static_cast<bool>(static_cast<int>(started_) & static_cast<int>(enabled_) & static_cast<int>(!destroying_) &
                                 static_cast<int>(object_->active_in_hierarchy()));
    }

    struct RoutineSlot {
        uint32_t id;
        Routine::Handle handle;
    };
    // The routines of a component that started any (most never do), kept
    // outside the component, by its slot in the object table.
    struct Routines {
        std::vector<RoutineSlot> slots;
        uint32_t next_id = 1;
        uint32_t running = 0;  // the one being resumed, 0 when none
    };
    // This component's routines; made on first use.
    Routines& routines();
    struct RoutineTable;
    // Resumes routine `id`; false when it has ended or was stopped.
    void resume_routine(uint32_t id);
    void destroy_routine_frames();

    // Laid out for the frame hook passes: the flags and the object first,
    // and little else in the base (32 bytes), so that the first fields of
    // the type share its first cache line: a type's short target list fits
    // there. The three flags every pass tests are whole bytes (testing them
    // costs no masking); the rest, which only the lifecycle reads, are bits.
    bool enabled_ = true;
    bool started_ = false;
    bool destroying_ = false;
    bool live_ : 1 = false;           // attached to a running scene (not a template)
    bool awoken_ : 1 = false;
    bool start_queued_ : 1 = false;
    bool enable_called_ : 1 = false;  // on_enable ran and on_disable has not yet
    bool stop_requested_ : 1 = false;
    bool has_routines_ : 1 = false;   // routines() was made
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
};

template <typename T>
std::unique_ptr<T> make_component() {
    return std::unique_ptr<T>(new (component_storage::pool_of<T>()) T());
}

// Writes the one log line for the exception that ended frame hook `kind` of
// `who` (the exception being handled).
void report_frame_hook_error(const Component& who, int kind);

// T = Component: the hooks are called through the virtual table (for a list
// whose components are not all of one dynamic type).
template <typename T, int Kind>
void run_frame_hooks(std::vector<Component*>& items, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // A hook may add components of this type: the list is read again
        // each time (the newcomers, past `count`, wait for the next frame).
        // The components of a type lie in a row (SlotPool): the memory
        // ahead is read in order, with no asking for it.
        Component* const c = items.data()[i];
        if (c == nullptr || !c->runs_frame_hooks()) continue;  // nullptr: removed this frame
        try {
            T& t = static_cast<T&>(*c);
            if constexpr (Kind == kFixedHook) {
                if constexpr (!std::is_same_v<T, Component> && requires(T& x) { x.T::fixed_update(); }) t.T::fixed_update();
                else t.fixed_update();
            } else if constexpr (Kind == kUpdateHook) {
                if constexpr (!std::is_same_v<T, Component> && requires(T& x) { x.T::update(); }) t.T::update();
                else t.update();
            } else {
                if constexpr (!std::is_same_v<T, Component> && requires(T& x) { x.T::late_update(); }) t.T::late_update();
                else t.late_update();
            }
        } catch (...) {
            report_frame_hook_error(*c, Kind);
        }
    }
}

}  // namespace ish

