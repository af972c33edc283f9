// Opens arbitrary bytes as the analytics queue (analytics-queue.db). Whatever
// the file holds, opening must not crash, an event appended must come back
// to every sink after its cursor, and what went wrong is told in one line.
// A run of this target creates and opens a database per input, so it is
// slower than the others.
#include "FuzzSupport.h"
#include "engine/analytics/EventQueue.h"

#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ish;
    const std::filesystem::path dir = fuzz::scratch("queue");
    const std::filesystem::path file = dir / EventQueue::kFileName;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    static uint64_t run = 0;  // ids and sinks new to every input
    ++run;
    EventQueue queue(file);
    ISH_FUZZ_CHECK(fuzz::is_printable_message(queue.take_problem()));
    (void)queue.size();
    (void)queue.pending("file");
    AnalyticsEvent event;
    event.id = "fuzz-session-" + std::to_string(run);
    event.name = "GP_Fuzz";
    event.time = "2026-01-01T00:00:00.000Z";
    event.session = "fuzz-session";
    const int64_t seq = queue.append(event);
    ISH_FUZZ_CHECK(seq > 0);
    ISH_FUZZ_CHECK(fuzz::is_printable_message(queue.take_problem()));
    // The event reaches a sink unless the file already put that sink's
    // cursor past it.
    const std::string sink = "fuzz-sink-" + std::to_string(run);
    bool found = false;
    for (const AnalyticsEvent& e : queue.after_cursor(sink, 100000)) found = found || e.id == event.id;
    ISH_FUZZ_CHECK(found || queue.cursor(sink) >= seq);
    queue.move_cursor(sink, seq);
    return 0;
}
