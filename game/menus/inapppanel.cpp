/*
 * Shows or puts away the privacy notice according to one stored key, which is the only state that
 * outlives the scene. awake() applies the key before start() looks at the panel, and that order
 * matters.
 */
#include "game/menus/inapppanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/store/SettingsStore.h"
#include "game/menus/MenuSupport.h"

ISH_REGISTER_TYPE(inapppanel) {
    t.field("Menu", &inapppanel::Menu);
    t.field("Privacy", &inapppanel::Privacy);
    t.field("Exitbutton", &inapppanel::Exitbutton);
    t.op("Exitbutton1", &inapppanel::Exitbutton1);
    t.op("WaitforLoad", &inapppanel::WaitforLoad);
    t.op("CloseNotice", &inapppanel::CloseNotice);
}

namespace {
constexpr const char* kPrivacyKey = "PrivacyPolicy";
}

void inapppanel::awake() { update(); }

void inapppanel::start() {
    // An accepted notice was already hidden by awake(), so no timer is set for it.
    if (Privacy.require("Privacy").active_in_hierarchy()) invoke("Exitbutton1", 6.0);
}

void inapppanel::update() {
    if (ish::Engine::current().store().get_int(kPrivacyKey) == 1) mission::set_shown(Privacy, "Privacy", false);
}

void inapppanel::Exitbutton1() { mission::set_shown(Exitbutton, "Exitbutton", true); }

void inapppanel::WaitforLoad() {
    ish::SettingsStore& store = ish::Engine::current().store();
    // Only a key that reads 0 is written; once it is 1, update() does the hiding.
    if (store.get_int(kPrivacyKey) != 0) return;
    // Stored before the panel is touched, so the acceptance is kept even if hiding fails.
    store.set_int(kPrivacyKey, 1);
    mission::set_shown(Privacy, "Privacy", false);
}

void inapppanel::CloseNotice() { mission::set_shown(Privacy, "Privacy", false); }
