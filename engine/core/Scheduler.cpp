/*
 * Queues delayed calls and waiting routines, and releases what is due in run_due. Calls go through
 * push_call into one bucket per millisecond, with a heap giving the earliest bucket; waits go by
 * kind into a game-time heap, a real-time heap or a next-frame list. Both take their numbers from
 * seq_, and run_due notes its value on entry to hold back what is queued while it works. Targets
 * are looked up through their Ref when due, so one that has gone is skipped.
 */
#include "engine/core/Scheduler.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

#include <cmath>

namespace ish {
namespace {
// A call due at this frame's time runs this frame, however the frame
// durations rounded while they were summed.
constexpr double kDueTolerance = 1e-6;
}  // namespace

// Rounds down: 1.2345 s falls in bucket 1234, so one bucket can mix due times up to a millisecond
// apart.
int64_t Scheduler::bucket_of(double due) { return static_cast<int64_t>(std::floor(due * 1000.0)); }

void Scheduler::push_call(Call call) {
    const int64_t id = bucket_of(call.due);
    if (last_bucket_ == nullptr || last_bucket_id_ != id) {
        auto it = buckets_.find(id);
        if (it == buckets_.end()) {
            if (!spare_buckets_.empty()) {
                Buckets::node_type node = std::move(spare_buckets_.back());
                spare_buckets_.pop_back();
                node.key() = id;
                it = buckets_.insert(std::move(node)).position;
            } else {
                it = buckets_.try_emplace(id).first;
            }
            bucket_ids_.push(id);
        }
        last_bucket_id_ = id;
        last_bucket_ = &it->second;
    }
    last_bucket_->push_back(std::move(call));
    ++pending_calls_;
}

void Scheduler::invoke(Component& target, int op, double seconds, Arg arg) {
    push_call(Call{engine_.clock.time + std::max(0.0, seconds), seq_++, Ref<Component>(&target), {}, op, std::move(arg)});
}

void Scheduler::destroy_later(SceneObject& object, double seconds) {
    // The op of -1 marks a destroy for run_due; real operation numbers index the type's ops.
    push_call(Call{engine_.clock.time + std::max(0.0, seconds), seq_++, {}, Ref<SceneObject>(&object), -1, {}});
}

void Scheduler::schedule_resume(Component& owner, uint32_t id, WaitKind kind, double seconds) {
    Resume r{0.0, seq_++, Ref<Component>(&owner), id};
    switch (kind) {
        case WaitKind::Seconds:
            r.due = engine_.clock.time + seconds;
            scaled_.push(std::move(r));
            break;
        case WaitKind::RealSeconds:
            r.due = engine_.clock.real_time + seconds;
            real_.push(std::move(r));
            break;
        default:
            next_frame_.push_back(std::move(r));
            break;
    }
}

void Scheduler::run_due() {
    // Everything made from here on waits for a later frame.
    const uint64_t barrier = seq_;
    const double now = engine_.clock.time + kDueTolerance;
    const double real_now = engine_.clock.real_time + kDueTolerance;

    // Delayed calls and destroys, earliest first. Calls made while these run
    // have a later sequence number and are held back.
    held_.clear();
    const int64_t last_bucket = bucket_of(now);
    while (!bucket_ids_.empty() && bucket_ids_.top() <= last_bucket) {
        const int64_t id = bucket_ids_.top();
        bucket_ids_.pop();
        Buckets::node_type node = buckets_.extract(id);
        if (node.empty()) continue;
        // The bucket has left the map. A call made while it runs must open a new bucket instead of
        // growing the vector being looped over.
        if (last_bucket_ == &node.mapped()) last_bucket_ = nullptr;
        std::vector<Call>& calls = node.mapped();
        pending_calls_ -= calls.size();
        for (Call& c : calls) {
            // The last bucket may reach past now: with now at 2.0004 and a call due at 2.0007,
            // both fall in bucket 2000 and the call has to wait.
            if (c.seq >= barrier || c.due > now) {
                held_.push_back(std::move(c));
                continue;
            }
            if (c.op < 0) {
                if (SceneObject* victim = c.victim.get()) engine_.destroy(*victim);
                continue;
            }
            Component* target = c.target.get();
            if (target == nullptr || target->destroying_) continue;
            const OpInfo& op = target->type().ops[static_cast<std::size_t>(c.op)];
            try {
                if (op.routine) target->start_routine(op.make(*target, c.arg));
                else op.call(*target, c.arg);
            } catch (...) {
                engine_.report_error(target, op.name, std::current_exception());
            }
        }
        calls.clear();
        spare_buckets_.push_back(std::move(node));
    }
    // Put back only after the loop, which would otherwise keep finding their buckets due and never
    // end. They keep their old sequence numbers.
    for (Call& c : held_) push_call(std::move(c));
    held_.clear();

    // Routine resumptions: next-frame waits, then scaled, then real ones.
    resuming_.clear();
    resuming_.swap(next_frame_);
    for (auto& r : resuming_) {
        // A delayed call that ran above may have started a routine that already waits for the next
        // frame.
        if (r.seq >= barrier) {
            next_frame_.push_back(std::move(r));
            continue;
        }
        if (Component* owner = r.owner.get()) owner->resume_routine(r.id);
    }
    resuming_.clear();
    auto drain = [&](auto& heap, double limit) {
        later_.clear();
        while (!heap.empty() && heap.top().due <= limit) {
            // top() is const, so the cast is needed to move the entry out; due and seq, which
            // order the heap, survive the move unchanged.
            Resume r = std::move(const_cast<Resume&>(heap.top()));
            heap.pop();
            if (r.seq >= barrier) {
                // A routine that waits 0 seconds again is due at once; parked here, it cannot be
                // resumed over and over within one frame.
                later_.push_back(std::move(r));
                continue;
            }
            if (Component* owner = r.owner.get()) owner->resume_routine(r.id);
        }
        for (auto& r : later_) heap.push(std::move(r));
        later_.clear();
    };
    drain(scaled_, now);
    drain(real_, real_now);
}

void Scheduler::clear() {
    buckets_.clear();
    // Would otherwise point into a bucket that was just freed.
    last_bucket_ = nullptr;
    spare_buckets_.clear();
    bucket_ids_ = {};
    pending_calls_ = 0;
    scaled_ = {};
    real_ = {};
    next_frame_.clear();
}

}  // namespace ish
