#pragma once
// The privacy-policy panel's texts: when it starts it writes the deciphered
// privacy text into `policyText` (as PrivacyTextGetter does) and the advert
// consent on record ("ConsentAd") into `consentText`, so the player can see
// what was chosen on the consent screen.
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

#include <string>

class Privacy_PolicyUIText : public ish::Component {
public:
    ish::Ref<ish::Text> policyText;
    ish::Ref<ish::Text> consentText;  // optional
    std::string consentOnText = "Personalised adverts: allowed";
    std::string consentOffText = "Personalised adverts: not allowed";

    void start() override;
};
