#pragma once
// What the combat tests set up alike: the small combat asset folder of
// tests/game/enemies/data (templates such as TestBoom, TestWreck, WreckCar,
// TestSoldier, TestRocket), references to templates as fields hold them, the
// gameplay scenes' kill counter, and a level of "The City 1" with its
// mission under way.
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "game/mission/GlobalScripts.h"
#include "game/player/RoboTransformControler.h"
#include "game/player/RocketColisionChecker.h"

#include <cstdint>
#include <string>

namespace ish::testing {

// An engine on the combat asset folder (headless, store in memory).
inline EngineConfig combat_config(uint64_t seed = 1) {
    EngineConfig c;
    c.asset_dir = std::string(ISH_TEST_DATA) + "/game/enemies/data/assets";
    c.seed = seed;
    return c;
}

// An engine on the game's own assets.
inline EngineConfig game_config(uint64_t seed = 1) {
    EngineConfig c;
    c.asset_dir = std::string(ISH_SOURCE_DIR) + "/assets";
    c.seed = seed;
    return c;
}

// The template `name` of the engine's prefabs, as a template field holds it.
inline Ref<SceneObject> template_ref(Engine& engine, const char* name) {
    return Ref<SceneObject>(const_cast<SceneObject*>(&engine.prefab(name)));
}

// The wreck templates of the kill counter, by the kind of target destroyed.
struct Wrecks {
    const char* car;
    const char* droid;
    const char* robot;
    const char* tank;
    const char* mech;
};

// The "Controls" object (tag "controls") with the kill counter the gameplay
// scenes carry: `explosion` where a target goes up, `wrecks` left behind.
// The count starts at 0.
inline RocketColisionChecker& add_kill_counter(Engine& engine, const char* explosion, const Wrecks& wrecks) {
    RoboTransformControler::carshitcount = 0;
    SceneObject& controls = engine.create_object("Controls");
    controls.set_tag("controls");
    auto& checker = controls.add_component<RocketColisionChecker>();
    checker.bulletCarExplosion = template_ref(engine, explosion);
    checker.dummyCar = template_ref(engine, wrecks.car);
    checker.dummydroid = template_ref(engine, wrecks.droid);
    checker.robotDummy = template_ref(engine, wrecks.robot);
    checker.tankDummy = template_ref(engine, wrecks.tank);
    checker.mechroboDummy = template_ref(engine, wrecks.mech);
    return checker;
}

// Loads "The City 1" (of an engine on the game's assets) at `level`, runs
// through the briefing hold (6 s of real time) and starts the mission as its
// start button does. The scene's "Controls", or nullptr when it has none.
inline SceneObject* start_city_level(Engine& engine, int level) {
    constexpr double kFrame = 1.0 / 60.0;
    GlobalScripts::CurrLevelIndex = level;
    engine.scenes().read_build_order();
    engine.scenes().load_now("The City 1");
    for (int i = 0; i < 6 * 60; ++i) engine.step(kFrame);
    SceneObject* controls = engine.find("Controls");
    if (controls != nullptr) engine.call(*controls->find_component("startmission"), "StartMission");
    return controls;
}

}  // namespace ish::testing
