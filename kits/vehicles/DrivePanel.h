#pragma once
// What the on-screen vehicle panels share: four held buttons (throttle,
// brake, left, right), an optional joystick, and the keys and controller
// controls that map onto the same inputs. A panel gives input only while it
// is shown; hidden, it reads as all zero.
//
// Keys: W or Up throttles, S, Down or Space brakes (and then reverses), A or
// Left and D or Right steer. Controller: right trigger or A throttles, left
// trigger or B brakes, the left stick steers. A joystick pushed up throttles,
// pushed down brakes, pushed sideways steers. Where several drive one input
// the strongest wins.
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "kits/touch/VirtualJoystick.h"

namespace ish {

struct DriveInput {
    float throttle = 0.0f;  // 0..1
    float brake = 0.0f;     // 0..1
    float steer = 0.0f;     // -1 (left) .. 1 (right)
};

class DrivePanel : public Component {
public:
    Ref<Button> ThrottleButton;
    Ref<Button> BrakeButton;
    Ref<Button> LeftButton;
    Ref<Button> RightButton;
    Ref<VirtualJoystick> joystick;  // optional
    bool keyboard = true;           // keys and the controller drive it too

    // The driver's input this frame; all zero while the panel is hidden.
    [[nodiscard]] DriveInput input() const;
};

}  // namespace ish
