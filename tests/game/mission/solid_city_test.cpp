// The cities' buildings stand in the way: every building of "City" stops a
// look straight down at its roof (its roof cap, at most half a unit above the
// body) and one along the street at its wall, in both gameplay scenes, so
// forms, enemies and rockets cannot pass through them.
#include "tests/support/CityFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <optional>

namespace {

// The first static thing along the ray (moving bodies such as droids are looked past).
std::optional<ish::RayHit> first_static(ish::PhysicsWorld& physics, glm::vec3 origin, glm::vec3 direction, float reach) {
    for (int tries = 0; tries < 8; ++tries) {
        std::optional<ish::RayHit> hit = physics.raycast(origin, direction, reach, ish::kAllLayers, false);
        if (!hit || !hit->rigidbody) return hit;
        reach -= hit->distance + 0.05f;
        origin = hit->point + direction * 0.05f;
    }
    return std::nullopt;
}

class SolidCityTest : public ish::testing::CityTest {
protected:
    void check_buildings(int level, std::string_view scene) {
        load(level, scene);
        ish::PhysicsWorld* physics = engine().get<ish::PhysicsWorld>();
        ASSERT_NE(physics, nullptr);
        int buildings = 0;
        for (const ish::Transform* child : object("City").transform().children()) {
            const ish::SceneObject& b = child->object();
            // The bodies: "Building12", not its parts ("Building12Roof").
            if (b.name.rfind("Building", 0) != 0 || b.name.find_first_not_of("0123456789", 8) != std::string::npos) continue;
            ++buildings;
            const glm::vec3 centre = child->position();
            const glm::vec3 half = child->lossy_scale() * 0.5f;
            SCOPED_TRACE(std::string(scene) + " " + b.name);
            // Down onto the roof.
            const auto roof = first_static(*physics, centre + glm::vec3(0, half.y + 40.0f, 0), {0, -1, 0}, 100.0f);
            ASSERT_TRUE(roof.has_value());
            EXPECT_GE(roof->point.y, centre.y + half.y - 0.05f);
            EXPECT_LE(roof->point.y, centre.y + half.y + 0.55f);
            // Into the west wall, from just outside it at a form's height.
            const glm::vec3 outside{centre.x - half.x - 1.0f, 1.5f, centre.z};
            const auto wall = first_static(*physics, outside, {1, 0, 0}, 2.0f * half.x + 2.0f);
            ASSERT_TRUE(wall.has_value());
            EXPECT_NEAR(wall->point.x, centre.x - half.x, 0.05f);
            EXPECT_NEAR(wall->normal.x, -1.0f, 1e-3f);
        }
        EXPECT_GT(buildings, 100);
    }
};

TEST_F(SolidCityTest, EveryBuildingOfBothCitiesIsSolid) {
    check_buildings(0, "The City 1");
    TearDown();
    SetUp();
    check_buildings(10, "The City 3");
}

}  // namespace
