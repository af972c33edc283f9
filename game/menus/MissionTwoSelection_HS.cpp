#include "game/menus/MissionTwoSelection_HS.h"

ISH_REGISTER_TYPE(MissionTwoSelection_HS) {
    t.base<GroupLevelScreen>();
    t.op("SelectLevelMission2", &MissionTwoSelection_HS::SelectLevelMission2);
}
