#pragma once
// The autoplay bot (--autoplay): plays the game the way a player does.
//
// Its hands are a player's: taps on on-screen buttons and a thumb on the
// virtual joystick, as touches through the input state, so the UI hit-tests
// them (Fingers.h). Its eyes see what a player sees: which objects are on
// screen, where things stand in the city, the texts of the HUD. It never
// calls a game operation and never writes game state.
//
// From any scene it follows the menus to the highest open level: past the
// consent and privacy screens, Play, the robot selection, then the mission
// groups. With one group open it goes straight to that group's highest open
// level; with several it looks into each open group's level screen first
// (as a player would: in and back out) and then plays the highest level
// open in any of them. In a level it waits out the
// briefing, starts the mission, then again and again picks the nearest live
// counted target, turns toward it and walks up to it (hopping over what
// blocks its way: take off, then land further on), and fires rockets and
// guns while it is lined up. When no target is left it keeps firing now and
// then, since the level is judged a few seconds after a shot. After a win it
// presses Next and goes on from the robot selection; after a failure it
// restarts the level, up to kMaxTries tries at one level.
//
// It prints one line per event:
//   level 1: started
//   level 1: 3/5 targets
//   level 1: won in 84.2 s of game time
//   level 1: failed (time's up)
//   advert: interstitial closed after 2.2 s
// and, at the end, a summary of the levels won and the saved progress.
//
// A full-screen advert (an interstitial, a rewarded video) stops the bot as
// it stops a player: hands off the screen until the advert's close button
// shows (a rewarded video's once its countdown is over), then a press on it.
//
// It lives on an object the program keeps across scene loads
// ("Ironshift Autoplay"); its frame hook runs first in each frame and
// its presses reach the game in the next frame.
#include "app/Fingers.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

class Engine;
class SceneObject;

class Autoplay : public Component {
public:
    // Tries at one level before the bot gives up.
    static constexpr int kMaxTries = 3;

    struct LevelResult {
        int level = 0;          // level number (index + 1)
        bool won = false;
        std::string reason;     // for a failure: "time's up", "destroyed", "game over"
        double game_seconds = 0.0;
    };

    // Puts the bot on a new kept object of `engine`; its lines go to `out`.
    // With `levels_to_win`, it asks the program to quit once it has won that
    // many levels (or has given up).
    static Autoplay& install(Engine& engine, std::ostream& out, std::optional<int> levels_to_win);

    // Every level result so far, in order.
    [[nodiscard]] const std::vector<LevelResult>& results() const { return results_; }
    [[nodiscard]] int levels_won() const;
    // The bot has done what it was asked (won enough levels) or given up.
    [[nodiscard]] bool finished() const { return finished_; }
    [[nodiscard]] bool gave_up() const { return gave_up_; }
    // Full-screen adverts the bot has met (and closed, or is waiting to close).
    [[nodiscard]] int adverts_met() const { return adverts_met_; }
    // "autoplay: won 2 of 2 levels in 3 tries, 412.5 s of game time; saved progress: Tank1=3 ..."
    [[nodiscard]] std::string summary(Engine& engine) const;

    void update() override;

private:
    enum class Phase { Menus, Briefing, Playing, Result };

    void menus(Engine& engine, const std::string& scene);
    // The group screen and a group's level screen.
    void groups(Engine& engine);
    void levels(Engine& engine, const std::string& scene);
    void level(Engine& engine);
    void drive(Engine& engine);
    void result(Engine& engine, bool won, const std::string& reason);
    // A full-screen advert is up: waits for its close button and presses it.
    // True while one is up (nothing else is touched).
    bool advert(Engine& engine);

    // Taps the active UI element `name`; false when it is not on screen.
    bool tap(Engine& engine, const std::string& name);
    // Taps at most once per `kTapGap` frames, so a screen has time to answer.
    [[nodiscard]] bool ready_to_tap(const Engine& engine) const;
    void say(const std::string& line);

    // engine.find, engine.find_any and Fingers::find_ui, for the names the
    // bot looks for every frame: it keeps the objects of each such name as
    // they join the scene (by the name they have at its next look), so a
    // look goes over the few of that name instead of the whole scene.
    struct Seen {
        bool looked = false;            // this frame
        SceneObject* any = nullptr;     // the first of the name
        SceneObject* active = nullptr;  // the first active one, not being destroyed
        SceneObject* ui = nullptr;      // the first such that is on a canvas
    };
    [[nodiscard]] const Seen* glanced(Engine& engine, std::string_view name) const;  // nullptr: not watched
    [[nodiscard]] SceneObject* active_named(Engine& engine, std::string_view name) const;
    [[nodiscard]] SceneObject* any_named(Engine& engine, std::string_view name) const;
    [[nodiscard]] SceneObject* ui_named(Engine& engine, std::string_view name) const;

    [[nodiscard]] SceneObject* current_form(Engine& engine) const;
    [[nodiscard]] SceneObject* nearest_target(Engine& engine, glm::vec3 from) const;
    [[nodiscard]] int level_number(Engine& engine) const;

    std::ostream* out_ = nullptr;
    std::optional<int> levels_to_win_;
    Fingers fingers_{3000};
    Phase phase_ = Phase::Menus;
    // The scene the bot last saw and how many loads there had been: a
    // restart reloads the same scene.
    std::string scene_name_;
    int scene_loads_ = -1;
    uint64_t scene_frame_ = 0;      // engine frame when this scene was first seen
    uint64_t last_tap_frame_ = 0;
    bool tapped_once_ = false;

    // The level being played.
    int level_ = 0;
    int tries_ = 0;                 // tries at `level_` so far
    double level_start_time_ = 0.0; // game time at the level's start
    std::string progress_seen_;
    // The counter's text as last read (its plain text is worked out again
    // only when this changes); unread after a scene change.
    std::string progress_raw_;
    bool progress_rich_ = false;
    bool progress_read_ = false;
    Ref<SceneObject> target_;
    double retarget_at_ = 0.0;
    Ref<SceneObject> engaged_;      // the target fired at since engaged_since_
    double engaged_since_ = 0.0;      // game time the nearest target is looked for again
    float detour_side_ = 1.0f;        // the side it went round a building last (+1 or -1)
    double next_rocket_ = 0.0;      // game time of the next rocket allowed
    double next_gun_ = 0.0;
    double next_idle_shot_ = 0.0;   // a shot with no target in sight, to have the level judged
    // Blocked-path watch: where the form stood when the bot last checked.
    glm::vec3 watch_position_{0.0f};
    double watch_time_ = 0.0;
    double hop_until_ = 0.0;        // game time the current hop's climb ends; 0 when not hopping
    bool flying_ = false;

    // The menu way: the open groups seen on the group screen (1..3), the
    // highest open level index found in each group's screen, the group
    // whose screen comes next, and the group chosen to play.
    std::vector<int> open_groups_;
    int best_in_group_[4] = {-1, -1, -1, -1};
    int entering_group_ = 0;
    int chosen_group_ = 0;

    std::string advert_kind_;       // the full-screen advert up ("" when none)
    uint64_t advert_since_ = 0;     // engine frame the advert was first seen
    double advert_real_since_ = 0.0;
    int adverts_met_ = 0;

    // The objects of each watched name (by its place in the list), every
    // object up to number `named_upto_` looked at, and this frame's looks.
    mutable std::vector<std::vector<Ref<SceneObject>>> named_;
    mutable uint64_t named_upto_ = 0;
    mutable std::vector<Seen> glance_;
    mutable const Engine* glance_engine_ = nullptr;
    mutable uint64_t glance_frame_ = ~uint64_t{0};

    std::vector<LevelResult> results_;
    bool finished_ = false;
    bool trace_ = false;
    bool gave_up_ = false;
};

}  // namespace ish
