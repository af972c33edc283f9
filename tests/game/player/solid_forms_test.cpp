// Solid forms in "The City 1": every form, driven or flown straight at a
// wall, stops at it instead of passing into it, in every frame, and the
// follow camera never has the wall between itself and the form; a form that
// a transformation puts where a wall stands is moved clear of it.
#include "PlayerCity.h"

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"

#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <vector>

using namespace playercity;

namespace {

class SolidFormsTest : public PlayerCityTest {
protected:
    void SetUp() override {
        PlayerCityTest::SetUp();
        load(5);
        start_mission();
    }

    void become(const std::string& form) {
        if (current().name == form) return;
        request(form);
        run_until([&] { return current().name == form && current().active_in_hierarchy(); }, 6.0);
        run(0.2);
    }

    // A wall of the test's own across the current form's way: 60 wide,
    // 80 tall, 4 deep, its near face `ahead` units in front of the form.
    ish::SceneObject& wall_ahead(float ahead) {
        const ish::Transform& f = current().transform();
        const glm::vec3 forward = glm::normalize(glm::vec3(f.forward().x, 0.0f, f.forward().z));
        ish::SceneObject& w = engine().create_object("TestWall");
        w.transform().set_position(f.position() + forward * (ahead + 2.0f) + glm::vec3(0, 40, 0));
        w.transform().set_rotation(glm::quatLookAtLH(forward, glm::vec3(0, 1, 0)));
        w.add_component<ish::BoxCollider>().set_size({60, 80, 4});
        return w;
    }

    static const ish::Collider* body_of(const ish::SceneObject& o) {
        for (const ish::Collider* c : o.get_components<ish::Collider>()) {
            if (!c->is_trigger()) return c;
        }
        return nullptr;
    }
    ish::QueryFilter statics_but(const ish::SceneObject& o) {
        ish::QueryFilter f;
        f.static_only = true;
        f.ignore = &o;
        return f;
    }
    // The current form, in play, overlaps a static collider by more than
    // resting on it (a form waiting hidden for its turn is not in play).
    bool in_wall() {
        const ish::Collider* body = body_of(current());
        return body != nullptr && current().active_in_hierarchy() &&
               !ish::PhysicsWorld::current().penetrations(*body, statics_but(current()), 0.1f).empty();
    }
    // A static collider lies between the camera and the form's centre.
    bool camera_blocked() {
        const ish::Collider* body = body_of(current());
        if (body == nullptr || !current().active_in_hierarchy()) return false;
        const glm::vec3 eye = object("Main Camera").transform().position();
        const glm::vec3 line = body->world_center() - eye;
        return ish::PhysicsWorld::current()
            .sphere_cast(eye, 0.01f, line, glm::length(line), statics_but(current()))
            .has_value();
    }
    // Runs `n` frames; false (with the frame named) at the first frame a wall
    // holds the form or hides it.
    ::testing::AssertionResult solid_for(int n) {
        for (int f = 0; f < n; ++f) {
            frame();
            if (in_wall()) return ::testing::AssertionFailure() << current().name << " in a wall at frame " << f;
            if (camera_blocked()) return ::testing::AssertionFailure() << current().name << " hidden at frame " << f;
        }
        return ::testing::AssertionSuccess();
    }
    // How far the form has come toward the wall's face from `start`.
    static float along(const glm::vec3& start, const glm::vec3& now, const ish::SceneObject& wall) {
        const glm::vec3 toward = wall.transform().forward();
        return glm::dot(now - start, toward);
    }
};

TEST_F(SolidFormsTest, EachFormDrivenOrFlownAtAWallStopsAtIt) {
    struct Row {
        const char* form;
        bool fly;       // take off and let the form's mover cruise it there
        float reach;    // how far the form's collider reaches ahead of its origin (about)
    };
    const std::vector<Row> rows = {
        {"robot", false, 1.2f}, {"leopard", false, 2.6f}, {"bike", false, 1.2f},
        {"helicopter", true, 5.8f}, {"plane", true, 5.4f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form);
        become(row.form);
        ish::SceneObject& wall = wall_ahead(12.0f);
        const glm::vec3 start = current().transform().position();
        // On the ground the forward key; in the air the mover cruises it on.
        if (row.fly) fly(true);
        else ish::Input::current().push_key("w", true);
        EXPECT_TRUE(solid_for(300));
        if (!row.fly) ish::Input::current().push_key("w", false);
        frame();
        const float came = along(start, current().transform().position(), wall);
        EXPECT_LT(came, 12.0f - row.reach + 0.3f) << "stopped at the wall";
        EXPECT_GT(came, 12.0f - row.reach - 3.0f) << "and it did go up to it";
        if (row.fly) fly(false);
        engine().destroy(wall);
        frames(2);
    }
}

TEST_F(SolidFormsTest, AFormPutWhereAWallStandsIsMovedClearOfIt) {
    // The robot walks up to a tall wall; the helicopter appears 24 above it,
    // its rotor reaching into the wall, and is moved out along the way back.
    ish::SceneObject& wall = wall_ahead(6.0f);
    ish::Input::current().push_key("w", true);
    run(2.0);
    ish::Input::current().push_key("w", false);
    frame();
    const glm::vec3 robot_at = current().transform().position();
    request("helicopter");
    EXPECT_TRUE(solid_for(4 * 60));
    ASSERT_EQ(current().name, "helicopter");
    const glm::vec3 heli_at = current().transform().position();
    EXPECT_NEAR(heli_at.y, robot_at.y + 24.0f, 0.2f) << "lifted as the sequence says";
    EXPECT_LT(along(robot_at, heli_at, wall), -1.0f) << "moved back from the wall";
    // And from the helicopter back to the robot, and on to the plane.
    for (const char* next : {"robot", "plane"}) {
        request(next);
        EXPECT_TRUE(solid_for(5 * 60)) << next;
        EXPECT_EQ(current().name, next);
    }
}

}  // namespace
