/*
 * Drives the main menu from its button bindings: each operation plays the click sound, reports an
 * event and then or in between does its own work. Exit, ButtonYes and ButtonNo form the
 * confirmation step, and they share show_menu_buttons so that hiding and restoring cover the same
 * objects. No flag records that the dialog is up; the visible objects are the only state.
 */
#include "game/menus/MainMenu_HS.h"

#include "engine/audio/AudioClipField.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/platform/Platform.h"
#include "game/menus/AGameUtils.h"
#include "game/menus/MenuSupport.h"

ISH_REGISTER_TYPE(MainMenu_HS) {
    t.field("dialogexit", &MainMenu_HS::dialogexit);
    t.field("play", &MainMenu_HS::play);
    t.field("moreapps", &MainMenu_HS::moreapps);
    t.field("feedback", &MainMenu_HS::feedback);
    t.field("exitbt", &MainMenu_HS::exitbt);
    t.field("miniadicon", &MainMenu_HS::miniadicon);
    t.field("buttonSound", &MainMenu_HS::buttonSound);
    t.op("Play", &MainMenu_HS::Play);
    t.op("MoreApps", &MainMenu_HS::MoreApps);
    t.op("FeedBack", &MainMenu_HS::FeedBack);
    t.op("Exit", &MainMenu_HS::Exit);
    t.op("ButtonYes", &MainMenu_HS::ButtonYes);
    t.op("ButtonNo", &MainMenu_HS::ButtonNo);
}

// The time scale is set before the load, so the next scene does not inherit a stopped clock.
void MainMenu_HS::Play() {
    mission::set_time_scale(1.0);
    menus::report("Play ");
    menus::play_button_sound(*this, buttonSound);
    menus::load_relative(+1);
}

void MainMenu_HS::MoreApps() {
    menus::play_button_sound(*this, buttonSound);
    AGameUtils::moreAppsLink();
    menus::report("More ");
}

void MainMenu_HS::FeedBack() {
    menus::play_button_sound(*this, buttonSound);
    menus::report("Rate ");
    AGameUtils::rateUsLink();
}

void MainMenu_HS::Exit() {
    menus::play_button_sound(*this, buttonSound);
    mission::set_shown(dialogexit, "dialogexit", true);
    show_menu_buttons(false);
    menus::report("Exit ");
}

// The event and the sound are issued before quit(), which is the last step.
void MainMenu_HS::ButtonYes() {
    menus::report("Exit_Yes");
    menus::play_button_sound(*this, buttonSound);
    ish::Engine::current().platform().quit();
}

void MainMenu_HS::ButtonNo() {
    menus::report("Exit_No");
    menus::play_button_sound(*this, buttonSound);
    mission::set_shown(dialogexit, "dialogexit", false);
    show_menu_buttons(true);
}

// An object added here is both hidden by Exit() and brought back by ButtonNo(), so the two cannot
// drift apart.
void MainMenu_HS::show_menu_buttons(bool shown) {
    mission::set_shown(play, "play", shown);
    mission::set_shown(feedback, "feedback", shown);
    mission::set_shown(exitbt, "exitbt", shown);
    mission::set_shown(miniadicon, "miniadicon", shown);
}
