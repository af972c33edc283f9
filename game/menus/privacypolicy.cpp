#include "game/menus/privacypolicy.h"

#include "game/menus/MenuSupport.h"

ISH_REGISTER_TYPE(privacypolicy) { privacypolicy::describe(t); }

void privacypolicy::OnPrivacyButtonClicked() {
    menus::set_shown(scrollview, "scrollview", true);
    menus::set_shown(crossbt, "crossbt", true);
    menus::set_shown(privacyButton, "privacyButton", false);
}

void privacypolicy::OnExitButtonClicked() {
    menus::set_shown(scrollview, "scrollview", false);
    menus::set_shown(crossbt, "crossbt", false);
    menus::set_shown(privacyButton, "privacyButton", true);
}
