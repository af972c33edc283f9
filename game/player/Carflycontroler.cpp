/*
 * Hands its two static flags to the common fly step each frame; with both false the object stays
 * put.
 */
#include "game/player/Carflycontroler.h"

#include "engine/core/Registry.h"
#include "game/player/FlyStep.h"

bool Carflycontroler::car_trans_check = false;
bool Carflycontroler::car_trans_up_check = false;

ISH_REGISTER_TYPE(Carflycontroler) {}

void Carflycontroler::start() {
    car_trans_check = false;
    car_trans_up_check = false;
}

void Carflycontroler::update() {
    player::fly_step(transform(), car_trans_check, kCruiseStep, car_trans_up_check, kClimbStep);
}
