#pragma once
// Diagnostic log. Every line goes through spdlog to stderr (or the --log file)
// and into the in-process history that reports, scripts and tests read:
// the game's log texts are part of its behaviour. It sits below every other
// module (it needs nothing of the engine), so the store and the platform log
// without reaching up into the core.
#include <fmt/format.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ish {

// Writes one diagnostic line.
void log(std::string_view line);

template <typename... Args>
void logf(fmt::format_string<Args...> format, Args&&... args) {
    log(fmt::format(format, std::forward<Args>(args)...));
}

// The lines written so far in this process. `recent` keeps the last `capacity`
// lines in order; `ever_seen` answers "was this exact line ever written".
class LogHistory {
public:
    static LogHistory& instance();

    void add(std::string_view line);
    void clear();
    [[nodiscard]] const std::deque<std::string>& recent() const { return recent_; }
    [[nodiscard]] bool ever_seen(std::string_view line) const;
    [[nodiscard]] std::size_t count() const { return count_; }
    std::size_t capacity = 2000;

private:
    std::deque<std::string> recent_;
    std::unordered_set<std::string> seen_;
    std::size_t count_ = 0;
};

// Sends the log to a file instead of stderr (empty path: stderr), and quiets
// stderr when `quiet` is set (tests).
void log_to_file(const std::string& path);
void log_set_quiet(bool quiet);

// Collects the lines written while it lives; tests use it to check log texts.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    [[nodiscard]] bool contains(std::string_view line) const;
    [[nodiscard]] bool contains_substring(std::string_view part) const;
    [[nodiscard]] std::size_t count(std::string_view line) const;
    void clear() { lines_.clear(); }

private:
    friend void log(std::string_view);
    std::vector<std::string> lines_;
    LogCapture* previous_ = nullptr;
};

}  // namespace ish
