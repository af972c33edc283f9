/*
 * Defines the two shared flags, initially false, and clears them together.
 */
#include "kits/rewardwheel/RewardWheel.h"

bool RewardWheel::coinExchange = false;
bool RewardWheel::freeTurn = false;

void RewardWheel::reset() {
    coinExchange = false;
    freeTurn = false;
}
