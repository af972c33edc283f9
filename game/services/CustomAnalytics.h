#pragma once
// The game's one way to the analytics service. Every operation builds an
// event name from its arguments by plain concatenation, sends it, and writes
// a line to the engine log. The service receives the name alone, so whatever
// tells two occurrences apart (the level index, a button) is folded into it.
//
// Cleaning: where an operation cleans an argument, every blank (U+0020) in it
// becomes "_"; nothing else changes (no case change, no length limit).
//
// No operation ever lets a failure reach its caller: a failure inside (no
// analytics service in the program, no running engine, a store that cannot
// be read) is logged as "Analytics: Error in Analytics: " + its message and
// the call returns. Main thread only.
//
// The game's screens and dialogs use the first form of logLevelStarted with a
// fixed label and the level index (or an empty detail); the other forms are
// the naming scheme offered to callers for level start, failure and
// completion.
#include <string>
#include <string_view>

class CustomAnalytics {
public:
    CustomAnalytics() = delete;

    // Cached analytics consent: -1 until first read.
    static int ConsentValue;

    // Sends `level` + "_" + `levelNo`, neither cleaned ("Play " + "" sends
    // "Play _"). Logs "level  " + level before and
    // "Analytics: level_started" + level + "_" + levelNo after.
    static void logLevelStarted(std::string_view level, std::string_view levelNo);
    // Sends "level_started_" + cleaned level + "_" + levelNo; `world` is not used.
    static void logLevelStarted(std::string_view world, std::string_view level, std::string_view levelNo);
    // Sends "level_failed_" + cleaned level + "_" + levelNo.
    static void logLevelFailed(std::string_view level, std::string_view levelNo);
    // As the two-argument form, then logs
    // "Analytics: logLevelFailed:" + world + ":" + cleaned level + ":" + levelNo.
    static void logLevelFailed(std::string_view world, std::string_view level, std::string_view levelNo);
    // Sends "level_completed_" + cleaned level + "_" + levelNo.
    static void logLevelCompleted(std::string_view level, std::string_view levelNo);
    // As the two-argument form; `world` is not used.
    static void logLevelCompleted(std::string_view world, std::string_view level, std::string_view levelNo);
    // Sends the cleaned event name.
    static void logDesignEvent(std::string_view eventName);
    // The analytics consent: 0 and 1 (and the initial -1) are read afresh from
    // the saved key "ConsentValue" on every call; a value of 2 or more, once
    // read, is kept without reading again.
    static int getConsentValue();

    // Every blank replaced by "_".
    [[nodiscard]] static std::string clean(std::string_view text);
};
