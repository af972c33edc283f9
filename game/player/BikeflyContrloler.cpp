/*
 * Feeds the class-wide flight flags to the shared fly step every frame.
 */
#include "game/player/BikeflyContrloler.h"

#include "engine/core/Registry.h"
#include "game/player/FlyStep.h"

bool BikeflyContrloler::bike_trans_check = false;
bool BikeflyContrloler::bike_trans_up_check = false;

ISH_REGISTER_TYPE(BikeflyContrloler) {}

void BikeflyContrloler::start() {
    // Statics outlive the instance, so flags left from an earlier flight are cleared.
    bike_trans_check = false;
    bike_trans_up_check = false;
}

void BikeflyContrloler::update() {
    player::fly_step(transform(), bike_trans_check, kCruiseStep, bike_trans_up_check, kClimbStep);
}
