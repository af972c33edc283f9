#pragma once
// The level screen of mission group 2 ("MissionTwoLevels"): its level
// buttons, the first "Tank2" of them unlocked (bounded to 1..10 when the
// screen starts). The wins that raise "Tank2" are those of level indices 5
// to 9, so the scene binds its buttons to SelectLevelMission2 with those
// indices. Levels load "The City 1" behind the loading bar; back returns to
// the robot selection "PlayerSelection".
#include "game/menus/GroupLevelScreen.h"

class MissionTwoSelection_HS : public GroupLevelScreen {
public:
    // A level button with any level index.
    void SelectLevelMission2(int levelNo) { choose_level(levelNo); }

protected:
    [[nodiscard]] std::string_view count_key() const override { return "Tank2"; }
    [[nodiscard]] std::string_view open_log_text() const override { return "Open Truck2 Level: "; }
    [[nodiscard]] std::string_view back_scene() const override { return "PlayerSelection"; }
};
