#pragma once
// Delayed calls by name and routine resumptions, in game (scaled) or real time.
//
// A call due at time t runs in the first frame whose clock has reached t
// (within 1 µs, so accumulated frame durations never push a call due "now"
// into the next frame). Due calls run earliest first to the millisecond, and
// in the order they were made within a millisecond; a call made while the due
// calls run waits at least until the next frame. Calls are neither merged nor
// cancelled; one whose component has gone is dropped.
#include "engine/core/Arg.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

namespace ish {

class Engine;
class Component;
class SceneObject;

class Scheduler {
public:
    explicit Scheduler(Engine& engine) : engine_(engine) {}

    // Runs operation number `op` of `target`'s type after `seconds` of game time.
    void invoke(Component& target, int op, double seconds, Arg arg);
    // Destroys `object` after `seconds` of game time.
    void destroy_later(SceneObject& object, double seconds);
    // Resumes routine `id` of `owner` when the wait set in its promise is over.
    void schedule_resume(Component& owner, uint32_t id, WaitKind kind, double seconds);

    // Runs everything due this frame: delayed calls and destroys first, then routines.
    void run_due();
    // Drops everything (scene teardown keeps nothing of the old scene).
    void clear();

    [[nodiscard]] std::size_t pending_calls() const { return pending_calls_; }
    [[nodiscard]] std::size_t pending_resumes() const { return scaled_.size() + real_.size() + next_frame_.size(); }

private:
    struct Call {
        double due;
        uint64_t seq;
        Ref<Component> target;   // empty for destroys
        Ref<SceneObject> victim; // destroy_later
        int op;
        Arg arg;
    };
    struct Resume {
        double due;
        uint64_t seq;
        Ref<Component> owner;
        uint32_t id;
    };
    struct Later {
        template <typename T>
        bool operator()(const T& a, const T& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };

    void push_call(Call call);
    [[nodiscard]] static int64_t bucket_of(double due);

    using Buckets = std::unordered_map<int64_t, std::vector<Call>>;

    Engine& engine_;
    uint64_t seq_ = 0;
    // Delayed calls in one bucket per millisecond of due time, each bucket in
    // the order the calls were made; the heap holds the buckets' numbers.
    Buckets buckets_;
    std::priority_queue<int64_t, std::vector<int64_t>, std::greater<>> bucket_ids_;
    // The bucket the last call went to: calls made in one frame mostly share
    // one (nullptr when none is known).
    int64_t last_bucket_id_ = 0;
    std::vector<Call>* last_bucket_ = nullptr;
    // Buckets that ran, kept with their storage for the buckets to come, so
    // that a steady stream of calls allocates nothing.
    std::vector<Buckets::node_type> spare_buckets_;
    std::size_t pending_calls_ = 0;
    std::priority_queue<Resume, std::vector<Resume>, Later> scaled_;
    std::priority_queue<Resume, std::vector<Resume>, Later> real_;
    std::vector<Resume> next_frame_;
    uint64_t next_frame_stamp_ = 0;  // frame in which next_frame_ entries were made
    // Working lists of run_due, kept for their storage.
    std::vector<Call> held_;
    std::vector<Resume> resuming_;
    std::vector<Resume> later_;
};

}  // namespace ish
