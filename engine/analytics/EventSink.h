#pragma once
// Where queued analytics events go. The delivery worker hands each sink its
// events in batches, oldest first, from the sink's own cursor in the queue;
// a batch the sink takes is never offered to it again, a batch it refuses is
// offered again after a pause (DeliveryWorker.h). Delivery is at least once:
// a sink that took a batch but was stopped before saying so (a killed
// process, a collector whose answer was lost) sees it again, so every event
// carries its unique id for whoever reads them to drop repeats.
//
// Sinks run on the delivery worker's thread only; they touch no game state.
#include "engine/analytics/EventQueue.h"

#include <span>
#include <string>

namespace ish {

struct DeliveryResult {
    bool delivered = false;
    std::string problem;  // why not (for one log line), when not delivered
    // Neither yet: the batch is on its way and the sink answers for it when
    // offered it again (a transport that cannot block, the browser's fetch).
    // Not a refusal: no pause, no log line.
    bool pending = false;

    static DeliveryResult ok() { return {true, {}, false}; }
    static DeliveryResult failed(std::string why) { return {false, std::move(why), false}; }
    static DeliveryResult in_flight() { return {false, {}, true}; }
};

class EventSink {
public:
    virtual ~EventSink() = default;
    // The name of the sink's cursor in the queue: stable from run to run, so
    // events a killed run left behind go on to the same sink.
    [[nodiscard]] virtual std::string cursor_name() const = 0;
    // What the sink delivers to, for log lines ("the event file ...", "the
    // collector at ..."); never holds a secret.
    [[nodiscard]] virtual std::string describe() const = 0;
    // Local sinks (a file) are drained completely when the game shuts down;
    // remote ones are not waited for.
    [[nodiscard]] virtual bool local() const = 0;
    // Takes `events` (one or more, oldest first). Must not throw.
    virtual DeliveryResult deliver(std::span<const AnalyticsEvent> events) = 0;
    // Asks a delivery in progress on the worker to give up soon (called from
    // another thread at shutdown).
    virtual void cancel() {}
};

}  // namespace ish
