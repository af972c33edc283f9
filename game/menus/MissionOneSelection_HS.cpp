/*
 * Registers the screen on top of GroupLevelScreen, adding the operation its level buttons call.
 */
#include "game/menus/MissionOneSelection_HS.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(MissionOneSelection_HS) {
    t.base<GroupLevelScreen>();
    t.op("SelectLevel", &MissionOneSelection_HS::SelectLevel);
}
