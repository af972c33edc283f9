#pragma once
// Starts the game clock again when its screen starts. The home buttons of
// the result and pause dialogs arrive at the main menu with the clock
// stopped (time scale 0); without this the menu's timed steps (the privacy
// notice's close button, delayed calls, routines on game time) would stand
// still until Play.
#include "engine/core/Component.h"

class TimeScaleReset : public ish::Component {
public:
    void start() override;
};
