#pragma once
// The city fixture (tests/support/CityFixture.h) for the player's forms:
// "The City 1" loaded past the briefing hold, with helpers to ask for forms,
// fly and read what the player sees: the current form, the follow camera,
// the joystick.
#include "engine/physics/RigidBody.h"
#include "kits/camera/FollowCamera.h"
#include "kits/touch/VirtualJoystick.h"
#include "tests/support/CityFixture.h"

#include <cmath>
#include <string>

namespace playercity {

using ish::testing::kFrame;

class PlayerCityTest : public ish::testing::CityTest {
protected:
    // Loads the gameplay scene ("The City 1" unless named) at `level` and
    // runs through the briefing hold, so the game clock runs.
    void load(int level, std::string_view scene = "The City 1") {
        CityTest::load(level, scene);
        run(5.05);
        ASSERT_EQ(engine_->clock.time_scale, 1.0) << "the briefing hold is over";
    }

    ish::SceneObject& current() { return *controller().getcurrent_objplayer().get(); }
    ish::FollowCamera& camera() { return *object("Main Camera").get_component<ish::FollowCamera>(); }
    ish::VirtualJoystick& stick() { return *object("playerjoystick").get_component<ish::VirtualJoystick>(); }

    // A form button's request, as its click binding makes it.
    void request(const std::string& form) {
        ASSERT_TRUE(engine_->call(controller(), "start_transformationto_Obj", form)) << form;
    }
    void fly(bool on) { ASSERT_TRUE(engine_->call(controller(), "onflymode", on)); }

    // Times the transformation sound was started so far.
    std::size_t transform_sounds() {
        return ish::Audio::current().recording()->count(ish::AudioEvent::Kind::OneShot, "transform_whine");
    }
};

inline void expect_vec(const glm::vec3& got, const glm::vec3& want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what << " x";
    EXPECT_NEAR(got.y, want.y, tolerance) << what << " y";
    EXPECT_NEAR(got.z, want.z, tolerance) << what << " z";
}

// The difference of two headings in degrees, in -180..180.
inline float angle_between(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

}  // namespace playercity
