// The bike form's wheels spin with its controller's speed, by the physics
// step length rather than the frame time.
#include "PlayerCity.h"

#include "game/player/Transformback_Tire.h"
#include "kits/vehicles/BikeController.h"

using namespace playercity;

namespace {

class BikeWheelTest : public PlayerCityTest {};

TEST_F(BikeWheelTest, WheelsTurnByStepTimesTenTimesSpeedEachFrame) {
    load(5);
    request("bike");
    run_until([&] { return active("bike"); }, 4.0);
    ish::Input::current().push_key("w", true);
    run(1.5);
    auto& bike = *object("bike").get_component<ish::BikeController>();
    ish::Transform& wheel = object("FrontWheel").transform();
    ASSERT_GT(bike.current_speed(), 5.0f);
    for (double dt : {1.0 / 60.0, 1.0 / 30.0}) {
        SCOPED_TRACE(dt);
        const glm::quat before = wheel.local_rotation();
        engine().step(dt);
        // The speed the wheel read this frame is the one of this frame's last physics step.
        const float want = static_cast<float>(engine().clock.fixed_step * 10.0) * bike.current_speed();
        const glm::quat turn = glm::inverse(before) * wheel.local_rotation();
        const float got = glm::degrees(2.0f * std::atan2(turn.x, turn.w));
        EXPECT_NEAR(got, want, 0.05f) << "about its own X axis, the same at any frame rate";
        EXPECT_NEAR(turn.y, 0.0f, 1e-5f);
        EXPECT_NEAR(turn.z, 0.0f, 1e-5f);
    }
    ish::Input::current().push_key("w", false);
}

}  // namespace
