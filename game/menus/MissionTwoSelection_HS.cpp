/*
 * Registers the screen on top of GroupLevelScreen, with SelectLevelMission2 as its level
 * operation.
 */
#include "game/menus/MissionTwoSelection_HS.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(MissionTwoSelection_HS) {
    t.base<GroupLevelScreen>();
    t.op("SelectLevelMission2", &MissionTwoSelection_HS::SelectLevelMission2);
}
