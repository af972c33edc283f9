#pragma once
// A click for a button that makes no sound of its own: when the Button on
// this object clicks, `clip` plays once where the listener (the main camera)
// is, at full volume. The button's own bindings are untouched;
// put it only on buttons whose operations play no button sound, or the
// press sounds twice.
//
// Scene file (defaults shown): {"type": "ClickSound", "clip": null}
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/ui/Connection.h"

class ClickSound : public ish::Component {
public:
    ish::AudioClipPtr clip;

    void awake() override;

private:
    ish::Connection listener_;
};
