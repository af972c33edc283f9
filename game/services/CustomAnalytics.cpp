/*
 * Builds event names from level and screen details, sends them through the analytics service and
 * logs what was sent. Each operation runs its work inside guarded(), where send() finds the
 * service of the running engine and throws if there is none. The consent value is the only state
 * kept between calls.
 */
#include "game/services/CustomAnalytics.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/services/AnalyticsService.h"

#include <exception>
#include <stdexcept>
#include <string>

int CustomAnalytics::ConsentValue = -1;

namespace {

// Runs `body`; a failure inside is logged and swallowed.
template <typename F>
void guarded(F&& body) {
    // A throw skips the rest of the body, so a line logged after send() appears only when send()
    // has returned.
    try {
        body();
    } catch (const std::exception& e) {
        // The prefix is made a std::string first because what() returns a C string here, and two C
        // strings cannot be added.
        ish::log(std::string("Analytics: Error in Analytics: ") + e.what());
    } catch (const ish::MissingReference& e) {
        ish::log("Analytics: Error in Analytics: " + e.what());
    } catch (...) {
        ish::log("Analytics: Error in Analytics: unknown failure");
    }
}

ish::Engine& running_engine() {
    ish::Engine* engine = ish::Engine::current_or_null();
    if (engine == nullptr) throw std::runtime_error("no engine is running");
    return *engine;
}

void send(const std::string& name) { AnalyticsService::current().log_event(name); }

// Two string views cannot be joined with +, so the parts are appended to one string, reserved at
// its full length.
std::string join(std::string_view a, std::string_view b, std::string_view c) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

}  // namespace

std::string CustomAnalytics::clean(std::string_view text) {
    // Works on a copy, so the caller's text is untouched. Blanks are replaced one for one: two in
    // a row give two underscores.
    std::string out(text);
    for (char& ch : out) {
        if (ch == ' ') ch = '_';
    }
    return out;
}

void CustomAnalytics::logLevelStarted(std::string_view level, std::string_view levelNo) {
    guarded([&] {
        // Logged before the send, so this line appears even when sending fails.
        ish::log(join("level  ", level, ""));
        const std::string name = join(level, "_", levelNo);
        send(name);
        ish::log("Analytics: level_started" + name);
    });
}

void CustomAnalytics::logLevelStarted(std::string_view /*world*/, std::string_view level, std::string_view levelNo) {
    guarded([&] {
        // Only the level is cleaned: "Sky Base" and "4" give the tail "Sky_Base_4", sent as
        // "level_started_Sky_Base_4".
        const std::string tail = join(clean(level), "_", levelNo);
        send("level_started_" + tail);
        ish::log("Analytics: level_started" + tail);
    });
}

void CustomAnalytics::logLevelFailed(std::string_view level, std::string_view levelNo) {
    guarded([&] {
        const std::string name = "level_failed_" + join(clean(level), "_", levelNo);
        send(name);
        ish::log("Analytics: " + name);
    });
}

void CustomAnalytics::logLevelFailed(std::string_view world, std::string_view level, std::string_view levelNo) {
    guarded([&] {
        const std::string cleaned = clean(level);
        const std::string name = "level_failed_" + join(cleaned, "_", levelNo);
        send(name);
        ish::log("Analytics: " + name);
        // The world reaches the log only, uncleaned: "Sea One", "Level 2" and "5" end the line
        // with "Sea One:Level_2:5".
        ish::log("Analytics: logLevelFailed:" + join(world, ":", cleaned) + join(":", levelNo, ""));
    });
}

void CustomAnalytics::logLevelCompleted(std::string_view level, std::string_view levelNo) {
    guarded([&] {
        const std::string name = "level_completed_" + join(clean(level), "_", levelNo);
        send(name);
        ish::log("Analytics: " + name);
    });
}

void CustomAnalytics::logLevelCompleted(std::string_view /*world*/, std::string_view level, std::string_view levelNo) {
    // Needs no guard of its own, as the form it calls has one.
    logLevelCompleted(level, levelNo);
}

void CustomAnalytics::logDesignEvent(std::string_view eventName) {
    guarded([&] {
        const std::string name = clean(eventName);
        send(name);
        ish::log("Analytics: " + name);
    });
}

int CustomAnalytics::getConsentValue() {
    guarded([] {
        // A read that throws leaves the cached value as it was, so a failing first call returns
        // -1.
        if (ConsentValue <= 1) ConsentValue = running_engine().store().get_int("ConsentValue");
    });
    return ConsentValue;
}
