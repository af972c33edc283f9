/*
 * Turns a player's trigger contact into a failed mission through the GameDialogs on the tagged
 * camera, which opens nothing after a win.
 */
#include "game/mission/MissionFail.h"

#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "game/mission/GameDialogs.h"
#include "game/mission/SceneAccess.h"

ISH_REGISTER_TYPE(MissionFail) {}

void MissionFail::on_trigger_enter(ish::Component& other_collider) {
    if (!other_collider.object().compare_tag("Player")) return;
    ish::log("col");
    mission::on_tagged<GameDialogs>("MainCamera").Dia_Failed();
}
