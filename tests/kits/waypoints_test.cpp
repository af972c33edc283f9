// The waypoint kit: paths from child objects and the follower that walks them.
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "kits/waypoints/WaypointFollower.h"
#include "kits/waypoints/WaypointPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace ish;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class WaypointTest : public ::testing::Test {
protected:
    void SetUp() override { log_set_quiet(true); }
    Engine engine{EngineConfig{}};

    WaypointPath& make_path(const std::vector<glm::vec3>& points, glm::vec3 origin = glm::vec3(0.0f)) {
        SceneObject& root = engine.create_object("Path");
        root.transform().set_position(origin);
        for (std::size_t i = 0; i < points.size(); ++i) {
            SceneObject& p = engine.create_object("P" + std::to_string(i), &root);
            p.transform().set_local_position(points[i]);
        }
        return root.add_component<WaypointPath>();
    }

    WaypointFollower& make_walker(glm::vec3 at, float speed) {
        SceneObject& o = engine.create_object("Walker");
        o.transform().set_position(at);
        auto& f = o.add_component<WaypointFollower>();
        f.speed = speed;
        return f;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }
};

TEST_F(WaypointTest, PathPointsAreTheChildrenInWorldSpace) {
    WaypointPath& path = make_path({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, glm::vec3(5, 1, 0));
    const std::vector<glm::vec3> pts = path.points();
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0], glm::vec3(5, 1, 0));
    EXPECT_EQ(pts[2], glm::vec3(15, 1, 10));
    EXPECT_EQ(path.count(), 3);
}

TEST_F(WaypointTest, WalksEachStretchLandsOnWaypointsAndStopsAtTheEndOfAnOpenPath) {
    WaypointPath& path = make_path({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
    // 6 units/s at 60 frames/s: 0.1 a frame, so 10 frames a stretch.
    WaypointFollower& f = make_walker(glm::vec3(0, 0, 0), 6.0f);
    f.set_path(path, false);
    frames(1);  // at the first waypoint already: heads for the second
    EXPECT_EQ(f.next_point(), 1);
    frames(5);
    EXPECT_NEAR(f.transform().position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(glm::dot(f.transform().forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-5f) << "faces the waypoint ahead";
    frames(5);
    EXPECT_EQ(f.transform().position(), glm::vec3(1, 0, 0)) << "lands exactly";
    EXPECT_EQ(f.next_point(), 2);
    EXPECT_NEAR(glm::dot(f.transform().forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-5f) << "turns to the next stretch";
    frames(30);
    EXPECT_EQ(f.transform().position(), glm::vec3(1, 0, 1));
    EXPECT_FALSE(f.following()) << "an open path ends at its last waypoint";
}

TEST_F(WaypointTest, AClosedPathGoesRoundAgain) {
    WaypointPath& path = make_path({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
    WaypointFollower& f = make_walker(glm::vec3(0, 0, 0), 6.0f);
    f.set_path(path, false);
    f.set_close_path(true);
    // 1 + 1 + sqrt(2) units round the loop: about 35 frames, then on again.
    frames(36);
    EXPECT_TRUE(f.following());
    EXPECT_EQ(f.next_point(), 1);
    frames(2);
    EXPECT_GT(f.transform().position().x, 0.0f);
}

TEST_F(WaypointTest, PauseHoldsResumeGoesOnAndSpeedChanges) {
    WaypointPath& path = make_path({{0, 0, 0}, {100, 0, 0}});
    WaypointFollower& f = make_walker(glm::vec3(0, 0, 0), 6.0f);
    f.set_path(path, false);
    frames(11);
    const float x = f.transform().position().x;
    EXPECT_NEAR(x, 1.0f, 1e-4f);
    engine.call(f, "Pause");
    frames(10);
    EXPECT_EQ(f.transform().position().x, x);
    engine.call(f, "ChangeSpeed", 12.0f);
    engine.call(f, "Resume");
    frames(10);
    EXPECT_NEAR(f.transform().position().x, x + 2.0f, 1e-4f);
    // A stopped game clock stops the walk too.
    engine.clock.time_scale = 0.0;
    frames(10);
    EXPECT_NEAR(f.transform().position().x, x + 2.0f, 1e-4f);
}

TEST_F(WaypointTest, FacesThePathAgainAfterSomethingElseTurnedIt) {
    WaypointPath& path = make_path({{0, 0, 0}, {100, 0, 0}});
    WaypointFollower& f = make_walker(glm::vec3(0, 0, 0), 6.0f);
    f.set_path(path, false);
    frames(5);
    f.transform().look_at(glm::vec3(0, 0, 50));  // an enemy turning to aim
    frames(1);
    EXPECT_NEAR(glm::dot(f.transform().forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-5f);
    // Pushed off the line: walks from where it is, toward the same waypoint.
    f.transform().set_position(glm::vec3(50, 0, 30));
    frames(1);
    const glm::vec3 to = glm::normalize(glm::vec3(100, 0, 0) - glm::vec3(50, 0, 30));
    EXPECT_NEAR(glm::dot(f.transform().forward(), to), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(f.transform().position(), glm::vec3(50, 0, 30) + to * 0.1f), 0.0f, 1e-4f);
}

TEST_F(WaypointTest, AfterAChangeBetweenStepsWalksAndFacesFromWhereItStands) {
    // Each row changes the walker between two steps of a long stretch; the
    // step after it goes from where the object then stands, toward the point
    // it then heads for, by speed x frame time, and faces that point.
    struct Row {
        const char* name;
        std::function<void(WaypointFollower&)> change;
        glm::vec3 heading;  // the point headed for after the change
        float step;
    } rows[] = {
        {"nothing", [](WaypointFollower&) {}, {100, 0, 0}, 0.1f},
        {"heads for another point", [](WaypointFollower& f) { f.set_next_point(2); }, {100, 0, 100}, 0.1f},
        {"goes faster", [](WaypointFollower& f) { f.ChangeSpeed(12.0f); }, {100, 0, 0}, 0.2f},
        {"turned while it did not orient",
         [this](WaypointFollower& f) {
             f.set_orient_to_path(false);
             frames(1);
             f.transform().look_at(glm::vec3(-50, 0, 0));
             f.set_orient_to_path(true);
         },
         {100, 0, 0}, 0.1f},
        {"turned away and back",
         [](WaypointFollower& f) {
             const glm::quat was = f.transform().rotation();
             f.transform().look_at(glm::vec3(0, 0, -50));
             f.transform().set_rotation(was);
         },
         {100, 0, 0}, 0.1f},
        {"lifted and put back",
         [](WaypointFollower& f) {
             const glm::vec3 was = f.transform().position();
             f.transform().set_position(was + glm::vec3(0, 3, 0));
             f.transform().set_position(was);
         },
         {100, 0, 0}, 0.1f},
    };
    for (const Row& r : rows) {
        WaypointPath& path = make_path({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}});
        WaypointFollower& f = make_walker(glm::vec3(0, 0, 0), 6.0f);
        f.set_path(path, false);
        frames(5);
        r.change(f);
        const glm::vec3 from = f.transform().position();
        const glm::vec3 to = glm::normalize(r.heading - from);
        frames(1);
        EXPECT_NEAR(glm::distance(f.transform().position(), from + to * r.step), 0.0f, 1e-4f) << r.name;
        EXPECT_NEAR(glm::dot(f.transform().forward(), to), 1.0f, 1e-5f) << r.name;
        engine.destroy(f.object());
        engine.destroy(path.object());
        frames(1);  // gone at the end of the frame
    }
}

TEST_F(WaypointTest, CurvedPathPassesThroughEveryWaypoint) {
    WaypointPath& path = make_path({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    for (bool closed : {false, true}) {
        const std::vector<glm::vec3> curve = path.curve_points(closed, 8);
        EXPECT_EQ(curve.size(), closed ? 33u : 25u);
        for (const glm::vec3& w : path.points()) {
            float best = 1e9f;
            for (const glm::vec3& c : curve) best = std::min(best, glm::distance(c, w));
            EXPECT_LT(best, 1e-4f) << "closed " << closed;
        }
        EXPECT_EQ(curve.back(), closed ? curve.front() : glm::vec3(0, 0, 10));
        // Smooth: no step of the curve turns sharply.
        for (std::size_t i = 2; i < curve.size(); ++i) {
            const glm::vec3 a = glm::normalize(curve[i - 1] - curve[i - 2]);
            const glm::vec3 b = glm::normalize(curve[i] - curve[i - 1]);
            EXPECT_GT(glm::dot(a, b), 0.8f) << "at " << i;
        }
    }
    // A follower on the curved path ends on the last waypoint.
    WaypointFollower& f = make_walker(glm::vec3(0, 0, 0), 30.0f);
    f.set_path(path, true);
    frames(120);
    EXPECT_FALSE(f.following());
    EXPECT_NEAR(glm::distance(f.transform().position(), glm::vec3(0, 0, 10)), 0.0f, 1e-4f);
}

TEST_F(WaypointTest, SceneFollowerTakesItsPathWhenItStartsAndSetPathByName) {
    WaypointPath& a = make_path({{0, 0, 0}, {0, 0, 50}});
    WaypointPath& b = make_path({{0, 0, 0}, {50, 0, 0}});
    WaypointFollower& f = make_walker(glm::vec3(0, 0, 0), 6.0f);
    f.path = Ref<WaypointPath>(&a);
    frames(11);
    EXPECT_NEAR(f.transform().position().z, 1.0f, 1e-4f);
    // A new path starts from its first waypoint: back to the origin, then along x.
    engine.call(f, "SetPath", Ref<SceneObject>(&b.object()));
    frames(10);
    EXPECT_NEAR(glm::distance(f.transform().position(), glm::vec3(0, 0, 0)), 0.0f, 1e-4f);
    frames(10);
    EXPECT_NEAR(f.transform().position().x, 1.0f, 1e-4f);
    // Placed along a loop, a walker goes on from where it stands.
    WaypointPath& loop = make_path({{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}});
    WaypointFollower& g = make_walker(glm::vec3(20, 0, 0), 6.0f);
    g.path = Ref<WaypointPath>(&loop);
    g.close_path = true;
    g.start_point = 2;
    frames(11);
    EXPECT_NEAR(glm::distance(g.transform().position(), glm::vec3(20, 0, 1.1f)), 0.0f, 1e-4f);
    // An empty path leaves the follower standing.
    WaypointPath& empty = make_path({});
    f.set_path(empty, false);
    const glm::vec3 here = f.transform().position();
    frames(5);
    EXPECT_EQ(f.transform().position(), here);
    EXPECT_FALSE(f.following());
}

}  // namespace
