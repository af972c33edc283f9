#pragma once
// The name of the robot the selection camera heads for, under the robots:
// every frame `caption` shows the entry of `names` at CameraController's
// `count` (nothing when the list is shorter).
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

class SelectionCaption : public ish::Component {
public:
    std::vector<std::string> names;  // one per robot, in robot order
    ish::Ref<ish::Text> caption;

    void update() override;
};
