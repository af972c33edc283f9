/*
 * Fills one scene text from startup::read_privacy_text(), which does the reading, deciphering and
 * logging; on nullopt the text stays untouched.
 */
#include "game/startup/PrivacyTextGetter.h"

#include "engine/core/Registry.h"
#include "game/startup/StartupFiles.h"

ISH_REGISTER_TYPE(PrivacyTextGetter) {
    t.field("privacyText", &PrivacyTextGetter::privacyText);
}

void PrivacyTextGetter::start() {
    ish::Text& target = privacyText.require("privacyText");
    if (std::optional<std::string> text = startup::read_privacy_text()) target.text = std::move(*text);
}
