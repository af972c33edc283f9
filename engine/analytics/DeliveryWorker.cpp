/*
 * Moves events from the queue to a set of sinks, each reading at its own cursor, so a failing sink
 * does not hold back the others. Where threads exist run() sleeps until woken or until a pause
 * ends; otherwise pump() does the same work on the caller's thread. Both go through serve_all(),
 * which calls serve() for one batch at a time and then prunes the queue. The mutex guards the
 * slots, timing and flags and is released while sinks deliver. Stopping ends in
 * drain_for_shutdown(), which favours the local sinks.
 */
#include "engine/analytics/DeliveryWorker.h"

#include "engine/platform/Threads.h"

#include <fmt/format.h>

#include <algorithm>

namespace ish {

using Clock = std::chrono::steady_clock;

DeliveryWorker::DeliveryWorker(EventQueue& queue, PostLine post_line, RetryTiming timing,
                               std::vector<std::shared_ptr<EventSink>> sinks)
    : queue_(queue), post_line_(std::move(post_line)), timing_(timing), threaded_(can_start_threads()) {
    for (auto& sink : sinks) {
        if (sink) slots_.push_back(std::make_shared<Slot>(Slot{std::move(sink)}));
    }
    // Started last, once the slots are filled, because run() reads them at once.
    if (threaded_) thread_ = std::thread([this] { run(); });
}

DeliveryWorker::~DeliveryWorker() { stop(); }

// A sink with the same cursor name takes the old one's place and goes on from the same queue
// position. It gets a new slot, so the old sink's failure and pause are not carried over.
void DeliveryWorker::set_sink(std::shared_ptr<EventSink> sink) {
    if (!sink) return;
    auto slot = std::make_shared<Slot>(Slot{std::move(sink)});
    std::lock_guard lock(mutex_);
    const std::string name = slot->sink->cursor_name();
    auto it = std::find_if(slots_.begin(), slots_.end(), [&](const auto& s) { return s->sink->cursor_name() == name; });
    if (it != slots_.end()) {
        (*it)->sink->cancel();
        *it = std::move(slot);
    } else {
        slots_.push_back(std::move(slot));
    }
    woken_ = true;
    wake_cv_.notify_all();
}

void DeliveryWorker::remove_sink(const std::string& cursor_name) {
    std::lock_guard lock(mutex_);
    std::erase_if(slots_, [&](const auto& s) {
        if (s->sink->cursor_name() != cursor_name) return false;
        s->sink->cancel();
        return true;
    });
    // The wake causes another pass, whose prune no longer names the removed sink.
    woken_ = true;
    wake_cv_.notify_all();
}

std::vector<std::string> DeliveryWorker::sink_names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& s : slots_) names.push_back(s->sink->cursor_name());
    return names;
}

void DeliveryWorker::set_timing(RetryTiming timing) {
    std::lock_guard lock(mutex_);
    timing_ = timing;
}

void DeliveryWorker::wake() {
    std::lock_guard lock(mutex_);
    woken_ = true;
    wake_cv_.notify_all();
}

// In threaded use the caller holds mutex_. A sink that is paused with events waiting keeps this
// false, so a wait during an outage runs into its timeout.
bool DeliveryWorker::drained_locked() {
    if (busy_ || woken_) return false;
    for (const auto& s : slots_) {
        if (queue_.pending(s->sink->cursor_name()) > 0) return false;
    }
    return true;
}

void DeliveryWorker::pump() {
    if (threaded_ || finished_) return;
    const auto now = Clock::now();
    bool due = woken_;
    for (const auto& s : slots_) {
        if (queue_.pending(s->sink->cursor_name()) == 0) continue;
        // A sink with a batch in flight is asked every pump; a paused one once its pause is over.
        if (!s->failing || now >= s->retry_at) due = true;
    }
    if (!due) return;
    woken_ = false;
    const std::vector<std::shared_ptr<Slot>> slots = slots_;
    serve_all(slots);
}

bool DeliveryWorker::wait_until_drained(std::chrono::milliseconds timeout) {
    if (!threaded_) {
        const auto end = Clock::now() + timeout;
        // Pumps at least once, even with a timeout of zero.
        do {
            pump();
            if (drained_locked()) return true;
        } while (Clock::now() < end);
        return false;
    }
    std::unique_lock lock(mutex_);
    return idle_cv_.wait_for(lock, timeout, [&] { return drained_locked(); });
}

void DeliveryWorker::stop(std::chrono::milliseconds remote_grace) {
    if (!threaded_) {
        // Nothing may wait here (the browser's frame): the event file takes
        // everything, and what a remote sink has not taken stays queued.
        if (finished_) return;
        // cancelled_ is set before the drain so that its loop over the remote sinks does nothing;
        // the drain then sets finished_, which turns later calls to pump() and stop() into no-ops.
        stopping_ = true;
        cancelled_ = true;
        drain_for_shutdown(slots_, Clock::now());
        for (const auto& s : slots_) {
            if (!s->sink->local()) s->sink->cancel();
        }
        return;
    }
    std::unique_lock lock(mutex_);
    // A second stop(), such as the destructor's after an explicit one, finds the thread already
    // joined and returns.
    if (!thread_.joinable()) return;
    stopping_ = true;
    // Written under the same lock as stopping_. The worker may notice stopping_ without the lock,
    // but it must take the lock before it reads the grace end.
    grace_end_ = Clock::now() + remote_grace;
    wake_cv_.notify_all();
    // The worker finishes the local sinks, then the remote ones while the
    // grace lasts; a remote delivery still under way then is cancelled.
    if (!idle_cv_.wait_until(lock, grace_end_, [&] { return finished_; })) {
        // Set before the sinks are cancelled, so that serve() sees the resulting failure as part
        // of the shutdown and neither logs it nor starts a pause.
        cancelled_ = true;
        for (const auto& s : slots_) {
            if (!s->sink->local()) s->sink->cancel();
        }
    }
    // run() needs the mutex to finish, so joining with it held would deadlock.
    lock.unlock();
    thread_.join();
}

// Doubles the previous pause up to max_retry, then varies it by up to 20% either way. With 1 s and
// 10 s, a first pause of 1.1 s leads to a base of 2.2 s; at the cap the result lies between 8 and
// 12 s. It is never below 1 ms, because a previous pause of zero means the first failure.
std::chrono::milliseconds DeliveryWorker::next_pause(std::chrono::milliseconds previous) {
    std::chrono::milliseconds first, most;
    {
        std::lock_guard lock(mutex_);
        first = timing_.first_retry;
        most = timing_.max_retry;
    }
    const auto base = previous.count() == 0 ? first : std::min(most, previous * 2);
    std::uniform_real_distribution<double> spread(0.8, 1.2);
    const auto jittered = std::chrono::milliseconds(static_cast<long long>(static_cast<double>(base.count()) * spread(jitter_)));
    return std::max(std::chrono::milliseconds(1), jittered);
}

// Offers the sink its next batch and returns true only when it was taken, so callers can loop on
// it. An empty queue, a pending answer and a failure all return false, which ends such loops.
bool DeliveryWorker::serve(Slot& slot) {
    std::size_t batch_size;
    {
        std::lock_guard lock(mutex_);
        batch_size = std::max<std::size_t>(1, timing_.batch_size);
    }
    EventSink& sink = *slot.sink;
    const std::string name = sink.cursor_name();
    const std::vector<AnalyticsEvent> batch = queue_.after_cursor(name, batch_size);
    if (batch.empty()) return false;
    const DeliveryResult result = sink.deliver(batch);
    if (result.pending) return false;  // asked again at the next pump
    if (result.delivered) {
        // Moved only after the sink has taken the batch, so a failed batch is offered again in
        // full.
        queue_.move_cursor(name, batch.back().seq);
        if (slot.failing) {
            post_line_(sink.local() ? fmt::format("Analytics: writing {} again", sink.describe())
                                    : fmt::format("Analytics: delivering to {} again", sink.describe()));
        }
        slot.failing = false;
        slot.pause = std::chrono::milliseconds(0);
        return true;
    }
    if (cancelled_ && !sink.local()) return false;
    slot.pause = next_pause(slot.pause);
    slot.retry_at = Clock::now() + slot.pause;
    // Only the first failure in a row is logged; the flag also makes the next success announce the
    // recovery.
    if (!slot.failing) {
        post_line_(sink.local()
                       ? fmt::format("Analytics: cannot write {}: {}; the events wait in the queue", sink.describe(),
                                     result.problem)
                       : fmt::format("Analytics: cannot deliver to {}: {}; the events wait in the queue and go "
                                     "when it answers",
                                     sink.describe(), result.problem));
    }
    slot.failing = true;
    return false;
}

void DeliveryWorker::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!woken_) {
            // Only a paused sink with events waiting sets a deadline; without one the thread
            // sleeps until it is woken or stopped.
            auto earliest = Clock::time_point::max();
            for (const auto& s : slots_) {
                if (s->failing && queue_.pending(s->sink->cursor_name()) > 0) earliest = std::min(earliest, s->retry_at);
            }
            const auto ready = [&] { return woken_ || stopping_.load(); };
            if (earliest == Clock::time_point::max()) wake_cv_.wait(lock, ready);
            else wake_cv_.wait_until(lock, earliest, ready);
        }
        if (stopping_) break;
        // Cleared before serving, so a wake that arrives during the pass leads to another one.
        // busy_ is set under the same lock, which leaves no gap in which drained_locked() could
        // report true too early.
        woken_ = false;
        busy_ = true;
        // A copy, because set_sink() and remove_sink() may change slots_ while the lock is
        // released; the shared pointers keep a replaced slot alive until the pass ends.
        const std::vector<std::shared_ptr<Slot>> slots = slots_;
        lock.unlock();

        serve_all(slots);

        lock.lock();
        busy_ = false;
        idle_cv_.notify_all();
    }
    // Shutting down: the local sinks take everything still waiting; the
    // remote ones that were answering get until the grace ends.
    busy_ = true;
    const std::vector<std::shared_ptr<Slot>> slots = slots_;
    const auto grace_end = grace_end_;
    lock.unlock();
    drain_for_shutdown(slots, grace_end);
    lock.lock();
    busy_ = false;
    finished_ = true;
    idle_cv_.notify_all();
}

// Gives each sink one batch per round, so a long backlog in one does not starve the rest, and
// repeats until a round delivers nothing. A sink that fails is skipped until its retry time.
void DeliveryWorker::serve_all(const std::vector<std::shared_ptr<Slot>>& slots) {
    bool more = true;
    while (more && !stopping_) {
        more = false;
        for (const auto& slot : slots) {
            if (stopping_) break;
            if (slot->failing && Clock::now() < slot->retry_at) continue;
            if (serve(*slot)) more = true;
        }
    }
    // Paused sinks are named too, so that pruning takes account of what they still have to
    // receive.
    std::vector<std::string> names;
    for (const auto& slot : slots) names.push_back(slot->sink->cursor_name());
    queue_.prune(names);
}

void DeliveryWorker::drain_for_shutdown(const std::vector<std::shared_ptr<Slot>>& slots, Clock::time_point grace_end) {
    std::vector<std::string> names;
    for (const auto& slot : slots) {
        names.push_back(slot->sink->cursor_name());
        if (slot->sink->local()) {
            // Local sinks have no deadline and are tried even during a pause; the loop ends when
            // the queue is empty for them or at the first failure.
            while (serve(*slot)) {
            }
        }
    }
    for (const auto& slot : slots) {
        // A failing remote sink would only use up the grace time, so its events stay queued.
        if (slot->sink->local() || slot->failing) continue;
        // The deadline is checked between batches; one already under way is ended by the cancel in
        // stop().
        while (!cancelled_ && Clock::now() < grace_end && serve(*slot)) {
        }
    }
    queue_.prune(names);
    // With a thread, run() sets this itself under the mutex, where stop() is waiting for it.
    if (!threaded_) finished_ = true;
}

}  // namespace ish
