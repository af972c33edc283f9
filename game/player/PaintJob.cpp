/*
 * Resolves a colour number, puts the matching material set on a named part and then shows that
 * colour's extra object. A part that cannot be dressed is logged and does not keep the extra from
 * being shown.
 */
#include "game/player/PaintJob.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/render/MaterialField.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/SettingsStore.h"
#include "game/player/ColourSkin.h"

ISH_REGISTER_TYPE(PaintJob) {
    t.field("colour", &PaintJob::colour);
    t.field("part", &PaintJob::part);
    t.field("Red", &PaintJob::Red);
    t.field("Green", &PaintJob::Green);
    t.field("Yellow", &PaintJob::Yellow);
    t.field("extras", &PaintJob::extras);
}

namespace {

// The object named `name` at or below `o`, depth first, or nullptr.
ish::SceneObject* named_below(ish::SceneObject& o, const std::string& name) {
    // The object itself is tested before its children, so of two objects with the same name the
    // first in depth-first order wins.
    if (o.name == name) return &o;
    for (ish::Transform* c : o.transform().children()) {
        if (ish::SceneObject* found = named_below(c->object(), name)) return found;
    }
    return nullptr;
}

}  // namespace

int PaintJob::chosen_colour() const {
    // 0 is a real colour, so a negative value stands for the saved choice.
    return colour >= 0 ? colour : ish::Engine::current().store().get_int("Robot");
}

void PaintJob::start() {
    const int c = chosen_colour();
    const auto* set = player::skin_for(c, {&Yellow, &Red, &Green});
    // Past this point c is 0, 1 or 2, so the cast to an unsigned index below cannot turn a
    // negative number into a huge one.
    if (set == nullptr) return;
    if (ish::SceneObject* target = named_below(object(), part)) {
        if (auto* renderer = target->get_component<ish::MeshRenderer>()) renderer->materials = *set;
        else ish::log("PaintJob on \"" + object().name + "\": \"" + part + "\" has no renderer");
    } else {
        ish::log("PaintJob on \"" + object().name + "\": no part \"" + part + "\"");
    }
    const auto index = static_cast<std::size_t>(c);
    // The list may be short: with one entry, colour 2 fails the size test and no extra is shown.
    if (index < extras.size() && !extras[index].empty()) {
        if (ish::SceneObject* extra = named_below(object(), extras[index])) extra->set_active(true);
        else ish::log("PaintJob on \"" + object().name + "\": no extra part \"" + extras[index] + "\"");
    }
}
