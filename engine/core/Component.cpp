#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Scheduler.h"
#include "engine/log/Log.h"

#include <algorithm>

namespace ish {

Component::~Component() { destroy_routine_frames(); }


const std::string& Component::type_name() const {
    static const std::string unknown = "Component";
    return type_ != nullptr ? type_->name : unknown;
}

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
    Routine::Handle h = routine.release();
    if (!h) return;
    if (!live_ || destroying_ || object_ == nullptr || !object_->active_in_hierarchy()) {
        logf("{}: routine not started because '{}' is inactive", type_name(), object_ != nullptr ? object_->name : "");
        h.destroy();
        return;
    }
    const uint32_t id = next_routine_id_++;
    routines_.push_back(RoutineSlot{id, h});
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
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->id == running_routine_) {
            stop_requested_ = true;  // the running frame is destroyed when it suspends
            ++it;
        } else {
            it->handle.destroy();
            it = routines_.erase(it);
        }
    }
}

void Component::resume_routine(uint32_t id) {
    auto find = [this, id] {
        return std::find_if(routines_.begin(), routines_.end(), [id](const RoutineSlot& s) { return s.id == id; });
    };
    auto it = find();
    if (it == routines_.end()) return;
    Routine::Handle h = it->handle;
    const uint32_t outer = running_routine_;
    const bool outer_stop = stop_requested_;
    running_routine_ = id;
    stop_requested_ = false;
    h.promise().wait = WaitKind::None;
    h.resume();
    running_routine_ = outer;
    const bool stopped = stop_requested_;
    stop_requested_ = outer_stop;

    it = find();  // the routine may have started others
    if (h.done() || stopped || destroying_) {
        std::exception_ptr error = h.promise().error;
        if (it != routines_.end()) routines_.erase(it);
        h.destroy();
        if (error) Engine::current().report_error(this, "routine", error);
        return;
    }
    const auto& promise = h.promise();
    WaitKind kind = promise.wait == WaitKind::None ? WaitKind::NextFrame : promise.wait;
    Engine::current().scheduler().schedule_resume(*this, id, kind, promise.seconds);
}

void Component::destroy_routine_frames() {
    for (auto& r : routines_) {
        if (r.id != running_routine_) r.handle.destroy();
    }
    routines_.clear();
}

}  // namespace ish
