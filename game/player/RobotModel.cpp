// The combat robot's model, built in code: one design for play, the
// transformation model and the robot selection screen (the RobotModel
// prefab puts these meshes on the robot's joints). Each joint has a paint
// mesh, built white so that it takes the colour the skin gives the torso,
// and a trim mesh whose steel, rubber and lamps keep their own colours.
//
// Joint spaces (the prefab's joints; the robot faces +Z, so its back, which
// the follow camera sees, is at -Z):
//   Body      at the waist, 2.6 above the ground: pelvis and torso
//   Head      on the neck, 4.5 up
//   Left/RightArm at the shoulders, 4.2 up, 1.45 out: the arm hangs down -Y
//   Left/RightLeg at the hips, 2.4 up, 0.55 out: the foot's sole at -2.4
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshMakers.h"
#include "game/player/ModelPalette.h"

namespace player::models {
namespace {

using ish::MeshBuilder;
using glm::vec2;
using glm::vec3;

// ---- Body ------------------------------------------------------------------------------

ish::Mesh torso_paint() {
    MeshBuilder b;
    b.colour(kPaint);
    // The chest: wider at the shoulders, leaning a little forward.
    b.block({0, 0.55f, 0}, {1.7f, 1.05f}, {2.3f, 1.25f}, 1.25f, 0.16f, {0, 0.06f});
    // Pectoral plates standing off the chest.
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 0.5f, 1.35f, 0.62f}).rotate({-8, side * 10, 0});
        b.box({0, 0, 0}, {0.78f, 0.62f, 0.18f}, 0.07f);
        b.pop();
    }
    // Back armour: two plates either side of the thruster pack.
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 0.62f, 1.25f, -0.62f}).rotate({6, -side * 8, 0});
        b.box({0, 0, 0}, {0.62f, 0.95f, 0.16f}, 0.06f);
        b.pop();
    }
    // Abdomen plates.
    b.block({0, 0.12f, 0.36f}, {0.9f, 0.2f}, {1.0f, 0.2f}, 0.34f, 0.05f);
    return b.build();
}

ish::Mesh torso_trim() {
    MeshBuilder b;
    // The frame under the armour: abdomen and collar.
    b.colour(kDarkSteel).block({0, -0.05f, 0}, {1.1f, 0.8f}, {1.3f, 0.9f}, 0.75f, 0.1f);
    b.colour(kSteel).block({0, 1.78f, 0}, {1.2f, 0.8f}, {0.9f, 0.6f}, 0.22f, 0.06f);
    // The glowing core in the chest, in a steel ring.
    b.colour(kSteel).push().translate({0, 1.02f, 0.62f}).rotate({90, 0, 0});
    b.cylinder({0, 0, 0}, 0.26f, 0.12f, 8, 0.03f);
    b.colour(kCoreLight).glow(kCoreGlow).cylinder({0, 0.04f, 0}, 0.17f, 0.1f, 8);
    b.glow(vec3(0)).pop();
    // Side vents.
    b.colour(kBlack);
    for (float side : {-1.0f, 1.0f}) {
        for (int i = 0; i < 3; ++i) b.box({side * 1.02f, 0.8f + 0.18f * static_cast<float>(i), 0.15f}, {0.12f, 0.08f, 0.5f});
    }
    // The thruster pack on the back: a housing with a spine and vents, two
    // nozzles under it that glow.
    b.colour(kSteel).box({0, 1.2f, -0.8f}, {0.66f, 1.0f, 0.44f}, 0.09f);
    b.colour(kDarkSteel).box({0, 1.25f, -1.03f}, {0.16f, 0.9f, 0.08f});
    b.colour(kBlack);
    for (int i = 0; i < 3; ++i) {
        for (float side : {-1.0f, 1.0f}) b.box({side * 0.2f, 1.0f + 0.22f * static_cast<float>(i), -1.02f}, {0.18f, 0.07f, 0.05f});
    }
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 0.24f, 0.7f, -0.92f}).rotate({-50, 0, 0});
        b.colour(kDarkSteel).cone({0, -0.36f, 0}, 0.27f, 0.2f, 0.38f, 10);
        b.colour(kThrust).glow(kThrustGlow).cylinder({0, -0.37f, 0}, 0.2f, 0.05f, 10);
        b.glow(vec3(0)).pop();
    }
    // Rear lamps either side of the pack.
    b.colour(kRedLamp).glow(kRedGlow);
    for (float side : {-1.0f, 1.0f}) b.box({side * 0.98f, 1.55f, -0.66f}, {0.1f, 0.3f, 0.06f});
    b.glow(vec3(0));
    // The rocket launcher on the right shoulder blade.
    b.colour(kDarkSteel).box({1.0f, 2.15f, -0.15f}, {0.55f, 0.5f, 1.2f}, 0.08f);
    b.colour(kSteel).box({1.0f, 1.86f, -0.15f}, {0.3f, 0.12f, 0.6f});
    b.colour(kBlack);
    for (float x : {0.88f, 1.12f}) {
        for (float y : {2.04f, 2.26f}) b.box({x, y, 0.46f}, {0.16f, 0.16f, 0.04f});
    }
    b.colour(kRedLamp).glow(kRedGlow).box({1.0f, 2.43f, 0.3f}, {0.14f, 0.05f, 0.14f});
    return b.build();
}

ish::Mesh pelvis_trim() {
    MeshBuilder b;
    b.colour(kDarkSteel).block({0, -0.45f, 0}, {1.0f, 0.8f}, {1.45f, 0.95f}, 0.55f, 0.1f);
    b.colour(kSteel).box({0, 0.05f, 0}, {1.35f, 0.16f, 0.95f}, 0.05f);  // the belt
    b.colour(kGold).box({0, 0.05f, 0.49f}, {0.32f, 0.18f, 0.04f}, 0.02f);
    // Hip joints.
    b.colour(kSteel).push().rotate({0, 0, 90});
    for (float side : {-1.0f, 1.0f}) b.cylinder({-0.2f, side * 0.62f, 0}, 0.24f, 0.3f, 8, 0.04f);
    b.pop();
    return b.build();
}

ish::Mesh pelvis_paint() {
    MeshBuilder b;
    b.colour(kPaint);
    // A front plate and two hip skirts.
    b.push().translate({0, -0.3f, 0.5f}).rotate({-10, 0, 0});
    b.prism({0, 0, 0}, {{-0.3f, 0.22f}, {0.3f, 0.22f}, {0.2f, -0.3f}, {-0.2f, -0.3f}}, 0.14f, 0.04f);
    b.pop();
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 0.82f, -0.25f, 0}).rotate({0, 0, side * 12});
        b.box({0, 0, 0}, {0.16f, 0.55f, 0.75f}, 0.05f);
        b.pop();
    }
    return b.build();
}

// ---- Head ------------------------------------------------------------------------------

ish::Mesh helmet() {
    MeshBuilder b;
    b.colour(kPaint);
    b.block({0, 0.12f, -0.02f}, {0.86f, 0.92f}, {0.7f, 0.8f}, 0.72f, 0.14f, {0, -0.04f});
    // A crest fin down the middle and cheek guards.
    b.box({0, 0.86f, -0.05f}, {0.1f, 0.16f, 0.7f}, 0.03f);
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 0.42f, 0.3f, 0.25f}).rotate({0, side * 18, 0});
        b.box({0, 0, 0}, {0.1f, 0.36f, 0.42f}, 0.03f);
        b.pop();
    }
    return b.build();
}

ish::Mesh face() {
    MeshBuilder b;
    b.colour(kSteel).cylinder({0, -0.02f, 0}, 0.22f, 0.3f, 8, 0.03f);  // neck
    b.colour(kDarkSteel).block({0, 0.1f, 0.18f}, {0.6f, 0.3f}, {0.56f, 0.25f}, 0.32f, 0.05f);  // jaw
    // The visor: a glowing band across the front, a steel brow above.
    b.colour(kCoreLight).glow(kCoreGlow).box({0, 0.52f, 0.44f}, {0.7f, 0.14f, 0.06f}, 0.02f);
    b.glow(vec3(0)).colour(kSteel).box({0, 0.66f, 0.42f}, {0.78f, 0.08f, 0.1f}, 0.02f);
    // Ear sensors and an antenna.
    for (float side : {-1.0f, 1.0f}) {
        b.colour(kSteel).push().translate({side * 0.46f, 0.45f, -0.05f}).rotate({0, 0, 90});
        b.cylinder({0, 0, 0}, 0.12f, 0.1f, 8, 0.02f);
        b.pop();
    }
    b.colour(kDarkSteel).cylinder({0.3f, 0.98f, -0.25f}, 0.025f, 0.5f, 4);
    b.colour(kRedLamp).glow(kRedGlow).box({0.3f, 1.25f, -0.25f}, {0.06f, 0.06f, 0.06f});
    return b.build();
}

// ---- Arms (side -1 left, +1 right: "out" is side × X) -----------------------------------

ish::Mesh arm_paint(float side) {
    MeshBuilder b;
    b.colour(kPaint);
    // The pauldron: a broad, bevelled plate over the shoulder, tipped outward.
    b.push().translate({side * 0.12f, 0.12f, 0}).rotate({0, 0, -side * 14});
    b.block({0, -0.2f, 0}, {1.0f, 1.1f}, {0.8f, 0.95f}, 0.55f, 0.14f);
    b.box({side * 0.18f, 0.42f, 0}, {0.5f, 0.12f, 0.7f}, 0.04f);
    b.pop();
    // Forearm guard, thicker toward the wrist.
    b.block({0, -2.2f, 0.04f}, {0.66f, 0.78f}, {0.6f, 0.7f}, 0.95f, 0.1f);
    return b.build();
}

ish::Mesh arm_trim(float side) {
    MeshBuilder b;
    // Shoulder joint and the upper arm with a piston.
    b.colour(kSteel).push().rotate({0, 0, 90});
    b.cylinder({0, -side * 0.05f, 0}, 0.3f, 0.45f, 8, 0.05f);
    b.pop();
    b.colour(kDarkSteel).block({0, -1.3f, 0}, {0.46f, 0.5f}, {0.52f, 0.56f}, 1.1f, 0.08f);
    b.colour(kSteel).cylinder({side * 0.02f, -0.75f, -0.3f}, 0.06f, 0.9f, 6);
    // Elbow.
    b.colour(kSteel).push().translate({0, -1.35f, 0}).rotate({0, 0, 90});
    b.cylinder({0, 0, 0}, 0.24f, 0.5f, 8, 0.04f);
    b.pop();
    // The fist: knuckles and a thumb.
    b.colour(kSteel).box({0, -2.45f, 0.08f}, {0.5f, 0.42f, 0.52f}, 0.08f);
    b.colour(kDarkSteel);
    for (int i = 0; i < 3; ++i) {
        b.box({-0.15f + 0.15f * static_cast<float>(i), -2.5f, 0.36f}, {0.13f, 0.28f, 0.1f}, 0.02f);
    }
    b.box({-side * 0.27f, -2.38f, 0.2f}, {0.1f, 0.22f, 0.18f}, 0.02f);
    // A lamp on the forearm's back.
    b.colour(kCoreLight).glow(kCoreGlow).box({side * 0.2f, -1.8f, -0.42f}, {0.08f, 0.3f, 0.04f});
    return b.build();
}

// ---- Legs ------------------------------------------------------------------------------

ish::Mesh leg_paint(float side) {
    MeshBuilder b;
    b.colour(kPaint);
    // Thigh armour, the knee pad, the shin guard.
    b.block({side * 0.04f, -1.05f, 0.04f}, {0.66f, 0.7f}, {0.8f, 0.86f}, 0.95f, 0.12f);
    b.push().translate({0, -1.22f, 0.36f}).rotate({-12, 0, 0});
    b.prism({0, 0, 0}, {{-0.26f, 0.2f}, {0.26f, 0.2f}, {0.2f, -0.26f}, {-0.2f, -0.26f}}, 0.2f, 0.05f);
    b.pop();
    b.block({0, -2.12f, 0.08f}, {0.78f, 0.72f}, {0.62f, 0.56f}, 0.82f, 0.1f);
    // Calf plates at the back (seen from behind).
    b.block({0, -2.0f, -0.3f}, {0.56f, 0.26f}, {0.5f, 0.2f}, 0.6f, 0.05f);
    return b.build();
}

ish::Mesh leg_trim(float side) {
    MeshBuilder b;
    b.colour(kDarkSteel).block({0, -1.2f, 0}, {0.44f, 0.5f}, {0.5f, 0.56f}, 1.15f, 0.07f);
    // Knee joint and the shin's frame.
    b.colour(kSteel).push().translate({0, -1.2f, 0}).rotate({0, 0, 90});
    b.cylinder({0, 0, 0}, 0.24f, 0.6f, 8, 0.04f);
    b.pop();
    b.colour(kDarkSteel).block({0, -2.15f, -0.02f}, {0.5f, 0.55f}, {0.46f, 0.5f}, 0.95f, 0.06f);
    // The foot: heel, sole, toe plates and an ankle.
    b.colour(kSteel).push().translate({0, -2.18f, 0}).rotate({0, 0, 90});
    b.cylinder({0, 0, 0}, 0.2f, 0.56f, 8, 0.03f);
    b.pop();
    b.colour(kDarkSteel).block({0, -2.4f, 0.12f}, {0.86f, 1.3f}, {0.72f, 1.1f}, 0.22f, 0.06f);
    b.colour(kSteel).block({0, -2.22f, 0.52f}, {0.76f, 0.5f}, {0.6f, 0.36f}, 0.16f, 0.05f);
    b.colour(kBlack).box({0, -2.36f, -0.5f}, {0.7f, 0.14f, 0.16f});
    b.colour(kThrust).glow(kThrustGlow).box({side * 0.24f, -2.05f, -0.3f}, {0.06f, 0.16f, 0.05f});
    return b.build();
}

// ---- The colour's extra parts ------------------------------------------------------------

// Colour 2 (yellow): a golden crest on the helmet.
ish::Mesh crest() {
    MeshBuilder b;
    b.colour(kGold);
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 0.16f, 0.2f, 0.32f}).rotate({-20, 0, side * 38});
        b.box({0, 0, 0}, {0.09f, 0.52f, 0.1f}, 0.02f);
        b.pop();
    }
    b.box({0, 0.0f, 0.36f}, {0.3f, 0.12f, 0.12f}, 0.03f);
    b.colour(kCoreLight).glow(kCoreGlow).box({0, 0.0f, 0.43f}, {0.1f, 0.06f, 0.02f});
    return b.build();
}

// Colour 1 (green): missile pods on both shoulders.
ish::Mesh pods() {
    MeshBuilder b;
    for (float side : {-1.0f, 1.0f}) {
        b.colour(kDarkSteel).box({side * 1.45f, 0.25f, -0.05f}, {0.62f, 0.44f, 1.0f}, 0.07f);
        b.colour(kBlack);
        for (float x : {-0.14f, 0.14f}) {
            for (float y : {0.16f, 0.36f}) b.box({side * 1.45f + x, y, 0.46f}, {0.13f, 0.13f, 0.03f});
        }
        b.colour(kRedLamp).glow(kRedGlow).box({side * 1.45f, 0.49f, -0.45f}, {0.3f, 0.04f, 0.06f});
        b.glow(vec3(0));
    }
    return b.build();
}

// Colour 0 (red): swept fins on the back, painted, with glowing tips.
ish::Mesh fins() {
    MeshBuilder b;
    for (float side : {-1.0f, 1.0f}) {
        b.colour(kPaint).push().translate({side * 0.5f, 0.4f, -0.15f}).rotate({-25, side * 15, -side * 18});
        b.prism({0, 0, 0}, {{0.0f, -0.6f}, {0.0f, 0.75f}, {-0.1f, 0.75f}}, 0.12f);
        b.box({0, 0.05f, 0}, {0.1f, 1.3f, 0.6f}, 0.04f);
        b.colour(kThrust).glow(kThrustGlow).box({0, 0.72f, -0.2f}, {0.1f, 0.14f, 0.16f});
        b.glow(vec3(0)).pop();
    }
    return b.build();
}

[[maybe_unused]] const bool registered = [] {
    ish::register_mesh_maker("robot.torso", torso_paint);
    ish::register_mesh_maker("robot.torso_trim", torso_trim);
    ish::register_mesh_maker("robot.pelvis", pelvis_paint);
    ish::register_mesh_maker("robot.pelvis_trim", pelvis_trim);
    ish::register_mesh_maker("robot.helmet", helmet);
    ish::register_mesh_maker("robot.face", face);
    ish::register_mesh_maker("robot.arm_l", [] { return arm_paint(-1.0f); });
    ish::register_mesh_maker("robot.arm_r", [] { return arm_paint(1.0f); });
    ish::register_mesh_maker("robot.arm_trim_l", [] { return arm_trim(-1.0f); });
    ish::register_mesh_maker("robot.arm_trim_r", [] { return arm_trim(1.0f); });
    ish::register_mesh_maker("robot.leg_l", [] { return leg_paint(-1.0f); });
    ish::register_mesh_maker("robot.leg_r", [] { return leg_paint(1.0f); });
    ish::register_mesh_maker("robot.leg_trim_l", [] { return leg_trim(-1.0f); });
    ish::register_mesh_maker("robot.leg_trim_r", [] { return leg_trim(1.0f); });
    ish::register_mesh_maker("robot.crest", crest);
    ish::register_mesh_maker("robot.pods", pods);
    ish::register_mesh_maker("robot.fins", fins);
    return true;
}();

}  // namespace
}  // namespace player::models
