/*
 * Puts static fields owned by other game classes back to their starting values, in one function.
 * GlobalScripts and RewardWheel reset themselves through their own reset(); the other classes have
 * their fields assigned here directly. The list is kept by hand, so a new static field that
 * outlives a scene needs its own line, or its value carries over into the next run.
 */
#include "game/startup/GameProcess.h"

#include "game/menus/CameraController.h"
#include "game/menus/LevelSelection_HS.h"
#include "game/mission/GlobalScripts.h"
#include "game/mission/TimeController.h"
#include "game/mission/startmission.h"
#include "game/player/BikeflyContrloler.h"
#include "game/player/Carflycontroler.h"
#include "game/player/Helicoptercontroler.h"
#include "game/player/PlaneControler.h"
#include "game/player/RoboTransformControler.h"
#include "game/player/Roboflycontroler.h"
#include "game/services/CustomAnalytics.h"
#include "game/services/RewardedVideo.h"
#include "game/services/VantiroAds.h"
#include "kits/rewardwheel/RewardWheel.h"

namespace ish::GameProcess {

void reset() {
    GlobalScripts::reset();
    // Starts as true, unlike the flags below.
    startmission::again = true;
    TimeController::isGamePaused = false;
    TimeController::isTimeOver = false;
    RoboTransformControler::carshitcount = 0;
    RoboTransformControler::flymode = false;
    // Five classes each hold their own pair of flags.
    Roboflycontroler::car_trans_check = false;
    Roboflycontroler::car_trans_up_check = false;
    Carflycontroler::car_trans_check = false;
    Carflycontroler::car_trans_up_check = false;
    BikeflyContrloler::bike_trans_check = false;
    BikeflyContrloler::bike_trans_up_check = false;
    Helicoptercontroler::heli_trans_check = false;
    Helicoptercontroler::heli_trans_up_check = false;
    PlaneControler::plane_trans_check = false;
    PlaneControler::plane_trans_up_check = false;
    VantiroAds::_instance.reset();
    // Starts at -1, not at 0 like the counters.
    CustomAnalytics::ConsentValue = -1;
    RewardedVideo::RewardNo = 0;
    RewardWheel::reset();
    CameraController::count = 0;
    LevelSelection_HS::levelLoaded.clear();
}

}  // namespace ish::GameProcess
