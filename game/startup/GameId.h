#pragma once
// Records where the start-up screens' files live: when it wakes it writes
// its editor-set `gameid` to the log and stores it under the saved key
// "GameId", the prefix the consent screen and the privacy texts read their
// pictures and text behind (StartupFiles.h). The value is checked where a
// path is made from it, not here.
#include "engine/core/Component.h"

#include <string>

class GameId : public ish::Component {
public:
    std::string gameid;  // prefix inside the asset folder, e.g. "startup/"

    void awake() override;
};
