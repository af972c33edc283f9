// The weapon kit: the launcher's interval, ammunition, spread, owner and
// after-shot hook, its target lock and homing, the lock's HUD marker, and the
// projectile mover.
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "kits/weapons/DamageBase.h"
#include "kits/weapons/ProjectileMover.h"
#include "kits/weapons/WeaponLauncher.h"
#include "kits/weapons/WeaponLockDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace ish;

namespace {

// Sixty steps make one second of game time, so an interval of 0.5 is 30 frames and a speed of 10
// moves a shot one unit in 6 frames.
constexpr double kFrame = 1.0 / 60.0;

// Stands in for the game's controller: counts the after-shot calls.
class ShotHook : public Component {
public:
    // Goes up once per call, so a test can tell one call per shot from one call per projectile.
    int calls = 0;
    void onfirewithweaponsystem() { ++calls; }
};

}  // namespace

// Registers the method under its name as a string. The tests never call it themselves: the count
// rises when the launcher fires with a muzzle and an object tagged "controls" carries this
// component.
ISH_REGISTER_TYPE(ShotHook) { t.op("onfirewithweaponsystem", &ShotHook::onfirewithweaponsystem); }

namespace {

// The gun lives in the engine, while the projectile template is held by the fixture and is never
// placed in the scene. The launcher fires copies of it, so a test that changes the template's
// fields changes the rounds fired afterwards.
class WeaponKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_set_quiet(true);
        // The projectile template: a mover and a damage base, no body.
        round->add_component<ProjectileMover>().Speed = 10.0f;
        round->add_component<DamageBase>();
        SceneObject& gun_object = engine.create_object("Gun");
        launcher = &gun_object.add_component<WeaponLauncher>();
        // The launcher is handed a plain pointer here. `round` keeps ownership, so the template
        // has to stay alive for as long as the launcher may fire.
        launcher->Projectile = round.get();
    }
    Engine engine{EngineConfig{}};
    std::unique_ptr<SceneObject> round = std::make_unique<SceneObject>("Round");
    WeaponLauncher* launcher = nullptr;

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }
    std::vector<SceneObject*> rounds() const {
        std::vector<SceneObject*> out;
        for (SceneObject* o : engine.all_objects()) {
            // Copies carry the "(Clone)" suffix, which tells them from the template. Rounds
            // already marked for destruction are skipped, because they can stay listed until the
            // frame ends and would be counted again after the next shot.
            if (o->name == "Round(Clone)" && !o->destroy_pending()) out.push_back(o);
        }
        return out;
    }
};

TEST_F(WeaponKitTest, FiresOncePerIntervalWhileItHasAmmunition) {
    launcher->FireInterval = 0.5f;
    launcher->UnlimitedAmmo = false;
    launcher->Ammo = 3;
    frames(1);
    struct Step {
        int frames_before;
        bool fires;
    } steps[] = {{0, true}, {15, false}, {14, false}, {1, true}, {30, true}, {60, false}};
    int fired = 0;
    for (const Step& s : steps) {
        frames(s.frames_before);
        const bool did = launcher->fire();
        EXPECT_EQ(did, s.fires) << "at game time " << engine.clock.time;
        fired += did ? 1 : 0;
    }
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(launcher->Ammo, 0) << "the fourth shot had no ammunition";
    // This shot goes off at the same game time as the refused one, so a refusal costs no interval.
    // The count stays at 0 and does not go negative.
    launcher->UnlimitedAmmo = true;
    EXPECT_TRUE(launcher->fire());
    EXPECT_EQ(launcher->Ammo, 0);
}

TEST_F(WeaponKitTest, SpreadShotPassesOwnerAndSpeedAndCallsTheHookPerProjectile) {
    SceneObject& owner = engine.create_object("Owner");
    // Created now but not yet given to the launcher, so the first volley goes without a muzzle
    // while the "controls" object is already there. The missing muzzle is then the one reason for
    // the hook to stay silent.
    SceneObject& muzzle = engine.create_object("Muzzle", &launcher->object());
    muzzle.transform().set_local_position(glm::vec3(0, 1, 2));
    SceneObject& controls = engine.create_object("Controls");
    controls.set_tag("controls");
    auto& hook = controls.add_component<ShotHook>();
    launcher->Owner = &owner;
    launcher->SpreadCount = 3;
    launcher->SpreadAngle = 10.0f;
    launcher->LaunchSpeed = 25.0f;
    frames(1);

    // Without a muzzle: no hook.
    LogCapture logs;
    ASSERT_TRUE(launcher->fire());
    // A single fire() makes all three projectiles.
    EXPECT_EQ(rounds().size(), 3u);
    EXPECT_EQ(hook.calls, 0);
    EXPECT_EQ(logs.count("firebuttonin"), 0u);
    for (SceneObject* r : rounds()) {
        EXPECT_EQ(r->get_component<DamageBase>()->Owner.get(), &owner);
        // The launcher's LaunchSpeed of 25 has to replace the 10 set on the template.
        EXPECT_EQ(r->get_component<ProjectileMover>()->Speed, 25.0f);
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives
        // NaN, hence the clamp.
        const float angle = glm::degrees(std::acos(std::clamp(glm::dot(r->transform().forward(), glm::vec3(0, 0, 1)), -1.0f, 1.0f)));
        // The limit allows for up to 10 degrees on each of two axes. At the corner, where both are
        // full, they combine to about 10 * sqrt(2), or 14.1 degrees.
        EXPECT_LE(angle, 10.0f * std::sqrt(2.0f) + 1e-3f) << "within the spread";
        // Safe to do inside the loop, as rounds() returned its own list.
        engine.destroy(*r);
    }
    // Gives the launcher a second of game time, so its fire interval is over before the next shot,
    // and lets the destroyed rounds go.
    frames(60);

    // With a muzzle: from the muzzle, once per projectile.
    launcher->Muzzle = &muzzle;
    ASSERT_TRUE(launcher->fire());
    EXPECT_EQ(hook.calls, 3);
    EXPECT_EQ(logs.count("firebuttonin"), 3u);
    // No frame has run since the shot, so the rounds have not moved yet and the position can be
    // compared exactly. The gun stands unturned at the origin, so the muzzle's local position is
    // also its world position.
    for (SceneObject* r : rounds()) EXPECT_EQ(r->transform().position(), glm::vec3(0, 1, 2));

    // No "controls" object: the shot still goes.
    engine.destroy(controls);
    frames(60);
    EXPECT_TRUE(launcher->fire());
}

TEST_F(WeaponKitTest, MoverFliesStraightAndTimesOut) {
    SceneObject& shot = engine.instantiate(*round, glm::vec3(0, 0, 0), quat_from_euler(glm::vec3(0, 90, 0)));
    auto* mover = shot.get_component<ProjectileMover>();
    mover->Lifetime = 2.0f;
    // The reference becomes empty once the object is gone, so the end of the shot can be checked
    // without touching the object.
    Ref<SceneObject> ref(&shot);
    frames(60);
    EXPECT_NEAR(shot.transform().position().x, 10.0f, 1e-3f) << "10 units/s along its heading (+x)";
    engine.clock.time_scale = 0.0;
    frames(30);
    EXPECT_NEAR(shot.transform().position().x, 10.0f, 1e-3f) << "stands still with the clock";
    engine.clock.time_scale = 1.0;
    // With the 60 frames before the pause this makes 119 of the 120 in a lifetime of 2 seconds.
    // The 30 frames with the clock stopped must not count, or the shot would already be gone.
    frames(59);
    EXPECT_FALSE(ref.empty());
    frames(1);
    EXPECT_TRUE(ref.empty()) << "removed 2 s of game time after it was spawned";
}

TEST_F(WeaponKitTest, AShotTurnedBetweenFramesFliesOnAlongItsNewHeading) {
    // Turned by other code, or carried round by a parent that turns: the
    // next frame's step is along the heading the shot then has.
    SceneObject& shot = engine.instantiate(*round, glm::vec3(0, 0, 0), quat_from_euler(glm::vec3(0, 90, 0)));
    // Long enough that the shot cannot time out during the test.
    shot.get_component<ProjectileMover>()->Lifetime = 100.0f;
    frames(6);  // 1 unit along +x
    ASSERT_NEAR(shot.transform().position().x, 1.0f, 1e-4f);
    shot.transform().set_rotation(quat_from_euler(glm::vec3(0, 0, 0)));  // now +z
    frames(6);
    EXPECT_NEAR(glm::distance(shot.transform().position(), glm::vec3(1, 0, 1)), 0.0f, 1e-4f);
    SceneObject& carrier = engine.create_object("Carrier");
    shot.transform().set_parent(&carrier.transform());
    // The quarter turn about the origin also moves the shot, from (1, 0, 1) to (1, 0, -1). Its
    // position is therefore read after the turn, so that the next check measures flight alone.
    carrier.transform().rotate_around(glm::vec3(0, 0, 0), glm::vec3(0, 1, 0), 90.0f);  // the shot's heading +z -> +x
    const glm::vec3 from = shot.transform().position();
    frames(6);
    EXPECT_NEAR(glm::distance(shot.transform().position(), from + glm::vec3(1, 0, 0)), 0.0f, 1e-4f);
}

TEST_F(WeaponKitTest, SeekerLocksTheTargetNearestItsAimAndItsShotsHome) {
    auto enemy = [&](const char* name, glm::vec3 at, const char* tag = "Enemy") -> SceneObject& {
        SceneObject& o = engine.create_object(name);
        o.set_tag(tag);
        o.transform().set_position(at);
        return o;
    };
    enemy("Wide", glm::vec3(40, 0, 40));        // 45 degrees off: outside the lock angle
    enemy("Far", glm::vec3(0, 0, 400));         // beyond the lock range
    enemy("Friend", glm::vec3(0, 0, 30), "Player");  // not a target tag
    // About 2.9 degrees off the aim at a distance of 60. "LessAim" is closer, at about 52, but
    // 16.7 degrees off, so a lock that went by distance would choose wrongly.
    SceneObject& near_aim = enemy("NearAim", glm::vec3(3, 0, 60));
    enemy("LessAim", glm::vec3(-15, 0, 50));
    SceneObject& part = engine.create_object("OwnPart", &launcher->object());
    part.set_tag("Enemy");
    // Dead ahead and 5 units away, with a matching tag, this would beat every other candidate if
    // the launcher's own children were considered.
    part.transform().set_local_position(glm::vec3(0, 0, 5));  // its own tree never counts

    launcher->Seeker = true;
    // Called directly, so the lock can be checked without running a frame.
    launcher->refresh_lock();
    EXPECT_EQ(launcher->locked_target().get(), &near_aim);
    launcher->Seeker = false;
    launcher->refresh_lock();
    EXPECT_TRUE(launcher->locked_target().empty());

    // A homing shot, fired off to the side, turns onto its target and reaches it.
    launcher->Seeker = true;
    // Aims about 9.5 degrees to the right, which leaves "NearAim" some 6.6 degrees off and still
    // nearest the aim. The lock was emptied above and is not refreshed here, so fire() has to find
    // the target itself.
    launcher->object().transform().look_at(glm::vec3(10, 0, 60));
    round->get_component<ProjectileMover>()->Speed = 30.0f;
    round->get_component<ProjectileMover>()->TurnSpeed = 180.0f;
    ASSERT_TRUE(launcher->fire());
    ASSERT_EQ(rounds().size(), 1u);
    SceneObject* shot = rounds()[0];
    EXPECT_EQ(shot->get_component<ProjectileMover>()->Target.get(), &near_aim);
    float closest = 1e9f;
    // The target is about 60 units away, 2 seconds at a speed of 30, and the loop allows 3 for the
    // curve. The smallest distance is kept, since the shot may fly past between two frames and end
    // up farther off.
    for (int i = 0; i < 180 && !rounds().empty(); ++i) {
        frames(1);
        closest = std::min(closest, glm::distance(shot->transform().position(), near_aim.transform().position()));
    }
    EXPECT_LT(closest, 1.0f);
}

TEST_F(WeaponKitTest, LockMarkerFollowsTheLockedTargetOnTheHud) {
    SceneObject& camera = engine.create_object("Main Camera");
    camera.set_tag("MainCamera");
    camera.add_component<Camera>();
    SceneObject& hud = engine.create_object("HUD");
    hud.add_component<Canvas>();
    SceneObject& marker = engine.create_object("Lock", &hud);
    marker.add_component<RectTransform>();
    // Starts hidden, so the marker can be visible below only because the display switched it on.
    marker.set_active(false);
    auto& display = launcher->object().add_component<WeaponLockDisplay>();
    display.Marker = &marker;
    SceneObject& target = engine.create_object("Target");
    target.set_tag("Enemy");
    target.transform().set_position(glm::vec3(0, 0, 50));
    launcher->Seeker = true;

    frames(1);
    ASSERT_TRUE(marker.active_self());
    const glm::vec3 screen = camera.get_component<Camera>()->world_to_screen_point(glm::vec3(0, 0, 50));
    // The marker's position is in canvas units while the camera answers in pixels, so the expected
    // value is divided by the canvas scale. At a scale of 2, pixel 400 would be position 200.
    const float scale = hud.get_component<Canvas>()->scale_factor(glm::vec2(Camera::screen_size()));
    EXPECT_NEAR(marker.get_component<RectTransform>()->position.x, screen.x / scale, 1e-3f);
    EXPECT_NEAR(marker.get_component<RectTransform>()->position.y, screen.y / scale, 1e-3f);

    struct Row {
        bool seeker, show_hud, target_active;
        // The first three rows each take away one condition: the seeker, the HUD switch, then an
        // active target. The last restores them all, to show that the marker comes back after
        // being hidden.
        bool shown;
    } rows[] = {{true, false, true, false}, {false, true, true, false}, {true, true, false, false}, {true, true, true, true}};
    for (const Row& r : rows) {
        launcher->Seeker = r.seeker;
        launcher->ShowHUD = r.show_hud;
        target.set_active(r.target_active);
        frames(1);
        EXPECT_EQ(marker.active_self(), r.shown) << r.seeker << r.show_hud << r.target_active;
    }
}

TEST(WeaponKitPhysics, ShotsPassThroughTheirOwnerAndStopAtWhatTheyHit) {
    log_set_quiet(true);
    Engine engine{EngineConfig{}};
    auto round = std::make_unique<SceneObject>("Round");
    round->add_component<SphereCollider>().set_radius(0.2f);
    round->add_component<RigidBody>().use_gravity = false;
    round->add_component<ProjectileMover>().Speed = 20.0f;
    round->add_component<DamageBase>();

    SceneObject& owner = engine.create_object("Owner");
    owner.add_component<BoxCollider>().set_size(glm::vec3(4.0f));
    // Kinematic, so the owner neither falls nor gets pushed by the shot that starts inside it.
    owner.add_component<RigidBody>().is_kinematic = true;
    SceneObject& wall = engine.create_object("Wall");
    wall.transform().set_position(glm::vec3(0, 0, 12));
    // One unit thick around z 12, so its near face is at 11.5 and a shot of radius 0.2 should stop
    // with its centre near 11.3.
    wall.add_component<BoxCollider>().set_size(glm::vec3(10, 10, 1));
    auto& launcher = owner.add_component<WeaponLauncher>();
    launcher.Projectile = round.get();
    launcher.Owner = &owner;  // fired from inside its owner's box
    engine.step(kFrame);
    ASSERT_TRUE(launcher.fire());
    SceneObject* shot = engine.find("Round(Clone)");
    ASSERT_NE(shot, nullptr);
    // A free shot would cover 20 units in this second, so ending short of 12 means the wall held
    // it. The owner's box reaches to z 2, so passing 5 means the shot got clear of it.
    for (int i = 0; i < 60; ++i) engine.step(kFrame);
    const float z = shot->transform().position().z;
    EXPECT_GT(z, 5.0f) << "left its owner's box";
    EXPECT_LT(z, 12.0f) << "stopped by the wall";
}

}  // namespace
