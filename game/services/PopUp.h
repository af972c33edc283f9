#pragma once
// A pop-up message: when enabled, shows pop_up_panel and writes text_to_show
// into pop_up_text. A missing reference stops it at that point.
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

#include <string>

class PopUp : public ish::Component {
public:
    ish::Ref<ish::SceneObject> pop_up_panel;
    std::string text_to_show;
    ish::Ref<ish::Text> pop_up_text;

    void on_enable() override;
};
