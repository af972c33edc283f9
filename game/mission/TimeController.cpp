#include "game/mission/TimeController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/mission/GameDialogs.h"
#include "game/mission/GlobalScripts.h"
#include "game/mission/SceneAccess.h"

#include <cmath>

bool TimeController::isTimeOver = false;
bool TimeController::isGamePaused = false;

ISH_REGISTER_TYPE(TimeController) {
    t.field("timeTM", &TimeController::timeTM);
    t.field("timeToCompleteLevel", &TimeController::timeToCompleteLevel);
    t.field("buttonPaused", &TimeController::buttonPaused);
    t.field("zoomSprite", &TimeController::zoomSprite);
    t.field("GameControls", &TimeController::GameControls);
    t.op("Pasue", &TimeController::Pasue);
}

namespace {
// The limit for level indices without a table entry: mission group 3 plays
// 10..15 and the table stops at 12, and the selection screens' general level
// operation can store any index. Four minutes, as for every level after the
// fifth.
constexpr int kLimitWithoutEntry = 240;
}  // namespace

int TimeController::time_limit(int level) {
    if (level < 0 || level >= static_cast<int>(kTimeLimits.size())) return kLimitWithoutEntry;
    return kTimeLimits[static_cast<std::size_t>(level)];
}

TimeController::Shown TimeController::shown_of(float t) {
    return Shown{static_cast<int>(std::abs(t / 60.0f)), static_cast<int>(t) % 60};
}

std::string TimeController::format(Shown shown) {
    std::string text = "0" + std::to_string(shown.minutes) + ":";
    text += shown.seconds <= 9 ? "0" + std::to_string(shown.seconds) : std::to_string(shown.seconds);
    return text;
}

std::string TimeController::format_time(float t) { return format(shown_of(t)); }

void TimeController::start() {
    require_component<ish::AudioSource>().loop = true;
    const int level = GlobalScripts::CurrLevelIndex;
    const bool in_table = level >= 0 && level < static_cast<int>(timeToCompleteLevels.size());
    timeToCompleteLevel =
        static_cast<float>(in_table ? timeToCompleteLevels[static_cast<std::size_t>(level)] : kLimitWithoutEntry);
    isTimeOver = false;
    isGamePaused = false;
}

void TimeController::update() {
    // Minutes and seconds are those at the start of the frame.
    const float t = timeToCompleteLevel;
    if (t >= 0.0f && !isGamePaused) {
        timeToCompleteLevel -= static_cast<float>(ish::Engine::current().clock.delta);
    }
    if (timeToCompleteLevel < 0.0f && !isTimeOver) {
        mission::on_tagged<GameDialogs>("MainCamera").Dia_TimesUp();
        isTimeOver = true;
    }
    // The text changes once a second: made again only then, or when
    // something else wrote over it.
    ish::Text& text = timeTM.require("timeTM");
    const Shown shown = shown_of(t);
    if (shown_ != shown || text.text != shown_text_) {
        shown_ = shown;
        shown_text_ = format(shown);
        text.text = shown_text_;
    }
}

void TimeController::Pasue() {
    require_component<GameDialogs>().Dia_Paused(true);
    isGamePaused = true;
    mission::set_shown(buttonPaused, "buttonPaused", false);
    mission::set_shown(GameControls, "GameControls", false);
    mission::on_named<GameDialogs>("Main Camera").ClearUI();
    if (ish::SceneObject* zoom = zoomSprite.get()) zoom->set_active(false);
    ish::Engine::current().clock.time_scale = 0.0;
}
