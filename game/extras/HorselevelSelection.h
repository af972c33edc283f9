#pragma once
// The animal level screen: the first "Horse1" of its level buttons are
// unlocked. When it starts the key is bounded the way this screen always
// has: 0 or less becomes 1, then 5 or more becomes 4, so it opens 1 to 4
// levels (not 5). The unlock pass is the one every selection screen uses.
#include "engine/core/Component.h"

#include <vector>

class HorselevelSelection : public ish::Component {
public:
    std::vector<ish::Ref<ish::SceneObject>> levelsContent;  // level buttons; child 0 of each is its lock
    int levelOpen = 0;                                      // the bounded "Horse1"

    void start() override;
};
