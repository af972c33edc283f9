// Particle systems: bursts and rates, lifetimes, the game clock, world and
// local space, stopping, the look over a particle's life, presets, scene-file
// settings and their mistakes, and what the renderer is given.
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/log/Log.h"
#include "engine/particles/EmitterSettings.h"
#include "engine/particles/EmitterSettingsJson.h"
#include "engine/particles/ParticlePresets.h"
#include "engine/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace ish;

namespace {

// Each test fills EmitterSettings, hands them to a ParticleSystem on an engine object, advances
// Engine by fixed steps and reads back counts, views and batches. Settings go in before the first
// step, so time zero of an emitter is the start of that step. Expected numbers follow from rate,
// duration, lifetime and elapsed frames, and tolerances cover about one frame or one particle of
// error. The later tests go through presets and JSON to reach the same settings, then check the
// exact place and wording of refusals.
constexpr double kFrame = 1.0 / 60.0;

// A one-shot emitter that keeps its particles still and alive long enough to count.
EmitterSettings still(int burst = 0, float rate = 0.0f) {
    // The 100 s lifetime outlasts the run of every test that leaves it unchanged, so there a count
    // changes only through emission, clearing or hiding. Speed 0 keeps particles where they were
    // born, so a displacement comes from what the test itself adds.
    EmitterSettings s;
    s.looping = false;
    s.duration = 10.0f;
    s.rate = rate;
    // With burst 0 the list stays as EmitterSettings creates it, which leaves the rate as the only
    // source a caller has asked for.
    if (burst > 0) s.bursts = {{0.0f, burst}};
    s.lifetime = {100.0f, 100.0f};
    s.start_speed = {0.0f, 0.0f};
    return s;
}

// GoogleTest builds a new fixture for each TEST_F, so no object, clock setting or particle carries
// over from one test to the next. Within a test, objects stay in the engine until they are
// destroyed.
class ParticlesTest : public ::testing::Test {
protected:
    // The returned reference belongs to the object inside the engine and must not be used once
    // that object is destroyed. No step happens here, so a caller can still change fields or the
    // transform before the first particle is born.
    ParticleSystem& make(std::vector<EmitterSettings> emitters, const std::string& name = "Fx") {
        SceneObject& o = engine.create_object(name);
        ParticleSystem& ps = o.add_component<ParticleSystem>();
        ps.set_emitters(std::move(emitters));
        return ps;
    }
    void run(double seconds, double frame = kFrame) {
        // The division may land just below a whole number, and a plain cast would then drop a
        // frame. Rounding makes run(0.25) exactly 15 frames at 60 fps, and run(1.0, 1.0 / 144)
        // exactly 144.
        const int frames = static_cast<int>(std::lround(seconds / frame));
        for (int i = 0; i < frames; ++i) engine.step(frame);
    }
    Engine engine;
};

// ---- Emission -------------------------------------------------------------------------

TEST_F(ParticlesTest, ABurstSpawnsItsCountOnceCappedByMaxParticles) {
    struct Case {
        int burst;
        int max_particles;
        std::size_t expected;
    };
    // The middle case asks for 50 with room for 20, so the surplus is dropped. After the extra
    // second below the count is still 20, so the dropped ones are not made up later either.
    for (const Case c : {Case{25, 1000, 25}, Case{50, 20, 20}, Case{1, 1, 1}}) {
        EmitterSettings s = still(c.burst);
        s.max_particles = c.max_particles;
        ParticleSystem& ps = make({s});
        engine.step(kFrame);
        EXPECT_EQ(ps.particle_count(), c.expected) << "burst " << c.burst;
        run(1.0);
        EXPECT_EQ(ps.particle_count(), c.expected) << "a burst fires once per cycle";
        engine.destroy(ps.object());
    }
    // Looping: the burst fires again at the start of every cycle, and a
    // burst later in the cycle fires at its own time.
    EmitterSettings loop = still(10);
    // One cycle lasts 1 s and holds 10 particles at 0 s and 3 at 0.5 s. Nothing dies during the
    // test, so the counts add up: 10, then 10 + 3 = 13, then 13 + 10 = 23 when the second cycle
    // begins.
    loop.looping = true;
    loop.duration = 1.0f;
    loop.bursts.push_back({0.5f, 3});
    ParticleSystem& ps = make({loop});
    // This single step also shifts the later checks one frame past each burst time: they fall at
    // 31 and 61 frames, about 0.517 s and 1.017 s, and not right on the 0.5 s and 1 s boundaries.
    engine.step(kFrame);
    EXPECT_EQ(ps.particle_count(), 10u);
    run(0.5);
    EXPECT_EQ(ps.particle_count(), 13u);
    run(0.5);
    EXPECT_EQ(ps.particle_count(), 23u);
}

TEST_F(ParticlesTest, ARateEmitsItsCountOverTimeAtAnyFrameRate) {
    struct Case {
        float rate;
        double seconds;
        double frame;
        float delay;
        double expected;
    };
    // Expected is rate × (seconds - delay): 7.5 × 2 = 15, and 10 × (1 - 0.5) = 5 with the delay.
    // At 3 per second and 144 fps a frame is worth only about 0.02 of a particle, so fractions
    // must be carried from frame to frame or nothing would ever appear.
    const Case cases[] = {
        {10, 1.0, 1.0 / 60, 0, 10}, {10, 1.0, 1.0 / 10, 0, 10}, {7.5f, 2.0, 1.0 / 30, 0, 15},
        {100, 0.5, 1.0 / 60, 0, 50}, {3, 1.0, 1.0 / 144, 0, 3},  {10, 1.0, 1.0 / 60, 0.5f, 5},
    };
    for (const Case& c : cases) {
        EmitterSettings s = still(0, c.rate);
        s.start_delay = c.delay;
        ParticleSystem& ps = make({s});
        run(c.seconds, c.frame);
        // The tolerance of one particle allows for a last one that falls due right at the end of
        // the run and may land on either side of it.
        EXPECT_NEAR(static_cast<double>(ps.particle_count()), c.expected, 1.0)
            << c.rate << "/s for " << c.seconds << " s at " << 1.0 / c.frame << " fps, delay " << c.delay;
        engine.destroy(ps.object());
        engine.step(kFrame);
    }
}

TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetimeAndAOneShotSystemStops) {
    EmitterSettings fixed = still(10);
    fixed.lifetime = {0.5f, 0.5f};
    EmitterSettings varied = still(40);
    varied.lifetime = {0.2f, 0.6f};
    ParticleSystem& a = make({fixed}, "A");
    ParticleSystem& b = make({varied}, "B");
    // At 0.4 s the fixed lifetime of 0.5 s is not over for any particle, while the range 0.2..0.6
    // s is half used up. With 40 particles, some are expected on each side.
    run(0.4);
    EXPECT_EQ(a.particle_count(), 10u);
    EXPECT_GT(b.particle_count(), 0u);
    EXPECT_LT(b.particle_count(), 40u) << "some of the varied lifetimes are over";
    // The total is now 0.65 s, beyond both the fixed 0.5 s and the longest varied lifetime of 0.6
    // s.
    run(0.25);
    EXPECT_EQ(a.particle_count(), 0u);
    EXPECT_EQ(b.particle_count(), 0u);
    // Still within their 10 s duration, the systems keep playing (emitting nothing).
    EXPECT_TRUE(a.is_playing());

    // A short one-shot system stops playing by itself once its last particle is gone.
    EmitterSettings shot = still(5);
    shot.duration = 0.2f;
    shot.lifetime = {0.3f, 0.3f};
    ParticleSystem& c = make({shot}, "C");
    // At 0.25 s the 0.2 s duration is over but the particles live to 0.3 s. Emission has ended
    // while the system still counts as playing, which differs from an explicit stop(), where
    // is_playing() turns false at once.
    run(0.25);
    EXPECT_TRUE(c.is_playing());
    EXPECT_FALSE(c.is_emitting());
    // 0.35 s in total, past the 0.3 s lifetime, so the last particle has died and the system has
    // ended without a call to stop().
    run(0.1);
    EXPECT_FALSE(c.is_playing());
    EXPECT_FALSE(c.is_alive());
}

TEST_F(ParticlesTest, ATimeScaleOfZeroFreezesScaledSystemsOnly) {
    EmitterSettings s = still(0, 20);
    s.looping = true;
    s.start_speed = {1.0f, 1.0f};
    // The test covers 2 s of real time, so a 3 s lifetime keeps deaths out of it and the counts
    // can only grow or stand still.
    s.lifetime = {3.0f, 3.0f};
    ParticleSystem& scaled = make({s}, "Scaled");
    ParticleSystem& unscaled = make({s}, "Unscaled");
    unscaled.unscaled_time = true;
    run(0.5);
    const std::size_t count = scaled.particle_count();
    // The positions are copied because the comparison needs the values from before the freeze, not
    // whatever particles() shows after further steps.
    const std::vector<ParticleView> before(scaled.particles().begin(), scaled.particles().end());
    const std::size_t unscaled_count = unscaled.particle_count();
    ASSERT_GT(count, 0u);

    engine.clock.time_scale = 0.0;
    run(1.0);
    EXPECT_EQ(scaled.particle_count(), count);
    ASSERT_EQ(scaled.particles().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Exact equality is intended: a frozen frame must add nothing at all. At speed 1 a system
        // that kept running would have moved its particles a whole unit in this second.
        EXPECT_EQ(scaled.particles()[i].position, before[i].position) << i;
    }
    // At 20 per second the unscaled system gains about 20 particles in the frozen second, so more
    // than 10 leaves a wide margin.
    EXPECT_GT(unscaled.particle_count(), unscaled_count + 10) << "real time goes on";

    engine.clock.time_scale = 1.0;
    run(0.5);
    EXPECT_GT(scaled.particle_count(), count);
}

// ---- Space and direction ----------------------------------------------------------------

TEST_F(ParticlesTest, WorldSpaceParticlesStayBehindAndLocalOnesFollowTheObject) {
    struct Case {
        SimulationSpace space;
        float expected_x;  // after the object moved from x = 0 to x = 10
    };
    for (const Case c : {Case{SimulationSpace::World, 0.0f}, Case{SimulationSpace::Local, 10.0f}}) {
        EmitterSettings s = still(8);
        s.space = c.space;
        ParticleSystem& ps = make({s});
        engine.step(kFrame);
        // The move comes after the burst, so the eight particles were born at x = 0. They have no
        // speed of their own, which leaves the object's move as the only thing that can shift
        // them.
        ps.transform().set_position({10, 0, 0});
        engine.step(kFrame);
        ASSERT_EQ(ps.particles().size(), 8u);
        // particles() gives world positions for both spaces: a local particle at its object's
        // origin reads x = 10 here, not 0.
        for (const ParticleView& p : ps.particles()) EXPECT_NEAR(p.position.x, c.expected_x, 1e-4f);
        engine.destroy(ps.object());
    }
    // A local particle flying along the object's forward axis turns with the object.
    EmitterSettings jet = still(1);
    jet.space = SimulationSpace::Local;
    jet.spread = 0.0f;
    jet.start_speed = {1.0f, 1.0f};
    ParticleSystem& ps = make({jet}, "Jet");
    // After 1 s at speed 1 the particle sits about one unit along local +Z. Turning the object by
    // 90° about Y carries that point to world +X, so x becomes 1 and z becomes 0.
    run(1.0);
    ps.transform().set_euler_angles({0, 90, 0});
    engine.step(kFrame);
    ASSERT_EQ(ps.particles().size(), 1u);
    EXPECT_NEAR(ps.particles()[0].position.x, 1.0f, 0.05f);
    EXPECT_NEAR(ps.particles()[0].position.z, 0.0f, 1e-3f);
}

TEST_F(ParticlesTest, TheConeFollowsTheObjectsTurnAndItsSpread) {
    // Spread 0 along +Z on an object turned 90° to the right: every particle flies along +X.
    EmitterSettings narrow = still(20);
    narrow.start_speed = {2.0f, 2.0f};
    narrow.spread = 0.0f;
    ParticleSystem& a = make({narrow}, "Narrow");
    // The turn is set before the first step, so the burst is already emitted along the turned
    // axis. 0.5 s at speed 2 gives the distance of 1 checked below.
    a.transform().set_euler_angles({0, 90, 0});
    run(0.5);
    for (const ParticleView& p : a.particles()) {
        EXPECT_NEAR(p.position.x, 1.0f, 0.02f);
        EXPECT_NEAR(p.position.y, 0.0f, 1e-3f);
        EXPECT_NEAR(p.position.z, 0.0f, 1e-3f);
    }
    // A 30° cone keeps every particle within 30° of its axis; 180° reaches
    // backwards as well.
    EmitterSettings cone = narrow;
    cone.bursts = {{0.0f, 300}};
    cone.spread = 30.0f;
    ParticleSystem& b = make({cone}, "Cone");
    EmitterSettings all = cone;
    all.spread = 180.0f;
    ParticleSystem& c = make({all}, "All");
    run(0.5);
    ASSERT_EQ(b.particles().size(), 300u);
    for (const ParticleView& p : b.particles()) {
        // The particles leave the origin and fly straight, so the normalized position is also the
        // direction of flight, and its angle to +Z is the angle inside the cone. The extra half
        // degree in the check covers rounding.
        const float angle = glm::degrees(std::acos(glm::dot(glm::normalize(p.position), glm::vec3(0, 0, 1))));
        EXPECT_LE(angle, 30.5f);
    }
    // Each particle has flown 2 × 0.5 = 1 unit. On a sphere of radius 1 the part with z < -0.5 is
    // a quarter of the surface, so evenly spread directions would put about 75 of 300 there, and
    // 50 leaves room for chance.
    const auto backwards = std::count_if(c.particles().begin(), c.particles().end(),
                                         [](const ParticleView& p) { return p.position.z < -0.5f; });
    EXPECT_GT(backwards, 50);
}

TEST_F(ParticlesTest, GravityAndDragMoveTheParticles) {
    EmitterSettings falling = still(1);
    falling.gravity_modifier = 1.0f;
    EmitterSettings rising = falling;
    rising.gravity_modifier = -0.5f;
    EmitterSettings braked = still(1);
    braked.start_speed = {10.0f, 10.0f};
    braked.spread = 0.0f;
    braked.drag = 2.0f;
    ParticleSystem& a = make({falling}, "Falling");
    ParticleSystem& b = make({rising}, "Rising");
    ParticleSystem& c = make({braked}, "Braked");
    run(1.0);
    // Free fall for 1 s from rest covers half of g, and a modifier of -0.5 gives half that
    // distance upwards. Adding up velocity frame by frame at 60 fps is off by about 9.81 / 120 ≈
    // 0.08, which the tolerance must allow.
    EXPECT_NEAR(a.particles()[0].position.y, -0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(b.particles()[0].position.y, 0.25f * 9.81f, 0.1f);
    // Travel under drag k from speed v: v (1 - e^-kt) / k = 5 · (1 - e^-2) ≈ 4.32, not 10.
    EXPECT_NEAR(c.particles()[0].position.z, 5.0f * (1.0f - std::exp(-2.0f)), 0.15f);
}

// ---- Stop, clear, play ------------------------------------------------------------------

TEST_F(ParticlesTest, StopEndsEmissionAndLiveParticlesRunOutOnTheirOwn) {
    EmitterSettings s = still(0, 20);
    s.looping = true;
    s.duration = 1.0f;
    s.lifetime = {1.0f, 1.0f};
    ParticleSystem& ps = make({s});
    run(0.5);
    const std::size_t at_stop = ps.particle_count();
    // 0.5 s at 20 per second is about 10 particles, and 9 allows for one not yet due.
    ASSERT_GE(at_stop, 9u);
    ps.stop();
    // is_playing() drops at once on stop(), while is_alive() holds until the last particle has
    // died. Code that waits for an effect to vanish has to ask the second.
    EXPECT_FALSE(ps.is_playing());
    EXPECT_TRUE(ps.is_alive());
    run(0.3);
    EXPECT_EQ(ps.particle_count(), at_stop) << "no new particles, and none is old enough to die yet";
    // Now 1.1 s after the start: particles born in the first 0.1 s have passed their 1 s lifetime,
    // those born later have not.
    run(0.3);
    EXPECT_LT(ps.particle_count(), at_stop);
    EXPECT_GT(ps.particle_count(), 0u);
    // At 1.6 s even a particle born just before the stop at 0.5 s is older than 1 s.
    run(0.5);
    EXPECT_EQ(ps.particle_count(), 0u);
    EXPECT_FALSE(ps.is_alive());

    ps.play();
    run(0.5);
    EXPECT_TRUE(ps.is_playing());
    EXPECT_GE(ps.particle_count(), 9u);
    // The count and the view are both checked with no step in between, so clear() must empty them
    // itself and not leave it to the next frame.
    ps.clear();
    EXPECT_EQ(ps.particle_count(), 0u);
    EXPECT_TRUE(ps.particles().empty());
    EXPECT_TRUE(ps.is_playing()) << "clear removes particles, not the emission";
}

TEST_F(ParticlesTest, PlayOnAwakeHidingAndShowing) {
    ParticleSystem& quiet = make({still(5)}, "Quiet");
    quiet.play_on_awake = false;
    quiet.object().set_active(false);  // hidden: stopped and emptied
    quiet.object().set_active(true);   // shown again, but it does not play by itself
    run(0.2);
    EXPECT_EQ(quiet.particle_count(), 0u);
    EXPECT_FALSE(quiet.is_playing());
    // play() is reached by its name through the engine here, and true reports that the call went
    // through. The particles themselves appear only with the next step.
    EXPECT_TRUE(engine.call(quiet, "play"));
    engine.step(kFrame);
    EXPECT_EQ(quiet.particle_count(), 5u);

    ParticleSystem& loud = make({still(5)}, "Loud");
    engine.step(kFrame);
    EXPECT_EQ(loud.particle_count(), 5u);
    // Hiding acts at once: without a step the particles are gone and the system has left
    // active_systems(), the list shared by all systems.
    loud.object().set_active(false);
    EXPECT_EQ(loud.particle_count(), 0u);
    EXPECT_TRUE(std::find(ParticleSystem::active_systems().begin(), ParticleSystem::active_systems().end(), &loud) ==
                ParticleSystem::active_systems().end());
    loud.object().set_active(true);
    engine.step(kFrame);
    EXPECT_EQ(loud.particle_count(), 5u) << "shown again, it plays from the start";
    EXPECT_TRUE(std::find(ParticleSystem::active_systems().begin(), ParticleSystem::active_systems().end(), &loud) !=
                ParticleSystem::active_systems().end());
}

TEST_F(ParticlesTest, AFinishedEffectCanRemoveItsObject) {
    EmitterSettings s = still(3);
    s.duration = 0.1f;
    s.lifetime = {0.2f, 0.2f};
    ParticleSystem& ps = make({s}, "Boom");
    ps.destroy_when_done = true;
    // The handle turns empty when the object is destroyed, so it can be asked afterwards. The
    // reference ps cannot, since it dangles from then on.
    Ref<SceneObject> handle(&ps.object());
    // At 0.1 s the duration ends but the particles live to 0.2 s, so the object must still be
    // there. The next run reaches 0.4 s, well past the last death.
    run(0.1);
    EXPECT_FALSE(handle.empty());
    run(0.3);
    EXPECT_TRUE(handle.empty());
}

// ---- Look over life, and the renderer's view ------------------------------------------------

TEST_F(ParticlesTest, SizeAndColourFollowTheirCurvesOverEachParticlesLife) {
    EmitterSettings s = still(1);
    s.lifetime = {2.0f, 2.0f};
    s.start_size = {0.5f, 0.5f};
    s.size_over_life = FloatCurve({{0.0f, 1.0f}, {1.0f, 3.0f}});
    s.start_colour = {1.0f, 1.0f, 0.5f, 1.0f};
    s.colour_over_life = ColourGradient({{0.0f, {1, 1, 1, 1}}, {1.0f, {1, 0, 0, 0}}});
    s.blend = ParticleBlend::Additive;
    ParticleSystem& ps = make({s, still(2)});
    // Half of the 2 s life is over, so both curves are read at 0.5. Size is 0.5 × 2 = 1. Blue is
    // the start colour's 0.5 times the gradient's 0.5 = 0.25, while green and alpha start from 1
    // and give 0.5. One frame is under 0.01 of this life, which the tolerances cover.
    run(1.0);
    ASSERT_EQ(ps.particles().size(), 3u);
    const ParticleView& p = ps.particles()[0];
    EXPECT_NEAR(p.size, 0.5f * 2.0f, 0.02f);
    EXPECT_NEAR(p.colour.r, 1.0f, 0.01f);
    EXPECT_NEAR(p.colour.g, 0.5f, 0.01f);
    EXPECT_NEAR(p.colour.b, 0.25f, 0.01f);
    EXPECT_NEAR(p.colour.a, 0.5f, 0.01f);
    // One batch per emitter, covering the view in order.
    ASSERT_EQ(ps.batches().size(), 2u);
    EXPECT_EQ(ps.batches()[0].first, 0u);
    EXPECT_EQ(ps.batches()[0].count, 1u);
    EXPECT_EQ(ps.batches()[0].blend, ParticleBlend::Additive);
    EXPECT_EQ(ps.batches()[1].first, 1u);
    EXPECT_EQ(ps.batches()[1].count, 2u);
    EXPECT_EQ(ps.batches()[1].blend, ParticleBlend::Alpha);
}

TEST(FloatCurveAndGradient, InterpolateBetweenKeysAndHoldBeyondThem) {
    const FloatCurve curve({{0.2f, 2.0f}, {0.6f, 4.0f}, {1.0f, 0.0f}});
    // 0.0 lies before the first key and holds its 2. 0.4 is midway between 2 and 4, giving 3, and
    // 0.8 is midway between 4 and 0, giving 2.
    const std::pair<float, float> cases[] = {{0.0f, 2.0f}, {0.2f, 2.0f}, {0.4f, 3.0f}, {0.8f, 2.0f}, {1.0f, 0.0f}};
    for (const auto& [t, v] : cases) EXPECT_NEAR(curve.evaluate(t), v, 1e-5f) << t;
    // An empty curve gives 1 and an empty gradient gives white. Both are used as factors, so an
    // emitter without them keeps its start size and start colour.
    EXPECT_FLOAT_EQ(FloatCurve().evaluate(0.5f), 1.0f);
    const ColourGradient g({{0.0f, {0, 0, 0, 1}}, {0.5f, {1, 1, 1, 0}}});
    EXPECT_NEAR(g.evaluate(0.25f).g, 0.5f, 1e-5f);
    EXPECT_NEAR(g.evaluate(0.9f).a, 0.0f, 1e-5f);
    EXPECT_EQ(ColourGradient().evaluate(0.3f), glm::vec4(1.0f));
}

// ---- Presets and scene files ----------------------------------------------------------------

TEST_F(ParticlesTest, EveryPresetPlaysAndTheOneShotsFinish) {
    // The vectors are compared in order, so adding or moving a preset means changing this list,
    // and also the list of names in the error message expected further down.
    const std::vector<std::string> expected = {"explosion", "smoke", "spark", "transform_flash", "muzzle", "hit"};
    EXPECT_EQ(particle_preset_names(), expected);
    for (const std::string& name : particle_preset_names()) {
        SceneObject& o = engine.create_object(name);
        ParticleSystem& ps = o.add_component<ParticleSystem>();
        ASSERT_TRUE(ps.set_preset(name));
        std::size_t most = 0;
        for (int i = 0; i < 30; ++i) {
            engine.step(kFrame);
            // The peak is kept because a short preset may have lost its last particle before the
            // 30 frames are over.
            most = std::max(most, ps.particle_count());
            std::size_t covered = 0;
            for (const ParticleBatch& b : ps.batches()) covered += b.count;
            // The batch counts must add up to the view in every frame, including those where
            // emitters start or run dry. Otherwise some particles would belong to no batch.
            ASSERT_EQ(covered, ps.particles().size()) << name;
        }
        EXPECT_GT(most, 0u) << name << " shows something within half a second";
        for (const ParticleView& p : ps.particles()) {
            EXPECT_GT(p.size, 0.0f) << name;
            EXPECT_LE(p.colour.a, 1.0f) << name;
        }
        // One looping emitter is enough to keep the whole system playing. A preset without any
        // must have emitted everything and lost its last particle within 6.5 s.
        const bool loops = std::any_of(ps.emitter_settings().begin(), ps.emitter_settings().end(),
                                       [](const EmitterSettings& s) { return s.looping; });
        run(6.0);
        EXPECT_EQ(ps.is_playing(), loops) << name;
        engine.destroy(o);
    }
    EXPECT_EQ(particle_preset("fireworks"), nullptr);
}

TEST_F(ParticlesTest, ASceneFileRefinesAPresetAndAddsEmitters) {
    // Entries are matched to the preset's emitters by position: the first changes the flash, each
    // empty one leaves its emitter as it is, and the fifth becomes an emitter of its own. The
    // scale of 2 is applied after these overrides.
    const auto doc = nlohmann::json::parse(R"({"objects": [
        {"name": "Boom", "components": [{"type": "ParticleSystem", "preset": "explosion", "scale": 2, "seed": 7,
            "emitters": [{"burst": 5, "start_size": 1}, {}, {}, {}, {"name": "debris", "looping": false, "rate": 0,
                          "burst": 4, "lifetime": 9, "start_speed": 0}]}]},
        {"name": "Plain", "components": [{"type": "ParticleSystem", "play_on_awake": false}]}]})");
    // Building the scene only produces the object trees. They have to be attached before find()
    // can see them by name.
    engine.attach_trees(std::move(build_scene(doc, "fx.json", engine)->roots));
    ParticleSystem* boom = engine.find("Boom")->get_component<ParticleSystem>();
    ASSERT_NE(boom, nullptr);
    const auto& settings = boom->emitter_settings();
    ASSERT_EQ(settings.size(), 5u);
    EXPECT_EQ(settings[0].name, "flash");
    EXPECT_EQ(settings[0].bursts.at(0).count, 5);
    EXPECT_FLOAT_EQ(settings[0].start_size.min, 2.0f) << "overridden to 1, then scaled";
    // Scale reaches speeds as well as sizes. The comparison reads the preset again, so it also
    // relies on the scene having scaled its own copy and not the shared preset.
    EXPECT_FLOAT_EQ(settings[1].start_speed.max, particle_preset("explosion")->at(1).start_speed.max * 2.0f);
    EXPECT_EQ(settings[4].name, "debris");
    engine.step(kFrame);
    EXPECT_EQ(boom->batches()[0].count, 5u);
    EXPECT_EQ(boom->batches()[4].count, 4u);

    // A spawned copy plays the same settings; the same seed gives the same particles.
    SceneObject& copy = engine.instantiate(*engine.find("Boom"));
    // The original has now been stepped twice and its copy once, so the batch compared below must
    // have a count that one extra frame does not change.
    engine.step(kFrame);
    ParticleSystem* twin = copy.get_component<ParticleSystem>();
    ASSERT_EQ(twin->emitter_settings().size(), 5u);
    EXPECT_EQ(twin->batches()[1].count, boom->batches()[1].count);

    // Without a preset or entries: one default emitter, here waiting for play().
    ParticleSystem* plain = engine.find("Plain")->get_component<ParticleSystem>();
    EXPECT_EQ(plain->emitter_settings().size(), 1u);
    EXPECT_FALSE(plain->is_playing());
}

TEST_F(ParticlesTest, MistakesInASceneFileNameTheFileAndThePlace) {
    struct Case {
        const char* component;
        const char* message;
    };
    const Case cases[] = {
        {R"({"type": "ParticleSystem", "preset": "explsion"})",
         "fx.json: /objects/0/components/0/preset: unknown particle preset \"explsion\" (explosion, smoke, spark, "
         "transform_flash, muzzle, hit)"},
        {R"({"type": "ParticleSystem", "emitters": [{"lifetime": -1}]})",
         "fx.json: /objects/0/components/0/emitters: emitter 0, lifetime: expected at least 0, got -1"},
        {R"({"type": "ParticleSystem", "emitters": [{}, {"sped": 3}]})",
         "fx.json: /objects/0/components/0/emitters: emitter 1, sped: unknown emitter setting \"sped\""},
        {R"({"type": "ParticleSystem", "emitters": {"rate": 3}})", "fx.json: /objects/0/components/0/emitters: expected"},
    };
    for (const Case& c : cases) {
        // Each component is wrapped as the first of the first object, which is why the expected
        // paths begin with /objects/0/components/0.
        const std::string text = std::string(R"({"objects": [{"name": "Fx", "components": [)") + c.component + "]}]}";
        try {
            (void)build_scene(nlohmann::json::parse(text), "fx.json", engine);
            ADD_FAILURE() << "no error for " << c.component;
        } catch (const SceneError& e) {
            // The text is looked up as a part of the message, so wording may follow it, as after
            // "expected" in the last case.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(EmitterSettingsJson, BadValuesAreRefusedWithTheirKey) {
    struct Case {
        const char* json;
        const char* where;
        const char* problem;
    };
    // The middle column is the path inside the emitter: the key, then the index of the entry, then
    // the index within it. So bursts/1/0 is the time of the second burst, which at 2 s lies
    // outside the 1 s duration. An emitter that is no object has no key to name, and its path is
    // empty.
    const Case cases[] = {
        {R"({"spread": 200})", "spread", "a spread lies in 0..180 degrees"},
        {R"({"lifetime": [2, 1]})", "lifetime", "the maximum is below the minimum"},
        {R"({"lifetime": 0})", "lifetime", "a lifetime is more than 0 seconds"},
        {R"({"duration": 0})", "duration", "a duration is more than 0 seconds"},
        {R"({"bursts": [[0, 5], [2, 5]], "duration": 1})", "bursts/1/0", "never fires within a duration of 1 s"},
        {R"({"bursts": [[0, -5]]})", "bursts/0/1", "expected 0..100000"},
        {R"({"burst": 3, "bursts": []})", "burst", "not both"},
        {R"({"max_particles": 0})", "max_particles", "expected 1..100000"},
        {R"({"direction": [0, 0, 0]})", "direction", "a direction cannot be zero"},
        {R"({"simulation_space": "screen"})", "simulation_space", "expected one of \"world\", \"local\""},
        {R"({"blend": "multiply"})", "blend", "expected one of \"alpha\", \"additive\""},
        {R"({"start_colour": "#12345"})", "start_colour", "expected \"#rrggbb\""},
        {R"({"start_colour": [1, 2, 0]})", "start_colour/1", "colour components lie in 0..1"},
        {R"({"colour_over_life": [[0.5, "#ffffff"], [0.2, "#000000"]]})", "colour_over_life/1/0", "must increase"},
        {R"({"size_over_life": [[0, 1], [1.5, 2]]})", "size_over_life/1/0", "normalized ages in 0..1"},
        {R"({"looping": 1})", "looping", "expected true or false"},
        {R"([1])", "", "an emitter is an object"},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case, so values applied before a refusal cannot reach the next
        // one.
        EmitterSettings s;
        try {
            apply_emitter_json(nlohmann::json::parse(c.json), s);
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const EmitterSettingsError& e) {
            // The path must match exactly, while the problem only has to occur somewhere in the
            // message.
            EXPECT_EQ(e.where(), c.where) << c.json;
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what() << " for " << c.json;
        }
    }
    // Good values land where they belong.
    EmitterSettings s;
    // Shorthand forms are turned into full settings: the hex alpha 80 is 128 of 255, about 0.5,
    // the single "burst" becomes a list with one entry, and the direction of length 2 is stored
    // with length 1.
    apply_emitter_json(nlohmann::json::parse(R"({"lifetime": [1, 2], "start_colour": "#ff000080",
        "simulation_space": "local", "blend": "additive", "burst": 7, "direction": [0, 2, 0]})"),
                       s);
    EXPECT_FLOAT_EQ(s.lifetime.max, 2.0f);
    EXPECT_NEAR(s.start_colour.a, 128.0f / 255.0f, 1e-3f);
    EXPECT_EQ(s.space, SimulationSpace::Local);
    EXPECT_EQ(s.blend, ParticleBlend::Additive);
    ASSERT_EQ(s.bursts.size(), 1u);
    EXPECT_EQ(s.bursts[0].count, 7);
    EXPECT_EQ(s.direction, glm::vec3(0, 1, 0));
}

TEST_F(ParticlesTest, SetPresetFromCodeRefusesUnknownNamesWithOneLine) {
    ParticleSystem& ps = make({still(3)});
    // The capture has to exist before the refused call, as the test counts the lines logged from
    // here on.
    LogCapture log;
    EXPECT_FALSE(ps.set_preset("fireworks"));
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 can match only at the very start, so this tests a prefix and lets the
    // line go on after the preset's name.
    EXPECT_EQ(log.lines()[0].rfind("ParticleSystem on \"Fx\": unknown particle preset \"fireworks\"", 0), 0u);
    EXPECT_EQ(ps.emitter_settings().size(), 1u) << "the emitters in use stay";
    // The refused call must not disturb playback either: the first step still fires the original
    // burst of 3.
    engine.step(kFrame);
    EXPECT_EQ(ps.particle_count(), 3u);
}

}  // namespace
