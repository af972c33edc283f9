// The advert facade's singleton rules and the banner it keeps up.
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "game/services/VantiroAds.h"

#include <gtest/gtest.h>

using namespace ish;

namespace {

// The facade's handle is static and outlives an engine, so it is emptied first; otherwise one kept
// from an earlier test could pass for the first facade here.
TEST(VantiroAds, TheFirstFacadeIsTheInstanceAndALaterOneRemovesItself) {
    Engine engine;
    VantiroAds::_instance.reset();
    auto& first = engine.create_object("Ads").add_component<VantiroAds>();
    SceneObject& second_object = engine.create_object("Ads 2");
    second_object.add_component<VantiroAds>();
    // The lookup below waits for a frame to pass, and it expects the duplicate's whole object to
    // be gone, not just its component.
    engine.step(1.0 / 60.0);
    EXPECT_EQ(VantiroAds::Instance(), &first);
    EXPECT_EQ(engine.find("Ads 2"), nullptr);
}

TEST(VantiroAds, InstanceLooksTheFacadeUpWhenTheHandleIsEmpty) {
    Engine engine;
    EXPECT_EQ(VantiroAds::Instance(), nullptr);
    SceneObject& o = engine.create_object("Ads");
    o.set_active(false);  // never woken: still found among the loaded objects
    auto& facade = o.add_component<VantiroAds>();
    // Emptying the handle leaves Instance() nothing to return directly, so the facade has to come
    // from its search of the loaded objects.
    VantiroAds::_instance.reset();
    EXPECT_EQ(VantiroAds::Instance(), &facade);
    engine.destroy(o);
    engine.step(1.0 / 60.0);
    EXPECT_EQ(VantiroAds::Instance(), nullptr);
}

TEST(VantiroAds, AtMostOneBannerAndTheStandardOneFollowsTheSceneIndex) {
    Engine engine;
    VantiroAds::_instance.reset();
    auto& ads = engine.create_object("Ads").add_component<VantiroAds>();
    LogCapture log;
    EXPECT_FALSE(ads.banner_up());
    ads.SceneIndex = 3;
    ads.ShowSmartBanner();
    EXPECT_EQ(ads.banner_index(), 3);
    // The index is taken when the banner is shown: 3, then 5 replaces it, and a single HideBanner
    // ends both.
    ads.SceneIndex = 5;
    ads.ShowSmartBanner();
    EXPECT_EQ(ads.banner_index(), 5);
    ads.HideBanner();
    EXPECT_FALSE(ads.banner_up());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"ShowSmartBanner", "ShowSmartBanner", "HideBanner"}));
}

}  // namespace
