#pragma once
// The game's process-wide state put back to the values a freshly started
// program has, for tests that run several games in one process. Every
// static field the game keeps across scene loads belongs here, once.
#include "game/mission/GlobalScripts.h"
#include "game/mission/RoboTransformControler.h"
#include "game/mission/TimeController.h"
#include "game/mission/startmission.h"
#include "game/services/CustomAnalytics.h"
#include "game/services/VantiroAds.h"

namespace ish::testing {

inline void fresh_game_process() {
    GlobalScripts::reset();
    startmission::again = true;
    TimeController::isGamePaused = false;
    TimeController::isTimeOver = false;
    RoboTransformControler::carshitcount = 0;
    RoboTransformControler::flymode = false;
    VantiroAds::_instance.reset();
    CustomAnalytics::ConsentValue = -1;
}

}  // namespace ish::testing
