/*
 * Shows the advert icon on its own object and keeps reloading it. Enabling the component, or
 * another placement calling scene_enable_steps(), shows the icon and starts RefreshCycle(); the
 * disable steps hide it and end the cycle. The facade is looked up at each use, so the cycle goes
 * on through a time without one and picks up the next.
 */
#include "game/services/VantiroIconAd.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "game/services/VantiroAds.h"

ISH_REGISTER_TYPE(VantiroIconAd) { t.op("RefreshCycle", &VantiroIconAd::RefreshCycle); }

VantiroIconAd* VantiroIconAd::in_scene() {
    ish::Engine* engine = ish::Engine::current_or_null();
    return engine != nullptr ? engine->find_object_of_type<VantiroIconAd>() : nullptr;
}

void VantiroIconAd::scene_enable_steps() {
    if (VantiroIconAd* icon = in_scene()) icon->enable_steps();
}

void VantiroIconAd::scene_disable_steps() {
    if (VantiroIconAd* icon = in_scene()) icon->disable_steps();
}

void VantiroIconAd::enable_steps() {
    if (VantiroAds* ads = VantiroAds::Instance()) ads->ShowAdIcon(ish::Ref<ish::SceneObject>(&object()));
    stop_all_routines();
    start_routine(RefreshCycle());
    ish::log("VantiroIconAd OnEnable");
}

void VantiroIconAd::disable_steps() {
    if (VantiroAds* ads = VantiroAds::Instance()) ads->HideAdIcon(ish::Ref<ish::SceneObject>(&object()));
    stop_all_routines();
    ish::log("VantiroIconAdOnDisable");
}

ish::Routine VantiroIconAd::RefreshCycle() {
    for (;;) {
        // Counted from the enable steps, the icon goes down at 8 s, returns at 8.5 s and goes down
        // again at 16.5 s. The wait comes first because enable_steps() has just shown it.
        co_await ish::wait_seconds(8.0);
        if (VantiroAds* ads = VantiroAds::Instance()) ads->HideAdIcon(ish::Ref<ish::SceneObject>(&object()));
        co_await ish::wait_seconds(0.5);
        if (VantiroAds* ads = VantiroAds::Instance()) ads->ShowAdIcon(ish::Ref<ish::SceneObject>(&object()));
    }
}
