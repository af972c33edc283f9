#pragma once
// The way back from a mini game: loads the scene at build index 0 (the
// start-up screen) synchronously.
#include "engine/core/Component.h"

class MiniGameIndex : public ish::Component {
public:
    void LoadScene();
};
