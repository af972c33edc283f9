// What a player sees and hears of the fight in "The City 1", through the
// real scene: each form's own engine or movement sound rising with its
// speed, the flash, shake and low-health warning of hits taken, the hit
// marker and tick of hits made, the camera shake of blasts near and far,
// scorch marks that fade, and the failure dialog's reason.
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/render/MeshRenderer.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Image.h"
#include "game/enemies/DamageManager.h"
#include "game/hud/CameraShake.h"
#include "game/hud/CurrentFormMark.h"
#include "game/hud/DamageFeedback.h"
#include "game/hud/FormSounds.h"
#include "game/hud/HitMarker.h"
#include "game/hud/ScorchMark.h"
#include "game/hud/TargetBars.h"
#include "kits/weapons/WeaponLauncher.h"
#include "engine/render/Camera.h"
#include "kits/weapons/WeaponLockDisplay.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include "tests/game/player/PlayerCity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace playercity;

namespace {

class FeedbackTest : public PlayerCityTest {
protected:
    void become(const std::string& form) {
        if (current().name == form) return;
        request(form);
        run_until([&] { return current().name == form && current().active_in_hierarchy(); }, 6.0);
        run(0.5);
    }
    FormSounds& sounds() { return *object("HUD").get_component<FormSounds>(); }
    CameraShake& shake() { return *object("Main Camera").get_component<CameraShake>(); }
    std::size_t heard(std::string_view clip, ish::AudioEvent::Kind kind = ish::AudioEvent::Kind::OneShot) {
        return ish::Audio::current().recording()->count(kind, clip);
    }
    // A target with hit points brought out 40 units in front of the robot,
    // within the bars' reach (nullptr when the level has none).
    ish::SceneObject* target_in_front() {
        ish::SceneObject* target = nullptr;
        for (ish::SceneObject* o : engine().find_all_with_tag("tank")) {
            if (o->get_component<DamageManager>() != nullptr) target = o;
        }
        if (target == nullptr) return nullptr;
        const ish::Transform& robot = current().transform();
        target->transform().set_position(robot.position() + robot.forward() * 40.0f + glm::vec3(0, 4, 0));
        return target;
    }
    // Moves the current form straight on at `speed` world units a second for `seconds`.
    void drive(float speed, double seconds) {
        for (double t = 0.0; t < seconds; t += kFrame) {
            ish::Transform& tr = current().transform();
            tr.set_position(tr.position() + tr.forward() * (speed * static_cast<float>(kFrame)));
            frame();
        }
    }
};

TEST_F(FeedbackTest, EachFormSoundsLikeItselfAndItsEngineRisesWithItsSpeed) {
    load(5);
    start_mission();
    struct Row {
        const char* form;
        const char* low;
        const char* high;  // "" when the form has one loop
        float top;         // a speed at which it sounds flat out
    };
    const std::vector<Row> rows = {{"robot", "robot_servo", "", 8},
                                   {"leopard", "engine_low", "engine_high", 30},
                                   {"bike", "bike_low", "bike_high", 40},
                                   {"helicopter", "rotor", "", 60},
                                   {"plane", "jet", "", 60}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form);
        become(row.form);
        drive(0.0f, 0.6);
        ASSERT_NE(sounds().low_clip(), nullptr);
        EXPECT_EQ(sounds().low_clip()->name(), row.low);
        const float idle_low = sounds().low_volume();
        const float idle_high = sounds().high_volume();
        drive(row.top, 1.5);
        EXPECT_NEAR(sounds().speed(), row.top, row.top * 0.1f);
        if (std::string(row.high).empty()) {
            // One loop, a little louder (the robot: only while it walks).
            EXPECT_GT(sounds().low_volume(), idle_low);
            EXPECT_GT(sounds().low_volume(), 0.2f);
        } else {
            ASSERT_NE(sounds().high_clip(), nullptr);
            EXPECT_EQ(sounds().high_clip()->name(), row.high);
            EXPECT_GT(idle_low, 0.15f) << "an engine idles";
            EXPECT_LT(idle_high, 0.05f);
            EXPECT_GT(sounds().high_volume(), 0.35f) << "and rises to its high loop";
            EXPECT_LT(sounds().low_volume(), idle_low);
        }
        // Every loop plays on the sound device, looping.
        EXPECT_GE(heard(row.low, ish::AudioEvent::Kind::Play), 1u);
    }
    // The clock stops: so does the engine.
    click("PauseButton");
    run(0.5);
    EXPECT_EQ(sounds().low_volume(), 0.0f);
    EXPECT_EQ(sounds().high_volume(), 0.0f);
}

constexpr const char* kFormButtons[] = {"RobotButton", "GroundButton", "BikeButton", "HelicopterButton", "PlaneButton"};

TEST_F(FeedbackTest, TheFormButtonOfTheFormInPlayIsMarked) {
    load(5);
    start_mission();
    run(0.5);
    auto& mark = *object("HUD").get_component<CurrentFormMark>();
    auto colour = [&](const char* button) { return object(button).get_component<ish::Image>()->colour; };
    auto only_marked = [&](const char* marked) {
        for (const char* b : kFormButtons) {
            EXPECT_EQ(colour(b), std::string(b) == marked ? mark.current : mark.normal) << b;
        }
    };
    EXPECT_NE(mark.current, mark.normal);
    EXPECT_EQ(mark.marked(), "robot");
    only_marked("RobotButton");
    // Through the transformation one button is marked in every frame: the
    // robot's until the bike is on screen, then the bike's.
    request("bike");
    for (int i = 0; i < 300; ++i) {
        frame();
        const int marked = static_cast<int>(std::count_if(
            std::begin(kFormButtons), std::end(kFormButtons), [&](const char* b) { return colour(b) == mark.current; }));
        ASSERT_EQ(marked, 1) << "frame " << i;
    }
    become("bike");
    only_marked("BikeButton");
    become("leopard");
    only_marked("GroundButton");
}

TEST_F(FeedbackTest, AHitFlashesTheScreenShakesTheCameraAndLowHitPointsWarn) {
    load(5);
    start_mission();
    run(0.5);
    auto& feedback = *object("HUD").get_component<DamageFeedback>();
    auto& hp = *current().get_component<DamageManager>();
    ASSERT_EQ(hp.HP, 3000);
    EXPECT_FALSE(active("DamageFlash"));
    hp.ApplyDamage(200);
    frame();
    EXPECT_TRUE(active("DamageFlash"));
    EXPECT_GT(feedback.flash(), 0.5f);
    EXPECT_GT(shake().trauma(), 0.3f);
    EXPECT_FALSE(feedback.warning()) << "still well";
    run(1.0);
    EXPECT_FALSE(active("DamageFlash")) << "the flash fades";
    EXPECT_EQ(object("HealthFill").get_component<ish::Image>()->colour.g, 0.8f) << "green";

    // Down to a quarter: the bar turns red, the warning blinks and beeps.
    hp.ApplyDamage(2050);
    const std::size_t beeps = heard("low_health");
    std::vector<bool> shown;
    for (int i = 0; i < 6; ++i) {
        run(0.35);
        shown.push_back(active("LowHealthWarning"));
    }
    EXPECT_TRUE(feedback.warning());
    EXPECT_NE(std::count(shown.begin(), shown.end(), true), 0);
    EXPECT_NE(std::count(shown.begin(), shown.end(), false), 0) << "it blinks";
    EXPECT_EQ(heard("low_health") - beeps, 2u) << "a beep every 1.5 s over 2.1 s";
    EXPECT_GT(object("HealthFill").get_component<ish::Image>()->colour.r, 0.9f) << "red";

    // A new form starts with its own hit points: no flash, no warning.
    request("leopard");
    run(4.0);
    ASSERT_EQ(current().name, "leopard");
    EXPECT_FALSE(active("DamageFlash"));
    EXPECT_FALSE(feedback.warning());
    EXPECT_FALSE(active("LowHealthWarning"));
}

TEST_F(FeedbackTest, ABlastShakesTheCameraByItsDistanceAndTheCameraComesBackWhereItFollows) {
    load(5);
    start_mission();
    run(2.0);
    const glm::vec3 at = current().transform().position();
    struct Row {
        float distance;
        bool shakes;
    };
    for (const Row& row : {Row{200.0f, false}, Row{120.0f, false}, Row{40.0f, true}, Row{5.0f, true}}) {
        SCOPED_TRACE(row.distance);
        run(2.0);
        ASSERT_EQ(shake().trauma(), 0.0f);
        engine().instantiate(engine().prefab("CarExplosion"), at + glm::vec3(row.distance, 0.0f, 0.0f));
        frames(2);
        EXPECT_EQ(shake().trauma() > 0.0f, row.shakes);
        if (row.shakes) {
            EXPECT_GT(glm::length(shake().offset()), 0.0f);
        }
    }
    // Without the shake the follow camera puts the camera where it does with it, once it is over.
    run(2.0);
    const glm::vec3 shaken = object("Main Camera").transform().position();
    shake().set_enabled(false);
    frames(3);
    expect_vec(object("Main Camera").transform().position(), shaken, 0.05f, "no drift from the shakes");
}

TEST_F(FeedbackTest, AHitOnATargetFlashesTheMarkerOnItAndTicks) {
    load(0);
    start_mission();
    run(0.5);
    auto& marker = *object("HUD").get_component<HitMarker>();
    ish::SceneObject* target = nullptr;
    for (ish::SceneObject* o : engine().find_all_with_tag("tank")) {
        if (o->get_component<DamageManager>() != nullptr) target = o;
    }
    ASSERT_NE(target, nullptr);
    const std::size_t ticks = heard("hit_tick");
    target->get_component<DamageManager>()->ApplyDamage(10);
    frame();
    EXPECT_EQ(marker.hits(), 1);
    EXPECT_EQ(heard("hit_tick") - ticks, 1u);
    // On screen where the target is, when the camera sees it.
    const ish::Camera* camera = ish::Camera::main();
    ASSERT_NE(camera, nullptr);
    const glm::vec3 p = camera->world_to_screen_point(ish::WeaponLockDisplay::aim_point(*target));
    if (p.z > 0.0f) {
        EXPECT_TRUE(active("HitMarkerIcon"));
    }
    run(0.4);
    EXPECT_FALSE(active("HitMarkerIcon"));
    EXPECT_EQ(marker.hits(), 1) << "nothing else was hit";
}

TEST_F(FeedbackTest, AHurtTargetShowsItsHitPointsOverItForAWhile) {
    load(0);
    start_mission();
    run(0.5);
    // The guns' lock shows a bar too: off here, so only hits count.
    object("PlayerGun").get_component<ish::WeaponLauncher>()->Seeker = false;
    auto& bars = *object("HUD").get_component<TargetBars>();
    frames(2);
    EXPECT_EQ(bars.shown(), 0);
    // A target brought out in front of the robot, within the bars' reach.
    const ish::Camera& camera = *ish::Camera::main();
    ish::SceneObject* target = target_in_front();
    ASSERT_NE(target, nullptr);
    frames(1);
    ASSERT_GT(camera.world_to_screen_point(ish::WeaponLockDisplay::aim_point(*target)).z, 0.0f);
    auto& hp = *target->get_component<DamageManager>();
    const int full = hp.HP;
    hp.ApplyDamage(full / 4);
    frames(2);
    ASSERT_EQ(bars.shown(), 1);
    ish::SceneObject* bar = engine().find("TargetBar");
    ASSERT_NE(bar, nullptr);
    ish::SceneObject* fill = nullptr;
    for (ish::Transform* c : bar->transform().children()) fill = &c->object();
    ASSERT_NE(fill, nullptr);
    EXPECT_NEAR(fill->get_component<ish::Image>()->fill_amount(), 0.75f, 0.02f);
    // Above the target on screen.
    const glm::vec3 p = camera.world_to_screen_point(ish::WeaponLockDisplay::aim_point(*target));
    const auto r = ish::UI::current().screen_rect(*bar);
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(r->centre().x, p.x, 2.0f);
    EXPECT_LT(r->max.y, p.y);
    run(4.2);
    EXPECT_EQ(bars.shown(), 0) << "gone a while after the last hit";
    EXPECT_EQ(engine().find("TargetBar"), nullptr);
}

TEST_F(FeedbackTest, ATargetLockedByAnyLiveSeekerShowsItsBarWithoutAHit) {
    load(0);
    start_mission();
    run(0.5);
    auto& gun = *object("PlayerGun").get_component<ish::WeaponLauncher>();
    gun.Seeker = false;
    auto& bars = *object("HUD").get_component<TargetBars>();
    ish::SceneObject* target = target_in_front();
    ASSERT_NE(target, nullptr);
    frames(2);
    EXPECT_EQ(bars.shown(), 0);

    // A seeker that comes to life later, aimed at the target, locks it.
    ish::SceneObject& spotter = engine().create_object("Spotter");
    spotter.transform().set_position(current().transform().position() + glm::vec3(0, 4, 0));
    spotter.transform().look_at(target->transform().position());
    auto& seeker = spotter.add_component<ish::WeaponLauncher>();
    seeker.Seeker = true;
    seeker.TargetTags = {"tank"};
    seeker.refresh_lock();
    ASSERT_EQ(seeker.locked_target().get(), target);
    frames(1);
    EXPECT_EQ(bars.shown(), 1) << "the new seeker's lock";
    // Switched off, or on an inactive object, its lock shows nothing.
    seeker.set_enabled(false);
    frames(1);
    EXPECT_EQ(bars.shown(), 0);
    seeker.set_enabled(true);
    spotter.set_active(false);
    frames(1);
    EXPECT_EQ(bars.shown(), 0);
    spotter.set_active(true);
    frames(1);
    EXPECT_EQ(bars.shown(), 1);
}

TEST_F(FeedbackTest, AShotLeavesAScorchMarkOnWhatItStruckThatFadesAndGoes) {
    load(0);
    start_mission();
    auto& world = *engine().get<ish::PhysicsWorld>();
    // A short look down (long rays over the vast ground box lose precision).
    const glm::vec3 above = current().transform().position() + glm::vec3(0, 3, 8);
    const auto ground = world.raycast(above, glm::vec3(0, -1, 0), 6.0f, ish::kAllLayers, false);
    ASSERT_TRUE(ground.has_value());
    ASSERT_EQ(ground->rigidbody, nullptr);
    const glm::quat down = glm::quatLookAtLH(glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));

    // A rocket that went off just above the street, flying down.
    ish::SceneObject& hit = engine().instantiate(engine().prefab("RocketHit"), ground->point + glm::vec3(0, 0.3f, 0), down);
    frame();
    ish::Ref<ish::SceneObject> mark(hit.get_component<ScorchMark>()->mark());
    ASSERT_NE(mark.get(), nullptr);
    EXPECT_NEAR(mark.get()->transform().position().y, ground->point.y + 0.04f, 0.02f) << "on the street";
    // It faces out of the street: the quad's front (-Z) along the surface's normal.
    EXPECT_GT(glm::dot(-mark.get()->transform().forward(), ground->normal), 0.99f);
    auto material = [&] { return mark.get()->get_component<ish::MeshRenderer>()->materials.front(); };
    EXPECT_EQ(material().picture, "scorch");
    const float opacity = material().colour.a;
    run(14.0);
    ASSERT_NE(mark.get(), nullptr) << "it outlasts the effect (3 s)";
    EXPECT_LT(material().colour.a, opacity) << "fading once it has held 12 s";
    run(7.0);
    EXPECT_EQ(mark.get(), nullptr) << "gone after 20 s";

    // High in the air nothing is within reach; at most kMaxMarks lie at once.
    EXPECT_FALSE(ScorchMark::find_surface(above + glm::vec3(0, 60, 0), glm::vec3(0, 0, 1)).has_value());
    for (int i = 0; i < ScorchMark::kMaxMarks + 10; ++i) {
        engine().instantiate(engine().prefab("BulletHit"), ground->point + glm::vec3(0, 0.3f, 0), down);
        frame();
    }
    EXPECT_EQ(static_cast<int>(engine().find_objects_of_type<ScorchDecal>().size()), ScorchMark::kMaxMarks);
}

TEST_F(FeedbackTest, TheFailureDialogSaysWhy) {
    load(0);
    start_mission();
    run(0.5);
    current().get_component<DamageManager>()->HP = 0;
    dialogs().Dia_Failed();
    frame();
    EXPECT_EQ(text("FailReasonText"), "Your robot was destroyed.");
    object("FailedDialog").set_active(false);
    current().get_component<DamageManager>()->HP = 3000;
    // Declining the repair.
    object("GetHealthDialog").set_active(true);
    dialogs().cross();
    frame();
    EXPECT_EQ(text("FailReasonText"), "Your robot could not fight on.");
    // The river: tests/scenarios/mission_failed.script walks into it.
}

}  // namespace
