/*
 * Switches components on and off, passes named operations to the scheduler and runs coroutine
 * routines. A routine gets a slot and an id and runs at once to its first wait; resume_routine()
 * then hands the id to the scheduler for each next step until the routine ends, fails or is
 * stopped. The slot holds a bare handle, so frames must be destroyed by hand.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Scheduler.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <unordered_map>

namespace ish {

// See the layout note in Component.h: the frame hook passes read a type's
// first fields in the same cache line as the base.
static_assert(sizeof(Component) <= 32, "the component base fits in half a cache line");

// Routine state lives beside the components, keyed by slot(), to keep the base small;
// has_routines_ says whether an entry exists and must be checked before find().
struct Component::RoutineTable {
    // Never destroyed: components may outlive other statics.
    static std::unordered_map<uint32_t, Routines>& get() {
        static auto* states = new std::unordered_map<uint32_t, Routines>();
        return *states;
    }
};

Component::~Component() {
    if (!has_routines_) return;
    destroy_routine_frames();
    RoutineTable::get().erase(slot());
}

Component::Routines& Component::routines() {
    if (!has_routines_) {
        has_routines_ = true;
        return RoutineTable::get()[slot()] = Routines{};
    }
    return RoutineTable::get().find(slot())->second;
}

std::size_t Component::routine_count() const {
    if (!has_routines_) return 0;
    return RoutineTable::get().find(slot())->second.slots.size();
}

const std::string& Component::type_name() const {
    static const std::string unknown = "Component";
    return type_ != nullptr ? type_->name : unknown;
}

// The flag is stored in any case, but the engine is told only when the component is live on an
// active object.
void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!live_ || object_ == nullptr || !object_->active_in_hierarchy()) return;
    Engine& engine = Engine::current();
    if (on) engine.activate_component(*this);
    else engine.deactivate_component(*this);
}

bool Component::is_active_and_enabled() const {
    return live_ && enabled_ && !destroying_ && object_ != nullptr && object_->active_in_hierarchy();
}

void Component::invoke(std::string_view op, double seconds, Arg arg) {
    const int index = type_ != nullptr ? type_->op_index(op) : -1;
    if (index < 0) {
        logf("{}: no operation \"{}\" to invoke", type_name(), op);
        return;
    }
    if (!live_) return;
    Engine::current().scheduler().invoke(*this, index, seconds, std::move(arg));
}

void Component::start_routine(Routine routine) {
    // release() hands over the frame, so from here each path must destroy it or store it in a
    // slot.
    Routine::Handle h = routine.release();
    if (!h) return;
    if (!live_ || destroying_ || object_ == nullptr || !object_->active_in_hierarchy()) {
        logf("{}: routine not started because '{}' is inactive", type_name(), object_ != nullptr ? object_->name : "");
        h.destroy();
        return;
    }
    Routines& r = routines();
    const uint32_t id = r.next_id++;
    // The slot must exist before the first resume, which looks the routine up by id.
    r.slots.push_back(RoutineSlot{id, h});
    resume_routine(id);
}

void Component::start_routine(std::string_view name, Arg arg) {
    const OpInfo* op = type_ != nullptr ? type_->find_op(name) : nullptr;
    if (op == nullptr || !op->routine) {
        logf("{}: no routine \"{}\" to start", type_name(), name);
        return;
    }
    Engine::current().call(*this, name, arg);
}

void Component::stop_all_routines() {
    if (!has_routines_) return;
    Routines& r = routines();
    std::vector<RoutineSlot>& slots = r.slots;
    for (auto it = slots.begin(); it != slots.end();) {
        if (it->id == r.running) {
            stop_requested_ = true;  // the running frame is destroyed when it suspends
            ++it;
        } else {
            it->handle.destroy();
            it = slots.erase(it);
        }
    }
}

void Component::resume_routine(uint32_t id) {
    if (!has_routines_) return;
    // The state stays put while routines run (it goes only with the component).
    Routines& r = routines();
    auto find = [&r, id] {
        return std::find_if(r.slots.begin(), r.slots.end(), [id](const RoutineSlot& s) { return s.id == id; });
    };
    auto it = find();
    // A resume scheduled before the routine was stopped finds no slot and does nothing.
    if (it == r.slots.end()) return;
    Routine::Handle h = it->handle;
    // A routine can start another, nesting this call: running goes 1, 2 and back to 1, and the
    // outer stop flag is put back with it.
    const uint32_t outer = r.running;
    const bool outer_stop = stop_requested_;
    r.running = id;
    stop_requested_ = false;
    // Clears the previous wait, so it cannot be scheduled a second time.
    h.promise().wait = WaitKind::None;
    h.resume();
    r.running = outer;
    const bool stopped = stop_requested_;
    stop_requested_ = outer_stop;

    it = find();  // the routine may have started others
    if (h.done() || stopped || destroying_) {
        // The promise lives in the frame, so the error is copied out before destroy().
        std::exception_ptr error = h.promise().error;
        if (it != r.slots.end()) r.slots.erase(it);
        h.destroy();
        if (error) Engine::current().report_error(this, "routine", error);
        return;
    }
    const auto& promise = h.promise();
    // A suspension that set no wait resumes next frame.
    WaitKind kind = promise.wait == WaitKind::None ? WaitKind::NextFrame : promise.wait;
    Engine::current().scheduler().schedule_resume(*this, id, kind, promise.seconds);
}

void Component::destroy_routine_frames() {
    if (!has_routines_) return;
    Routines& state = routines();
    for (auto& r : state.slots) {
        // A coroutine may be destroyed only while suspended, so the one marked running is skipped.
        if (r.id != state.running) r.handle.destroy();
    }
    state.slots.clear();
}

}  // namespace ish
