/*
 * Steps through a ring of scene objects and mirrors the position into the settings store. Stepping
 * relies on shown_ alone, so a key changed elsewhere is logged by update() but does not move the
 * selection.
 */
#include "game/extras/HorseSelection.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"

ISH_REGISTER_TYPE(HorseSelection) {
    t.field("horses", &HorseSelection::horses);
    t.op("NextHorse", &HorseSelection::NextHorse);
    t.op("PreviousHorse", &HorseSelection::PreviousHorse);
}

namespace {
constexpr const char* kKey = "SelectedHorse";
}

void HorseSelection::start() {
    ish::Engine::current().store().set_int(kKey, 0);
    shown_ = 0;
    for (std::size_t i = 0; i < horses.size(); ++i) {
        if (ish::SceneObject* o = horses[i].get()) o->set_active(i == 0);
    }
}

void HorseSelection::update() {
    const int value = ish::Engine::current().store().get_int(kKey);
    // The flag gets the first value logged even if it equals the initial logged_ of -1.
    if (!any_logged_ || value != logged_) {
        ish::logf("SelectedHorse {}", value);
        logged_ = value;
        any_logged_ = true;
    }
}

void HorseSelection::show(int index) {
    const int n = static_cast<int>(horses.size());
    if (n == 0) return;
    // In C++ the remainder of a negative number is not positive, hence the added n: with 3
    // entries, -1 becomes (-1 + 3) % 3 = 2, and 3 becomes 0.
    index = ((index % n) + n) % n;
    if (index == shown_) return;
    for (int i = 0; i < n; ++i) {
        if (ish::SceneObject* o = horses[static_cast<std::size_t>(i)].get()) o->set_active(i == index);
    }
    shown_ = index;
    ish::Engine::current().store().set_int(kKey, index);
}

void HorseSelection::NextHorse() { show(shown_ + 1); }

void HorseSelection::PreviousHorse() { show(shown_ - 1); }
