// The level half of RoboTransformControler (the class is described in
// RoboTransformControler.h; the form half and the registration are in
// RoboTransformControler.cpp): the level set-up, the briefing hold, the
// target counter and its completion check, and the form-lock covers.
#include "game/player/RoboTransformControler.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "game/mission/GameDialogs.h"
#include "game/mission/GlobalScripts.h"
#include "game/mission/SceneAccess.h"
#include "game/services/CustomAnalytics.h"
#include "game/services/VantiroAds.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

// Static, so it outlives a level; start() clears it, so a restart never begins in flight mode.
bool RoboTransformControler::flymode = false;
// Targets destroyed so far in this level. It is static because the rocket hit code raises it
// without holding a controller; start() resets it and update() caps it at totalcarhit.
int RoboTransformControler::carshitcount = 0;

namespace {

// One row of the level set-up: level indices 0..7 show their own content and
// start marker; the target groups are shared by some levels.
struct LevelRow {
    // Copied to totalcarhit, the number of hits that completes the level.
    int target_count;
    // Index into targets, separate from the level index: level 5 reuses group 3 of level 3 but
    // asks for 10 hits instead of 5.
    int target_group;
    std::string_view briefing;
};

constexpr std::string_view kTankBriefing =
    "Armored Tanks entered in our city. Stop the tank assault using heavy weapons";
constexpr std::string_view kCombinedBriefing = "A Combine Enemy Attack Has been launched, Find and Kill Every Enemy";

// The briefing texts are kept exactly as written, trailing blanks included.
constexpr std::array<LevelRow, 8> kLevels{{
    {5, 0, "Find and destroy all enemy cars and Restore Peace in City! "},
    {5, 1, "Enemy Droids Roaming around in the City Your Mission is to Find And Destroy All Droids in the City!"},
    {5, 2, "Enemy Attacked Using advanced humanoid robots Hurry Up and Destroy Them all! "},
    {5, 3, kTankBriefing},
    {5, 4, "Enemy Attacked Using Heavy Armored Robot Defend our City Using your Full Force "},
    {10, 3, kTankBriefing},
    {10, 2, kCombinedBriefing},
    {10, 2, kCombinedBriefing},
}};

// Completion message by level index; other indices leave the text alone.
std::optional<std::string_view> completion_message(int level) {
    // Cases are zero-based level indices, so case 0 is the level shown to the player as "Level 1".
    switch (level) {
        case 0: return "Congrats you have unlocked an armored snake enjoy next level.";
        case 1: return "Congrats you have unlocked an advanced armored Car enjoy at next level.";
        case 2:
        case 3:
        case 4: return "Congratulations";
        default: return std::nullopt;
    }
}

}  // namespace

// The order matters: the counters are cleared and current_obj is set before levelselection(),
// which writes the target and moves that form, and settext() comes after it because it prints the
// target.
void RoboTransformControler::start() {
    Show1();
    Show2();
    // Levels for which levelselection() finds no set-up keep this 0 as their target.
    totalcarhit = 0;
    carshitcount = 0;
    flymode = false;
    current_obj = ish::Ref<ish::SceneObject>(&mission::element(players, 0, "players"));
    mission::element(flyuibtns, 1, "flyuibtns").set_active(false);
    ish::log("Currlevelindex" + std::to_string(GlobalScripts::CurrLevelIndex));
    levelselection();
    settext();
    start_routine("MissionStatement");
    // The briefing hold has just stopped the clock: this runs 1 s into play.
    invoke("offplayerrcccanvas", 1.0);
}

// Capping the count each frame keeps surplus hits out of the display: a sixth hit in a level of
// five is cut back to 5, so the counter reads 5/5.
void RoboTransformControler::update() {
    flight_tilt();
    if (carshitcount >= totalcarhit) carshitcount = totalcarhit;
}

void RoboTransformControler::levelselection() {
    const int level = GlobalScripts::CurrLevelIndex;
    // Levels 8 and 9 set only their target count. No content, briefing, target group or marker is
    // touched, so the form stays where the scene placed it.
    if (level == 8) {
        totalcarhit = 35;
        return;
    }
    if (level == 9) {
        totalcarhit = 40;
        return;
    }
    // A negative index must leave before the cast to std::size_t below, which would turn it into a
    // huge one.
    if (level < 0) return;
    // With eight rows and 8 and 9 handled above, this takes indices from 10 up.
    if (level >= static_cast<int>(kLevels.size())) {
        group_level_setup(level);
        return;
    }
    const LevelRow& row = kLevels[static_cast<std::size_t>(level)];
    totalcarhit = row.target_count;
    mission::element(Levels, level, "Levels").set_active(true);
    mission::set_text(statement, "statement", std::string(row.briefing));
    mission::element(targets, row.target_group, "targets").set_active(true);
    ish::SceneObject& marker = mission::element(Playerpos, level, "Playerpos");
    // This is the form start() has just taken from players[0]; it is moved to the level's marker
    // before play begins.
    ish::Transform& form = current_obj.require("current_obj").transform();
    form.set_position(marker.transform().position());
    form.set_rotation(marker.transform().rotation());
}

// Sets up the later levels from lists held by the component. groupTargetCounts decides which
// levels exist here: a slot outside it changes nothing. The other two lists may be shorter or hold
// empty references, and then that part is skipped.
void RoboTransformControler::group_level_setup(int level) {
    // Widened before subtracting so that extreme values cannot overflow int. If groupFirstLevel
    // were 10, level 12 would give slot 2.
    const long long slot = static_cast<long long>(level) - groupFirstLevel;
    if (slot < 0 || slot >= static_cast<long long>(groupTargetCounts.size())) return;
    const auto i = static_cast<std::size_t>(slot);
    // A negative count becomes 0, so the counter never shows a negative goal.
    totalcarhit = std::max(groupTargetCounts[i], 0);
    if (i < groupLevels.size()) {
        if (ish::SceneObject* content = groupLevels[i].get()) content->set_active(true);
    }
    if (i < groupPlayerpos.size()) {
        if (const ish::SceneObject* marker = groupPlayerpos[i].get()) {
            ish::Transform& form = current_obj.require("current_obj").transform();
            form.set_position(marker->transform().position());
            form.set_rotation(marker->transform().rotation());
        }
    }
}

// Fills the opening texts from the values levelselection() left: for level index 0 they read
// "Shoot 5 Droids", "Level 1" and "0/5".
void RoboTransformControler::settext() {
    mission::set_text(totalstatementtext, "totalstatementtext", "Shoot " + std::to_string(totalcarhit) + " Droids");
    // Widened so that no stored index can overflow the level number.
    const long long level_number = static_cast<long long>(GlobalScripts::CurrLevelIndex) + 1;
    mission::set_text(leveltext, "leveltext", "Level " + std::to_string(level_number));
    mission::set_text(TotalCarstext, "TotalCarstext",
                      std::to_string(carshitcount) + "/" + std::to_string(totalcarhit));
}

// The completion check, scheduled by the fire operations some seconds after a shot so that the hit
// can land first. The counter text is redrawn before the early return, so progress shows whether
// or not the level is finished.
void RoboTransformControler::updatecarhittext() {
    mission::set_text(TotalCarstext, "TotalCarstext",
                      std::to_string(carshitcount) + "/" + std::to_string(totalcarhit));
    if (carshitcount < totalcarhit) return;
    mission::on_tagged<GameDialogs>("MainCamera").Dia_Success();
    // Levels from index 5 up have no message, so the text already in completed stays.
    if (auto message = completion_message(GlobalScripts::CurrLevelIndex)) {
        mission::set_text(completed, "completed", std::string(*message));
    }
}

// Holds the briefing on screen with the game clock stopped, then starts play. The joystick, the
// level-started event and the banner all wait for the end of the hold.
ish::Routine RoboTransformControler::MissionStatement() {
    ish::Engine& engine = ish::Engine::current();
    mission::set_shown(missionStatement, "missionStatement", true);
    engine.clock.time_scale = 0.0;
    // The wait must count real seconds: with time_scale at 0, a wait in game time would never end.
    co_await ish::wait_real_seconds(5.0);
    // A pause asked for during the hold (the start button, then the back key)
    // stands: the clock stays stopped under its panel until it is resumed.
    const ish::SceneObject* camera = engine.find_with_tag("MainCamera");
    // With no camera or no GameDialogs on it there is no pause panel to respect, so dialogs stays
    // null and the clock restarts.
    const GameDialogs* dialogs = camera != nullptr ? camera->get_component<GameDialogs>() : nullptr;
    if (dialogs == nullptr || !dialogs->pause_panel_up()) engine.clock.time_scale = 1.0;
    mission::set_shown(missionStatement, "missionStatement", false);
    mission::set_shown(p_joystick, "p_joystick", true);
    CustomAnalytics::logLevelStarted("Level_Started", mission::level_detail());
    if (VantiroAds* ads = VantiroAds::Instance()) {
        ads->SceneIndex = 3;
        ads->HideBanner();
        ads->ShowSmartBanner();
    }
}

// ---- Form-lock covers and hints ---------------------------------------------------

void RoboTransformControler::Show1() {
    // Covers the button on the first level only; from index 1, shown as level 2, the cover is no
    // longer put up. This agrees with the "level 2" hint in locktext().
    if (GlobalScripts::CurrLevelIndex == 0) mission::set_shown(Snakebtn, "Snakebtn", true);
}

void RoboTransformControler::Show2() {
    // The cover stays through indices 0 and 1, so the form is free from index 2, the "level 3" of
    // the hint.
    if (GlobalScripts::CurrLevelIndex <= 1) mission::set_shown(Carbtn, "Carbtn", true);
}

void RoboTransformControler::offplayerrcccanvas() { mission::element(playercanvas, 0, "playercanvas").set_active(false); }

// Shows the unlock hint for a locked form and schedules its removal after 2 s. Names other than
// "leopard" and "bike" do nothing.
void RoboTransformControler::locktext(std::string setobj) {
    if (setobj == "leopard") {
        ish::Text& hint = lockText.require("lockText");
        hint.object().set_active(true);
        hint.text = "Will be unlocked at level 2";
        invoke("ShowText1", 2.0);
    } else if (setobj == "bike") {
        ish::Text& hint = lockText.require("lockText");
        hint.text = "Will be unlocked at level 3";
        hint.object().set_active(true);
        invoke("ShowText1", 2.0);
    }
}

// Hides the hint, despite its name; locktext() and TextSnake() reach it by name through invoke, so
// a rename must change those strings too.
void RoboTransformControler::ShowText1() { lockText.require("lockText").object().set_active(false); }

void RoboTransformControler::TextSnake() { invoke("ShowText1", 0.0); }
