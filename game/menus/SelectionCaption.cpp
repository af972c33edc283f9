/*
 * Polls the static CameraController::count each frame, so the caption follows the selection
 * without being notified.
 */
#include "game/menus/SelectionCaption.h"

#include "engine/core/Registry.h"
#include "game/menus/CameraController.h"

ISH_REGISTER_TYPE(SelectionCaption) {
    t.field("names", &SelectionCaption::names);
    t.field("caption", &SelectionCaption::caption);
}

void SelectionCaption::update() {
    ish::Text& text = caption.require("caption");
    const int i = CameraController::count;
    // With three names, counts 0 to 2 show a name, while -1 or 3 clears the caption.
    text.text = i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)] : std::string();
}
