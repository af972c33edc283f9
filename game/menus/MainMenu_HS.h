#pragma once
// The main menu ("MainMenu3"): Play, the store links, and the exit button
// with its yes/no confirmation. Every button plays `buttonSound` once on the
// audio source of this object and reports one analytics event. The exit
// dialog is a plain show/hide swap: while it is up the Play, rating and exit
// buttons and the advert icon are hidden; the more-games button stays.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

class MainMenu_HS : public ish::Component {
public:
    ish::Ref<ish::SceneObject> dialogexit;  // exit confirmation dialog (hidden as the scene loads)
    ish::Ref<ish::SceneObject> play;        // Play button
    ish::Ref<ish::SceneObject> moreapps;    // more-games button (never hidden by the dialog)
    ish::Ref<ish::SceneObject> feedback;    // rating button
    ish::Ref<ish::SceneObject> exitbt;      // exit button
    ish::Ref<ish::SceneObject> miniadicon;  // the small advert icon on the menu
    ish::AudioClipPtr buttonSound;

    // Sets the time scale to 1 and loads the next scene in build order (the
    // robot selection).
    void Play();
    // Opens the maker's store page.
    void MoreApps();
    // Opens the game's store page (reported as "Rate ").
    void FeedBack();
    // Shows the exit confirmation.
    void Exit();
    // Quits the application.
    void ButtonYes();
    // Closes the confirmation and restores exactly what Exit() hid.
    void ButtonNo();

private:
    // Shows or hides the four objects the exit dialog covers.
    void show_menu_buttons(bool shown);
};
