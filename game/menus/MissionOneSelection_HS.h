#pragma once
// The level screen of mission group 1 ("MissionOneLevels"): up to ten level
// buttons, the first "Tank1" of them unlocked (bounded to 1..10 when the
// screen starts). Levels load "The City 1" behind the loading bar; back
// returns to the mission-group screen "LevelSelection".
#include "game/menus/GroupLevelScreen.h"

class MissionOneSelection_HS : public GroupLevelScreen {
public:
    // A level button with any level index.
    void SelectLevel(int levelNo) { choose_level(levelNo); }

protected:
    [[nodiscard]] std::string_view count_key() const override { return "Tank1"; }
    [[nodiscard]] std::string_view open_log_text() const override { return "Open Tanks1 Level: "; }
    [[nodiscard]] std::string_view back_scene() const override { return "LevelSelection"; }
};
