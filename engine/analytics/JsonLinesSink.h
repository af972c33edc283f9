#pragma once
// The default analytics sink: one JSON line per event appended to a file in
// the user's data folder ("events.jsonl"):
//   {"name":"Level_Started_0","time":"2026-12-22T20:35:04.125Z","session":"9f0c...e1","id":"9f0c...e1-7"}
// A name that is not valid UTF-8 is written with replacement characters
// rather than refused. Each batch is flushed before it counts as delivered,
// so a killed process loses nothing (the queue offers the batch again) and
// at worst writes a line twice, with the same id; a line it left half
// written is cut off when the file is next opened.
#include "engine/analytics/EventSink.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace ish {

class JsonLinesSink final : public EventSink {
public:
    explicit JsonLinesSink(std::filesystem::path file);

    [[nodiscard]] std::string cursor_name() const override { return "file"; }
    [[nodiscard]] std::string describe() const override { return file_.string(); }
    [[nodiscard]] bool local() const override { return true; }
    DeliveryResult deliver(std::span<const AnalyticsEvent> events) override;

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }
    // The line written for `event` (without the line break).
    [[nodiscard]] static std::string line_for(const AnalyticsEvent& event);

    static constexpr std::string_view kFileName = "events.jsonl";

private:
    std::filesystem::path file_;
    std::ofstream out_;
};

}  // namespace ish
