/*
 * Runs the common fly step on its object each frame from two static flags, which start() clears so
 * that no earlier flight carries over.
 */
#include "game/player/PlaneControler.h"

#include "engine/core/Registry.h"
#include "game/player/FlyStep.h"

bool PlaneControler::plane_trans_check = false;
bool PlaneControler::plane_trans_up_check = false;

ISH_REGISTER_TYPE(PlaneControler) {}

void PlaneControler::start() {
    plane_trans_check = false;
    plane_trans_up_check = false;
}

void PlaneControler::update() {
    player::fly_step(transform(), plane_trans_check, kCruiseStep, plane_trans_up_check, kClimbStep);
}
