#pragma once
// The thread that drains the analytics queue into its sinks, so the game's
// frame never waits on a file or the network.
//
// Each sink is served on its own: the worker offers it the batch after its
// cursor (up to `batch_size` events), moves the cursor when the sink takes
// it, and goes straight on while more wait. A sink that refuses a batch is
// left alone for a pause that doubles with each refusal in a row (from
// `first_retry` up to `max_retry`, each pause shortened or lengthened by up
// to a fifth at random so that many games do not retry in step), then offered
// the same batch again. A refusal is reported once, when a streak of them
// begins, and again when the sink takes events again.
//
// Events that every sink has taken leave the queue. Stopping (the game
// shutting down) drains the local sinks (the event file) of everything still
// waiting, gives the remote ones that are answering a short grace to take
// the last events, then cancels what is under way; the rest stays queued
// for the next run.
//
// Log lines are the main thread's: the worker hands its lines to `post_line`
// (a thread-safe inbox the owner empties on the main thread).
//
// Where the platform has no threads (the browser build), there is no worker
// thread: the owner calls pump() from every frame, which does on the main
// thread what the thread would have done since the last frame. Sinks there
// must not block: a remote one answers "in flight" and is asked again at the
// next pump (EventSink.h).
#include "engine/analytics/EventQueue.h"
#include "engine/analytics/EventSink.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ish {

struct RetryTiming {
    std::chrono::milliseconds first_retry{1000};
    std::chrono::milliseconds max_retry{60000};
    std::size_t batch_size = 100;
};

class DeliveryWorker {
public:
    using PostLine = std::function<void(std::string)>;

    // `sinks` are the ones it starts with: its first pass serves them all,
    // so none of them drops rows from the queue that another one still
    // needs (a row goes once every sink in use has passed it).
    DeliveryWorker(EventQueue& queue, PostLine post_line, RetryTiming timing = {},
                   std::vector<std::shared_ptr<EventSink>> sinks = {});
    // Stops the thread (see stop()).
    ~DeliveryWorker();
    DeliveryWorker(const DeliveryWorker&) = delete;
    DeliveryWorker& operator=(const DeliveryWorker&) = delete;

    // Adds a sink, or replaces the one with the same cursor name.
    void set_sink(std::shared_ptr<EventSink> sink);
    void remove_sink(const std::string& cursor_name);
    [[nodiscard]] std::vector<std::string> sink_names() const;
    void set_timing(RetryTiming timing);

    // New events are in the queue: deliver them now (sinks in a pause wait it out).
    void wake();
    // Without a thread (threaded() false): delivers what is due, on the
    // caller's thread. Does nothing where the thread does the work.
    void pump();
    [[nodiscard]] bool threaded() const { return threaded_; }
    // Waits until no sink has events waiting, or `timeout` passed; true when
    // everything was delivered. For tests and tools; the game never waits.
    bool wait_until_drained(std::chrono::milliseconds timeout);
    // Ends the thread as described above, waiting at most `remote_grace` for
    // the remote sinks. Safe to call twice.
    void stop(std::chrono::milliseconds remote_grace = std::chrono::milliseconds(0));

private:
    struct Slot {
        std::shared_ptr<EventSink> sink;
        std::chrono::steady_clock::time_point retry_at{};
        std::chrono::milliseconds pause{0};
        bool failing = false;
    };

    void run();
    // The work of one wake-up: serves every sink that is due until none
    // takes more, then prunes the queue.
    void serve_all(const std::vector<std::shared_ptr<Slot>>& slots);
    // The shutdown drain (see the top of this file), on whichever thread does the work.
    void drain_for_shutdown(const std::vector<std::shared_ptr<Slot>>& slots,
                            std::chrono::steady_clock::time_point grace_end);
    // Offers one batch to `slot`; true when it took one (more may wait).
    bool serve(Slot& slot);
    std::chrono::milliseconds next_pause(std::chrono::milliseconds previous);
    [[nodiscard]] bool drained_locked();

    EventQueue& queue_;
    PostLine post_line_;
    mutable std::mutex mutex_;
    std::condition_variable wake_cv_;
    std::condition_variable idle_cv_;
    std::vector<std::shared_ptr<Slot>> slots_;
    RetryTiming timing_;
    std::mt19937 jitter_{std::random_device{}()};
    bool woken_ = true;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> cancelled_{false};  // remote deliveries are over
    std::chrono::steady_clock::time_point grace_end_{};
    bool finished_ = false;  // the thread has done its last work
    bool busy_ = false;
    bool threaded_ = true;
    std::thread thread_;
};

}  // namespace ish
