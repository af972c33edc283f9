#include "game/menus/MissionOneSelection_HS.h"

ISH_REGISTER_TYPE(MissionOneSelection_HS) {
    GroupLevelScreen::describe(t);
    t.op("SelectLevel", &MissionOneSelection_HS::SelectLevel);
}
