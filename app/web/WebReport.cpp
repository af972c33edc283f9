// What the browser page may ask the running game (page.js): its report, the
// same JSON that --report writes at the end of a run, taken now; and where an
// active UI element is on the screen, for a test that touches it as a player
// would.
#include "app/RunReport.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UI.h"

#include <emscripten.h>

#include <exception>
#include <string>

extern "C" EMSCRIPTEN_KEEPALIVE const char* ish_report_json() {
    static std::string text;
    text.clear();
    ish::Engine* engine = ish::Engine::current_or_null();
    if (engine == nullptr) return text.c_str();
    try {
        ish::RunReport::Json report = ish::RunReport::build(*engine, ish::RunReport::Json::array());
        report["end"] = "running";
        text = ish::RunReport::text(report);
    } catch (const std::exception& e) {
        text.clear();
    }
    return text.c_str();
}

// {"x": .., "y": .., "width": .., "height": ..}: the centre of the one active
// element named `name`, and the size of the screen it is laid out on (both
// in drawable pixels); empty when there is none, or more than one.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ish_ui_centre(const char* name) {
    static std::string text;
    text.clear();
    ish::Engine* engine = ish::Engine::current_or_null();
    if (engine == nullptr || name == nullptr) return text.c_str();
    ish::UI* ui = engine->get<ish::UI>();
    if (ui == nullptr) return text.c_str();
    const ish::SceneObject* found = nullptr;
    int matches = 0;
    for (ish::SceneObject* o : engine->all_objects()) {
        if (o->name != name || o->destroy_pending() || !o->active_in_hierarchy()) continue;
        found = o;
        ++matches;
    }
    if (matches != 1) return text.c_str();
    const auto centre = ui->centre(*found);
    if (!centre) return text.c_str();
    const auto screen = ui->screen_size();
    ish::RunReport::Json j;
    j["x"] = centre->x;
    j["y"] = centre->y;
    j["width"] = screen.x;
    j["height"] = screen.y;
    text = j.dump();
    return text.c_str();
}
