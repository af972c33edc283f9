#pragma once
// The first-run privacy notice over the main menu. It stays until the player
// accepts it (WaitforLoad, which stores "PrivacyPolicy" = 1); from then on the
// per-frame check hides it in the first frame of every visit. Its close
// button appears 6 seconds of game time after the notice was first shown;
// closing (CloseNotice) only puts the notice away for this visit, so it comes
// back on the next one until it is accepted.
#include "engine/core/Component.h"

class inapppanel : public ish::Component {
public:
    ish::Ref<ish::SceneObject> Menu;        // the menu behind the notice (no operation uses it)
    ish::Ref<ish::SceneObject> Privacy;     // the notice panel
    ish::Ref<ish::SceneObject> Exitbutton;  // the notice's close button (hidden as the scene loads)

    // An accepted notice is put away as the scene wakes, before the frame in
    // which the new scene is first drawn, so it never flashes up.
    void awake() override;
    void start() override;
    void update() override;
    // Shows the close button.
    void Exitbutton1();
    // The accept button: records the acknowledgement and hides the notice.
    void WaitforLoad();
    // The close button: hides the notice without recording anything.
    void CloseNotice();
};
