/*
 * Takes the player from the splash to the main menu and records the advert choice on the way.
 * start() launches LoadPictures(), which heads for the menu when consent is stored and otherwise
 * brings up the first consent page, whose buttons lead on to accept() or On_withdraw(). All ways
 * out set leaving_, which makes later answers and page changes do nothing. The choice goes both to
 * the settings store and, through tell_adverts(), to the facade.
 */
#include "game/startup/AdsConsentFirstController.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"
#include "game/services/VantiroAds.h"
#include "game/startup/StartupFiles.h"

#include <filesystem>

ISH_REGISTER_TYPE(AdsConsentFirstController) {
    t.field("Splash", &AdsConsentFirstController::Splash);
    t.field("ConsentPage1", &AdsConsentFirstController::ConsentPage1);
    t.field("ConsentPage2", &AdsConsentFirstController::ConsentPage2);
    t.field("splashImage", &AdsConsentFirstController::splashImage);
    t.field("consentImage1", &AdsConsentFirstController::consentImage1);
    t.field("consentImage2", &AdsConsentFirstController::consentImage2);
    t.field("splashSeconds", &AdsConsentFirstController::splashSeconds);
    t.field("menuDelay", &AdsConsentFirstController::menuDelay);
    t.op("LoadPictures", &AdsConsentFirstController::LoadPictures);
    t.op("On_consentokbutton", &AdsConsentFirstController::On_consentokbutton);
    t.op("On_consentokMainbutton", &AdsConsentFirstController::On_consentokMainbutton);
    t.op("On_withdraw", &AdsConsentFirstController::On_withdraw);
    t.op("ShowDetails", &AdsConsentFirstController::ShowDetails);
    t.op("ShowQuestion", &AdsConsentFirstController::ShowQuestion);
    // invoke() starts this operation by name, so the string must match the one in LoadPictures()
    // and accept().
    t.op("LoadMainMenu", &AdsConsentFirstController::LoadMainMenu);
}

namespace {

constexpr const char* kConsentKey = "ConsentAd";

// Tells the advert facade (when the scene has one) what the player chose,
// and asks for the large banner when consent is given. A missing facade
// costs the banner only, never the way on to the menu.
void tell_adverts(bool consent) {
    VantiroAds* ads = VantiroAds::Instance();
    if (ads == nullptr) {
        ish::log("no advert facade on the start-up screen; no banner");
        return;
    }
    ads->userConsent = consent;
    if (consent) ish::Engine::current().call(*ads, "ShowBigBannerTopLeft");
}

}  // namespace

void AdsConsentFirstController::set_picture(const ish::Ref<ish::Image>& image, std::string_view field,
                                            std::string_view file) {
    ish::Image* target = image.get();
    if (target == nullptr) {
        ish::logf("AdsConsentFirstController: {} is not set; {} is not shown", field, file);
        return;
    }
    const std::optional<std::string> relative = startup::stored_relative_path(file);
    if (!relative) return;
    std::error_code ec;
    // The error_code form makes a file system error count as a missing file, so it ends in the log
    // line below and not in an exception that would stop the picture routine.
    if (!std::filesystem::is_regular_file(ish::Engine::current().platform().asset_dir / *relative, ec)) {
        ish::logf("start-up picture {} is missing", startup::file_address(*relative));
        return;
    }
    target->picture = *relative;
    target->colour = glm::vec4(1.0f);  // the picture as drawn, untinted
}

void AdsConsentFirstController::show_page(const ish::Ref<ish::SceneObject>& page) {
    for (const ish::Ref<ish::SceneObject>* p : {&Splash, &ConsentPage1, &ConsentPage2}) {
        // Pages are matched by the address of the member handle, not by the object it refers to.
        // The argument must therefore be Splash, ConsentPage1 or ConsentPage2 itself; a copy would
        // match none and hide all three. Pages the scene has not set are skipped.
        if (ish::SceneObject* o = p->get()) o->set_active(p == &page);
    }
}

void AdsConsentFirstController::start() {
    ish::logf("ConsentAd {}", ish::Engine::current().store().get_int(kConsentKey));
    start_routine(LoadPictures());
}

ish::Routine AdsConsentFirstController::LoadPictures() {
    set_picture(splashImage, "splashImage", startup::kSplashPicture);
    set_picture(consentImage1, "consentImage1", startup::kConsentPicture1);
    set_picture(consentImage2, "consentImage2", startup::kConsentPicture2);
    show_page(Splash);
    if (ish::Engine::current().store().get_int(kConsentKey) == 1) {
        // Set before the wait for the menu, so presses during those seconds are ignored.
        leaving_ = true;
        // The menu is queued before the adverts are told, so the way on does not depend on the
        // banner request.
        invoke("LoadMainMenu", menuDelay);
        tell_adverts(true);
        co_return;
    }
    co_await ish::wait_real_seconds(splashSeconds);
    // An answer given during the splash has already set leaving_; without this check the consent
    // page would come up over the way to the menu.
    if (!leaving_) show_page(ConsentPage1);
}

void AdsConsentFirstController::accept() {
    // Both accept buttons end up here, and a second press stops at this line, so the menu is
    // queued once.
    if (leaving_) return;
    leaving_ = true;
    // VantiroAds::awake() reads the same key, so a facade that wakes later starts with this
    // consent.
    ish::Engine::current().store().set_int(kConsentKey, 1);
    show_page(Splash);
    invoke("LoadMainMenu", menuDelay);
    tell_adverts(true);
}

void AdsConsentFirstController::On_consentokbutton() { accept(); }

void AdsConsentFirstController::On_consentokMainbutton() { accept(); }

void AdsConsentFirstController::On_withdraw() {
    if (leaving_) return;
    leaving_ = true;
    // LoadPictures() skips the consent pages only for a stored 1, so this 0 brings them back on
    // the next start.
    ish::Engine::current().store().set_int(kConsentKey, 0);
    tell_adverts(false);
    show_page(Splash);
    // Called directly and not through invoke(), so menuDelay does not apply.
    LoadMainMenu();
}

void AdsConsentFirstController::ShowDetails() {
    // Once the screen is leaving, the splash must stay up, so page changes are refused.
    if (!leaving_) show_page(ConsentPage2);
}

void AdsConsentFirstController::ShowQuestion() {
    if (!leaving_) show_page(ConsentPage1);
}

// Reached by name after menuDelay when consent is given, or directly from On_withdraw().
void AdsConsentFirstController::LoadMainMenu() { ish::Engine::current().scenes().load_scene(kMainMenuBuildIndex); }
