/*
 * Switches three objects between two arrangements, policy open and policy closed. Nothing records
 * which one is current, so the scene itself must start in one of them.
 */
#include "game/menus/privacypolicy.h"

#include "engine/core/Registry.h"
#include "game/menus/MenuSupport.h"

ISH_REGISTER_TYPE(privacypolicy) {
    t.field("scrollview", &privacypolicy::scrollview);
    t.field("crossbt", &privacypolicy::crossbt);
    t.field("privacyButton", &privacypolicy::privacyButton);
    t.op("OnPrivacyButtonClicked", &privacypolicy::OnPrivacyButtonClicked);
    t.op("OnExitButtonClicked", &privacypolicy::OnExitButtonClicked);
}

// Each call sets all three objects outright instead of toggling them, so a repeated click has no
// further effect.
void privacypolicy::OnPrivacyButtonClicked() {
    mission::set_shown(scrollview, "scrollview", true);
    mission::set_shown(crossbt, "crossbt", true);
    mission::set_shown(privacyButton, "privacyButton", false);
}

// The exact reverse of OnPrivacyButtonClicked; an object added to one belongs in the other too.
void privacypolicy::OnExitButtonClicked() {
    mission::set_shown(scrollview, "scrollview", false);
    mission::set_shown(crossbt, "crossbt", false);
    mission::set_shown(privacyButton, "privacyButton", true);
}
