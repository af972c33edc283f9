/*
 * Bounds a saved level count and hands it to the shared unlock pass.
 */
#include "game/extras/HorselevelSelection.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/menus/MenuSupport.h"
#include "game/mission/GlobalScripts.h"

ISH_REGISTER_TYPE(HorselevelSelection) {
    t.field("levelsContent", &HorselevelSelection::levelsContent);
    t.field("levelOpen", &HorselevelSelection::levelOpen);
}

void HorselevelSelection::start() {
    // Replaces any levelOpen from the scene file, and must come before the pass that uses it.
    levelOpen = bound_count_key(ish::Engine::current().store(), "Horse1", 1, 5, 4);
    menus::unlock_pass(levelsContent, levelOpen, "levelsContent");
}
