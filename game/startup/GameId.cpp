/*
 * Passes one scene-set value on at wake-up, to the log and to the store, where StartupFiles.cpp
 * reads it back.
 */
#include "game/startup/GameId.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"

ISH_REGISTER_TYPE(GameId) {
    t.field("gameid", &GameId::gameid);
}

void GameId::awake() {
    ish::log(gameid);
    ish::Engine::current().store().set_string("GameId", gameid);
}
