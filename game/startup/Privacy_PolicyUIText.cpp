/*
 * Fills the panel once, at start: the consent line comes from the settings store, the policy text
 * from startup::read_privacy_text(). The two are independent, so an unreadable file does not
 * affect the consent line.
 */
#include "game/startup/Privacy_PolicyUIText.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/store/SettingsStore.h"
#include "game/startup/StartupFiles.h"

ISH_REGISTER_TYPE(Privacy_PolicyUIText) {
    t.field("policyText", &Privacy_PolicyUIText::policyText);
    t.field("consentText", &Privacy_PolicyUIText::consentText);
    t.field("consentOnText", &Privacy_PolicyUIText::consentOnText);
    t.field("consentOffText", &Privacy_PolicyUIText::consentOffText);
}

void Privacy_PolicyUIText::start() {
    // Just a stored 1 counts as consent; any other value shows consentOffText.
    const bool consent = ish::Engine::current().store().get_int("ConsentAd") == 1;
    if (ish::Text* status = consentText.get()) status->text = consent ? consentOnText : consentOffText;
    ish::Text& target = policyText.require("policyText");
    if (std::optional<std::string> text = startup::read_privacy_text()) target.text = std::move(*text);
}
