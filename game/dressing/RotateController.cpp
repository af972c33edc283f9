/*
 * Turns sideways pointer drags into yaw, with startPos carrying the last pointer position from one
 * update to the next.
 */
#include "game/dressing/RotateController.h"

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

ISH_REGISTER_TYPE(RotateController) {
    t.field("startPos", &RotateController::startPos);
}

void RotateController::update() {
    const ish::Input& input = ish::Input::current();
    float turn = 0.0f;
    if (input.pointer_down()) {
        startPos = input.pointer_position();
    } else if (input.pointer_held()) {
        const glm::vec2 now = input.pointer_position();
        turn = now.x - startPos.x;
        // Without this step the turn would build up: moving from x 100 to 130 gives 30 degrees,
        // then resting at 130 gives 0.
        startPos = now;
    } else if (input.pointer_up()) {
        startPos = glm::vec2(0.0f);
    }
    if (turn != 0.0f) transform().rotate(glm::vec3(0.0f, turn, 0.0f), ish::Space::World);
}
