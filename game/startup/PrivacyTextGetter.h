#pragma once
// Shows the privacy text: when it starts it reads "UserContent.txt" behind
// the "GameId" prefix, deciphers it and writes it into `privacyText`. When
// the file cannot be used (refused prefix, missing file, damaged cipher
// text) one line is logged and the text keeps what the scene put there.
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

class PrivacyTextGetter : public ish::Component {
public:
    ish::Ref<ish::Text> privacyText;

    void start() override;
};
