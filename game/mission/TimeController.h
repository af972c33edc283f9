#pragma once
// The mission timer, on "Main Camera" beside GameDialogs. It counts the
// level's time limit down in game time, shows the remaining minutes and
// seconds in `timeTM` ("06:00", "05:59", ... "00:09"), and opens the time's-up
// dialog once when the time has run out. It also carries the pause button's
// operation `Pasue`.
//
// The scene has it disabled; the mission start enables it, and its start
// (limit taken afresh, both flags cleared) runs the first time it is enabled.
// The countdown stands still while the game clock is stopped (briefing hold,
// dialogs) and while the pause flag is set.
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

#include <array>
#include <optional>
#include <string>

class TimeController : public ish::Component {
public:
    ish::Ref<ish::Text> timeTM;               // timer text
    float timeToCompleteLevel = 0.0f;         // remaining time, seconds
    ish::Ref<ish::SceneObject> buttonPaused;  // pause button
    ish::Ref<ish::SceneObject> zoomSprite;    // zoom control; may be unset
    ish::Ref<ish::SceneObject> GameControls;  // in-level controls

    // The time's-up dialog has been opened in this level.
    static bool isTimeOver;
    // Pause flag: while true the countdown does not advance.
    static bool isGamePaused;

    // Seconds allowed for a level index: 360 for 0..4, 240 for 5..12, and 240
    // for every index the table has no entry for.
    [[nodiscard]] static int time_limit(int level);
    // The timer text for a remaining time of `t` seconds: "0" + whole minutes
    // + ":" + seconds with a leading "0" when they are 9 or less.
    [[nodiscard]] static std::string format_time(float t);

    // Pause button: opens the pause panel, sets the pause flag, hides the
    // pause button, the controls and the zoom control, stops the game clock.
    void Pasue();

    void start() override;
    // Countdown and display.
    void update() override;

    // Seconds by level index 0..12.
    static constexpr std::array<int, 13> kTimeLimits{360, 360, 360, 360, 360, 240, 240, 240, 240, 240, 240, 240, 240};

private:
    // The whole minutes and the seconds past them that format_time shows.
    struct Shown {
        int minutes = 0;
        int seconds = 0;
        bool operator==(const Shown&) const = default;
    };
    [[nodiscard]] static Shown shown_of(float t);
    [[nodiscard]] static std::string format(Shown shown);

    // Time limit table, seconds, by level index (filled on creation).
    std::array<int, 13> timeToCompleteLevels = kTimeLimits;
    // What the timer text was last set to, so that the text is made again
    // only when the shown time changes.
    std::optional<Shown> shown_;
    std::string shown_text_;
};
