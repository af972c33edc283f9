// The animal selection screen and its level screen: their saved keys.
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/extras/HorseSelection.h"

#include <gtest/gtest.h>

namespace {

// Takes one HorseSelection through a visit and checks that the stored index, the active entry and
// the diagnostic log line agree. The 2 left in the store is replaced by 0 on the first step, and
// the log capture is set up before that step so that its line is caught. Moving back from 0 wraps
// to 2, the last of three entries.
TEST(HorseSelection, KeepsTheShownEntryUnderSelectedHorse) {
    ish::Engine engine;
    engine.store().set_int("SelectedHorse", 2);  // from an earlier visit
    ish::SceneObject& screen = engine.create_object("Horses");
    std::vector<ish::Ref<ish::SceneObject>> entries;
    for (int i = 0; i < 3; ++i) entries.emplace_back(&engine.create_object("Horse" + std::to_string(i), &screen));
    auto& selection = screen.add_component<HorseSelection>();
    selection.horses = entries;
    ish::LogCapture log;
    engine.step(1.0 / 60.0);
    EXPECT_EQ(engine.store().get_int("SelectedHorse"), 0) << "every visit starts at the first entry";
    EXPECT_TRUE(entries[0]->active_self());
    EXPECT_FALSE(entries[1]->active_self());
    EXPECT_TRUE(log.contains("SelectedHorse 0"));

    selection.PreviousHorse();  // wraps to the last
    EXPECT_EQ(engine.store().get_int("SelectedHorse"), 2);
    EXPECT_TRUE(entries[2]->active_self());
    EXPECT_FALSE(entries[0]->active_self());
    // Forward wraps as well: 2 goes to 0, then to 1.
    selection.NextHorse();
    selection.NextHorse();
    EXPECT_EQ(engine.store().get_int("SelectedHorse"), 1);
    engine.step(1.0 / 60.0);
    engine.step(1.0 / 60.0);
    EXPECT_EQ(log.count("SelectedHorse 1"), 1u) << "the diagnostic line follows changes, not every frame";
}

}  // namespace
