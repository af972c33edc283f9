/*
 * Turns a window size into a scale and a rectangle in canvas units, and keeps the canvas enrolled
 * with the UI from awake() to on_destroy().
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>

namespace ish {

ISH_REGISTER_TYPE(Canvas) {
    t.field("sorting_order", &Canvas::sorting_order);
    t.field("reference_resolution", &Canvas::reference_resolution);
    t.field("match", &Canvas::match);
}

float Canvas::scale_factor(glm::vec2 screen) const {
    // Negated comparisons also catch NaN, which would otherwise reach the divisions below.
    if (!(reference_resolution.x > 0.0f) || !(reference_resolution.y > 0.0f) || !(screen.x > 0.0f) ||
        !(screen.y > 0.0f)) {
        return 1.0f;
    }
    const float m = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.5f;
    const float by_width = std::log2(screen.x / reference_resolution.x);
    const float by_height = std::log2(screen.y / reference_resolution.y);
    // Blending logarithms balances opposite changes: at match 0.5, twice the reference width and
    // half its height give 2^(1 - 2 × 0.5) = 1.
    return std::exp2(by_width + (by_height - by_width) * m);
}

ScreenRect Canvas::canvas_rect(glm::vec2 screen) const {
    return ScreenRect{glm::vec2(0.0f), screen / scale_factor(screen)};
}

void Canvas::awake() {
    if (UI* ui = Engine::current().get<UI>()) ui->track(*this);
}

void Canvas::on_destroy() {
    if (Engine* e = Engine::current_or_null()) {
        if (UI* ui = e->get<UI>()) ui->untrack(*this);
    }
}

}  // namespace ish
