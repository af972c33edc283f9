#pragma once
// The start-up screen ("StartUp", build index 0): the splash picture, and on
// a first run the two advert-consent pages.
//
// When it starts, its picture routine sets the three pictures from the asset
// folder behind the "GameId" prefix and shows the splash. With consent on
// record ("ConsentAd" = 1) the screen goes on from the splash: the large
// banner is asked for and build index 2 (the main menu) loads `menuDelay`
// seconds of game time later. Without it the splash stays `splashSeconds`
// of real time and the first consent page replaces it.
//
// Page 1 offers "accept" (On_consentokbutton) and the details (page 2);
// page 2 offers "accept" (On_consentokMainbutton), "no thanks" (On_withdraw)
// and back to page 1. Either accept stores "ConsentAd" = 1 and goes on as
// above; "no thanks" stores 0 and goes on to the main menu at once, with no
// banner, and the consent pages come back on the next start. Once the screen
// is leaving, further presses do nothing, so a double press cannot queue a
// second banner or load.
#include "engine/core/Component.h"
#include "engine/ui/Image.h"

#include <string_view>

class AdsConsentFirstController : public ish::Component {
public:
    ish::Ref<ish::SceneObject> Splash;        // the splash picture page
    ish::Ref<ish::SceneObject> ConsentPage1;  // the consent question
    ish::Ref<ish::SceneObject> ConsentPage2;  // the details, with "no thanks"
    ish::Ref<ish::Image> splashImage;         // where "UserSplash.jpg" is shown
    ish::Ref<ish::Image> consentImage1;       // "ConsentS1.jpg"
    ish::Ref<ish::Image> consentImage2;       // "ConsentS2.jpg"
    float splashSeconds = 1.5f;               // real seconds of splash before the consent pages
    float menuDelay = 4.0f;                   // game seconds from consent to the main menu

    static constexpr int kMainMenuBuildIndex = 2;

    void start() override;

    // The picture routine (started by start()).
    ish::Routine LoadPictures();
    // Accept on page 1 / on page 2: consent on record, then the main menu.
    void On_consentokbutton();
    void On_consentokMainbutton();
    // "No thanks": no consent, straight on to the main menu.
    void On_withdraw();
    // Page navigation.
    void ShowDetails();
    void ShowQuestion();
    // Loads build index 2.
    void LoadMainMenu();

    // The screen is on its way to the main menu.
    [[nodiscard]] bool leaving() const { return leaving_; }

private:
    // Consent given: store it, show the splash, banner, main menu later.
    void accept();
    // Shows exactly one of the three pages.
    void show_page(const ish::Ref<ish::SceneObject>& page);
    // Sets `image`'s picture to `file` behind the "GameId" prefix, untinted,
    // when the prefix is allowed and the file exists; else one log line, and
    // the image keeps the plain colour the scene gave it.
    static void set_picture(const ish::Ref<ish::Image>& image, std::string_view field, std::string_view file);

    bool leaving_ = false;
};
