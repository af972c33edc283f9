// The robot's other forms, built in code: the leopard (an armoured beast on
// four legs) and the car (the ground forms of the two cities), the bike, the
// helicopter and the plane. As for the robot, each
// form has paint meshes (built white: they take the colour of the form's
// dressed part) and trim meshes in their own colours, with lamps that glow.
// Every form faces +Z; the follow camera sees it from behind (-Z), so the
// backs carry the lamps, exhausts and the shapes a player knows it by.
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshMakers.h"
#include "game/player/ModelPalette.h"

#include <cmath>

namespace player::models {
namespace {

using ish::MeshBuilder;
using glm::vec2;
using glm::vec3;

// ---- The leopard: joints as in leopard.json ------------------------------------------
// Body at 1.65 up (the hull), Head at (0, 2.05, 2.25), Tail at (0, 1.85, -2.1),
// legs at (±0.8, 1.3, ±1.55) with the paw's sole at -1.3.

ish::Mesh leopard_hull() {
    MeshBuilder b;
    b.colour(kPaint);
    // Haunches at the back, broader and higher than the chest in front; a
    // hump over the shoulders.
    b.push().rotate({90, 0, 0});  // lofts along local Y become the body's length (+Z)
    b.loft({{MeshBuilder::rectangle(0.95f, 0.5f, 0.3f), -2.25f},
            {MeshBuilder::rectangle(1.22f, 0.66f, 0.36f), -1.6f},
            {MeshBuilder::rectangle(1.08f, 0.56f, 0.3f), -0.4f},
            {MeshBuilder::rectangle(1.0f, 0.62f, 0.3f), 0.9f},
            {MeshBuilder::rectangle(0.78f, 0.46f, 0.26f), 2.1f}});
    b.pop();
    // Armour plates down the back, overlapping like scales.
    for (int i = 0; i < 4; ++i) {
        const float z = -1.7f + 0.95f * static_cast<float>(i);
        b.push().translate({0, 0.64f, z}).rotate({-8, 0, 0});
        b.block({0, 0, 0}, {1.6f - 0.1f * static_cast<float>(i), 0.9f}, {1.15f, 0.7f}, 0.2f, 0.06f);
        b.pop();
    }
    // Shoulder guards, and haunch guards flaring out over the back legs.
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 0.98f, 0.2f, 1.35f}).rotate({0, 0, side * 20});
        b.box({0, 0, 0}, {0.24f, 0.75f, 0.95f}, 0.07f);
        b.pop();
        b.push().translate({side * 1.18f, 0.28f, -1.55f}).rotate({0, side * 6, side * 28});
        b.box({0, 0, 0}, {0.26f, 0.95f, 1.25f}, 0.08f);
        b.pop();
    }
    return b.build();
}

ish::Mesh leopard_hull_trim() {
    MeshBuilder b;
    // Underbelly, and a row of spines down the back with vents glowing
    // between them.
    b.colour(kDarkSteel).box({0, -0.5f, 0}, {1.5f, 0.3f, 3.6f}, 0.1f);
    for (int i = 0; i < 5; ++i) {
        const float z = -1.9f + 0.8f * static_cast<float>(i);
        const float tall = 0.5f + 0.1f * static_cast<float>(i % 2);
        b.colour(kBlack).push().translate({0, 0.8f, z}).rotate({0, 90, 0});
        b.prism({0, 0, 0}, {{-0.3f, 0.0f}, {0.28f, 0.0f}, {0.36f, tall}}, 0.12f, 0.02f);
        b.pop();
    }
    b.colour(kThrust).glow(kThrustGlow);
    for (int i = 0; i < 4; ++i) b.box({0, 0.82f, -1.5f + 0.8f * static_cast<float>(i)}, {0.42f, 0.05f, 0.12f});
    b.glow(vec3(0));
    // The beast's markings: dark rosettes on the plates and the haunches.
    b.colour(kBlack);
    const float spots[][3] = {{-0.55f, 0.76f, -1.9f}, {0.5f, 0.78f, -1.3f}, {-0.42f, 0.8f, -0.5f}, {0.58f, 0.78f, 0.1f},
                              {-0.6f, 0.74f, 0.75f}, {0.36f, 0.8f, 1.3f},  {-0.2f, 0.82f, -1.1f}, {0.15f, 0.8f, 0.55f}};
    for (const auto& p : spots) b.box({p[0], p[1] + 0.1f, p[2]}, {0.28f, 0.05f, 0.22f}, 0.01f);
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 1.28f, 0.35f, -1.5f}).rotate({0, 0, side * 28});
        b.box({0, 0.15f, 0.2f}, {0.04f, 0.22f, 0.28f});
        b.box({0, -0.2f, -0.25f}, {0.04f, 0.2f, 0.22f});
        b.pop();
    }
    // The tail end: an armoured plate with two lamps and twin exhausts.
    b.colour(kDarkSteel).box({0, 0.05f, -2.27f}, {1.5f, 0.7f, 0.14f}, 0.06f);
    b.colour(kRedLamp).glow(kRedGlow);
    for (float side : {-1.0f, 1.0f}) b.box({side * 0.55f, 0.22f, -2.35f}, {0.36f, 0.14f, 0.05f});
    b.glow(vec3(0));
    for (float side : {-1.0f, 1.0f}) {
        b.colour(kSteel).push().translate({side * 0.35f, -0.15f, -2.35f}).rotate({90, 0, 0});
        b.cylinder({0, 0, 0}, 0.13f, 0.3f, 8, 0.03f);
        b.colour(kThrust).glow(kThrustGlow).cylinder({0, -0.14f, 0}, 0.09f, 0.04f, 8);
        b.glow(vec3(0)).pop();
    }
    // The twin cannon on the shoulders.
    b.colour(kSteel).block({0, 0.78f, 1.05f}, {0.9f, 1.0f}, {0.7f, 0.8f}, 0.4f, 0.08f);
    b.colour(kDarkSteel);
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 0.17f, 1.0f, 1.75f}).rotate({90, 0, 0});
        b.cylinder({0, 0, 0}, 0.08f, 1.3f, 6);
        b.pop();
    }
    b.colour(kRedLamp).glow(kRedGlow).box({0, 1.2f, 0.95f}, {0.2f, 0.05f, 0.2f});
    return b.build();
}

ish::Mesh leopard_head() {
    MeshBuilder b;
    b.colour(kPaint);
    // A long armoured skull, narrowing to the snout, and brow plates.
    b.push().rotate({90, 0, 0});
    b.loft({{MeshBuilder::rectangle(0.55f, 0.42f, 0.18f), -0.15f},
            {MeshBuilder::rectangle(0.58f, 0.45f, 0.2f), 0.45f},
            {MeshBuilder::rectangle(0.4f, 0.3f, 0.12f), 1.2f}});
    b.pop();
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 0.3f, 0.42f, 0.75f}).rotate({-15, side * 12, side * 10});
        b.box({0, 0, 0}, {0.36f, 0.1f, 0.7f}, 0.03f);
        b.pop();
    }
    return b.build();
}

ish::Mesh leopard_head_trim() {
    MeshBuilder b;
    b.colour(kDarkSteel).block({0, -0.5f, 0.25f}, {0.8f, 0.9f}, {0.7f, 0.8f}, 0.28f, 0.05f);  // jaw
    b.colour(kLightSteel);
    for (int i = 0; i < 4; ++i) {
        const float x = -0.27f + 0.18f * static_cast<float>(i);
        b.push().translate({x, -0.22f, 1.12f}).rotate({180, 0, 0});
        b.cone({0, 0, 0}, 0.05f, 0.0f, 0.18f, 4);
        b.pop();
    }
    b.colour(kCoreLight).glow(kCoreGlow);
    for (float side : {-1.0f, 1.0f}) b.box({side * 0.24f, 0.18f, 1.05f}, {0.2f, 0.08f, 0.1f});
    b.glow(vec3(0)).colour(kDarkSteel);
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 0.34f, 0.5f, 0.05f}).rotate({-20, 0, side * 18});
        b.prism({0, 0, 0}, {{-0.16f, -0.1f}, {0.16f, -0.1f}, {0.0f, 0.62f}}, 0.12f, 0.02f);
        b.pop();
    }
    b.colour(kSteel).cylinder({0, -0.1f, -0.2f}, 0.28f, 0.5f, 8, 0.04f);  // neck
    return b.build();
}

ish::Mesh leopard_tail() {
    MeshBuilder b;
    // Segments arching up from the haunches, thinner toward a glowing tip,
    // so the tail stands against the sky behind the beast.
    float y = 0.05f, z = -0.1f, pitch = -40.0f;
    for (int i = 0; i < 7; ++i) {
        const float t = static_cast<float>(i);
        b.push().translate({0, y, z}).rotate({pitch, 0, 0});
        b.colour(i % 2 == 0 ? kDarkSteel : kSteel).box({0, 0, 0}, glm::vec3(0.34f - 0.03f * t, 0.3f - 0.025f * t, 0.5f), 0.04f);
        b.pop();
        const float r = glm::radians(-pitch);
        y += 0.4f * std::sin(r);
        z -= 0.4f * std::cos(r);
        pitch -= 7.0f;
    }
    b.colour(kRedLamp).glow(kRedGlow).blob({0, y + 0.05f, z + 0.05f}, {0.15f, 0.15f, 0.15f}, 6, 4);
    return b.build();
}

// A leg: `front` legs have a shoulder plate, back legs a big haunch plate.
ish::Mesh leopard_leg_paint(bool front) {
    MeshBuilder b;
    b.colour(kPaint);
    if (front) {
        b.block({0, -0.75f, 0.02f}, {0.5f, 0.6f}, {0.62f, 0.72f}, 0.8f, 0.08f);
    } else {
        b.block({0, -0.7f, -0.05f}, {0.56f, 0.8f}, {0.74f, 1.1f}, 0.92f, 0.1f, {0, -0.08f});
    }
    b.block({0, -1.25f, 0.12f}, {0.5f, 0.74f}, {0.46f, 0.6f}, 0.16f, 0.04f);  // paw armour
    return b.build();
}

ish::Mesh leopard_leg_trim() {
    MeshBuilder b;
    b.colour(kSteel).push().rotate({0, 0, 90});
    b.cylinder({0, 0, 0}, 0.2f, 0.5f, 8, 0.03f);  // the hip or shoulder joint
    b.pop();
    b.colour(kDarkSteel).block({0, -1.2f, 0.04f}, {0.36f, 0.42f}, {0.4f, 0.46f}, 0.5f, 0.05f);
    b.colour(kSteel).push().translate({0, -0.72f, 0}).rotate({0, 0, 90});
    b.cylinder({0, 0, 0}, 0.16f, 0.46f, 8, 0.03f);  // knee
    b.pop();
    b.colour(kBlack).block({0, -1.3f, 0.14f}, {0.56f, 0.82f}, {0.52f, 0.78f}, 0.06f, 0.02f);
    b.colour(kLightSteel);
    for (int i = 0; i < 3; ++i) {
        b.push().translate({-0.16f + 0.16f * static_cast<float>(i), -1.22f, 0.52f}).rotate({70, 0, 0});
        b.cone({0, 0, 0}, 0.05f, 0.0f, 0.2f, 4);
        b.pop();
    }
    return b.build();
}

// ---- The car: an armoured muscle car on four wheels of radius 0.45 ---------------------
// Its body at the origin (the ground under it), 2.2 wide and 4.6 long; wheels
// at (±1.1, 0.45, ±1.5).

ish::Mesh car_body() {
    MeshBuilder b;
    b.colour(kPaint);
    // The body: long and low, the bonnet sloping to the nose.
    b.push().translate({0, 0.85f, 0}).rotate({90, 0, 0});
    b.loft({{MeshBuilder::rectangle(1.02f, 0.38f, 0.16f), -2.3f},
            {MeshBuilder::rectangle(1.1f, 0.42f, 0.2f), -1.6f},
            {MeshBuilder::rectangle(1.1f, 0.42f, 0.2f), 1.2f},
            {MeshBuilder::rectangle(1.02f, 0.3f, 0.14f), 2.3f}});
    b.pop();
    // The cabin roof, a scoop on the bonnet and wheel arches.
    b.block({0, 1.76f, -0.4f}, {1.62f, 1.6f}, {1.4f, 1.25f}, 0.2f, 0.06f);
    b.box({0, 1.32f, 1.3f}, {0.7f, 0.16f, 0.8f}, 0.05f);
    for (float side : {-1.0f, 1.0f}) {
        for (float z : {-1.5f, 1.5f}) b.box({side * 1.05f, 1.0f, z}, {0.3f, 0.22f, 1.2f}, 0.07f);
    }
    // The spoiler on the tail.
    b.box({0, 1.55f, -2.12f}, {2.0f, 0.08f, 0.36f}, 0.02f);
    for (float side : {-1.0f, 1.0f}) b.box({side * 0.75f, 1.38f, -2.1f}, {0.08f, 0.3f, 0.2f});
    return b.build();
}

ish::Mesh car_trim() {
    MeshBuilder b;
    // Dark glass round the cabin, a steel bumper front and back, armour
    // plates along the sills.
    b.colour(kGlass).glow(kGlassGlow);
    b.block({0, 1.25f, -0.35f}, {1.86f, 2.2f}, {1.6f, 1.62f}, 0.52f, 0.06f, {0, -0.05f});
    b.glow(vec3(0));
    b.colour(kDarkSteel).box({0, 0.62f, 2.3f}, {2.0f, 0.3f, 0.2f}, 0.05f);
    b.box({0, 0.62f, -2.32f}, {2.0f, 0.3f, 0.2f}, 0.05f);
    for (float side : {-1.0f, 1.0f}) b.box({side * 1.12f, 0.6f, 0}, {0.1f, 0.24f, 1.6f}, 0.03f);
    // Lamps: headlights, tail lights, and the exhausts glowing under the tail.
    b.colour(kHeadLamp).glow(kHeadGlow);
    for (float side : {-1.0f, 1.0f}) b.box({side * 0.7f, 0.95f, 2.32f}, {0.36f, 0.14f, 0.04f}, 0.02f);
    b.colour(kRedLamp).glow(kRedGlow);
    for (float side : {-1.0f, 1.0f}) b.box({side * 0.72f, 1.02f, -2.33f}, {0.46f, 0.12f, 0.04f}, 0.02f);
    for (float side : {-1.0f, 1.0f}) {
        b.colour(kSteel).glow(vec3(0)).push().translate({side * 0.45f, 0.42f, -2.38f}).rotate({90, 0, 0});
        b.cylinder({0, 0, 0}, 0.1f, 0.2f, 8, 0.02f);
        b.colour(kThrust).glow(kThrustGlow).cylinder({0, -0.09f, 0}, 0.07f, 0.04f, 8);
        b.pop();
    }
    // A gun pod on the roof.
    b.glow(vec3(0)).colour(kDarkSteel).box({0, 2.04f, -0.3f}, {0.5f, 0.2f, 0.7f}, 0.05f);
    b.push().translate({0, 2.08f, 0.35f}).rotate({90, 0, 0});
    b.cylinder({0, 0, 0}, 0.06f, 0.7f, 6);
    b.pop();
    return b.build();
}

// A car wheel turning about its local X axis: a wide tyre, a rim with five spokes.
ish::Mesh car_wheel() {
    MeshBuilder b;
    b.push().rotate({0, 0, 90});
    b.colour(kRubber).cylinder({0, 0, 0}, 0.45f, 0.4f, 16, 0.07f);
    b.colour(kLightSteel).cylinder({0, 0, 0}, 0.28f, 0.42f, 10, 0.03f);
    b.colour(kDarkSteel).cylinder({0, 0, 0}, 0.09f, 0.46f, 6);
    b.pop();
    b.colour(kDarkSteel);
    for (int i = 0; i < 5; ++i) {
        b.push().rotate({72.0f * static_cast<float>(i), 0, 0});
        b.box({0, 0.17f, 0}, {0.44f, 0.2f, 0.07f});
        b.pop();
    }
    return b.build();
}

// ---- The bike: its body at the origin, wheels of radius 0.38 at z ±0.85 --------------

ish::Mesh bike_fairing() {
    MeshBuilder b;
    b.colour(kPaint);
    // Front cowl, the tank and the tail, each a bevelled wedge.
    b.push().translate({0, 0.95f, 0.52f}).rotate({0, 90, 0});
    b.prism({0, 0, 0}, {{-0.45f, -0.32f}, {0.38f, -0.3f}, {0.42f, 0.02f}, {0.0f, 0.36f}, {-0.42f, 0.08f}}, 0.56f, 0.06f);
    b.pop();
    b.block({0, 1.0f, 0.02f}, {0.46f, 0.6f}, {0.36f, 0.46f}, 0.26f, 0.06f);
    b.push().translate({0, 1.02f, -0.78f}).rotate({0, 90, 0});
    b.prism({0, 0, 0}, {{-0.4f, -0.14f}, {0.34f, -0.14f}, {0.34f, 0.0f}, {-0.42f, 0.2f}}, 0.34f, 0.04f);
    b.pop();
    return b.build();
}

ish::Mesh bike_frame() {
    MeshBuilder b;
    // The engine and the frame around it.
    b.colour(kDarkSteel).box({0, 0.58f, -0.05f}, {0.4f, 0.42f, 0.62f}, 0.06f);
    b.colour(kSteel);
    for (int i = 0; i < 3; ++i) b.box({0, 0.44f + 0.1f * static_cast<float>(i), 0.28f}, {0.46f, 0.04f, 0.12f});
    b.colour(kSteel);
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 0.16f, 0.82f, 0.15f}).rotate({-75, 0, 0});
        b.box({0, 0, 0}, {0.06f, 0.9f, 0.1f});
        b.pop();
    }
    // Swingarm and forks, in gold.
    b.colour(kGold);
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 0.12f, 0.46f, -0.55f}).rotate({-82, 0, 0});
        b.box({0, 0, 0}, {0.05f, 0.68f, 0.08f});
        b.pop();
        b.push().translate({side * 0.1f, 0.78f, 0.8f}).rotate({-22, 0, 0});
        b.cylinder({0, 0, 0}, 0.035f, 0.85f, 6);
        b.pop();
    }
    // Seat, bars with grips and mirrors.
    b.colour(kRubber).block({0, 1.07f, -0.45f}, {0.28f, 0.56f}, {0.24f, 0.5f}, 0.1f, 0.03f);
    b.colour(kSteel).box({0, 1.2f, 0.64f}, {0.7f, 0.04f, 0.05f});
    b.colour(kRubber);
    for (float side : {-1.0f, 1.0f}) b.box({side * 0.38f, 1.2f, 0.64f}, {0.1f, 0.06f, 0.06f});
    // The exhaust runs under and up to the tail, glowing at its end.
    b.colour(kLightSteel).push().translate({0.2f, 0.55f, -0.7f}).rotate({-70, 0, 0});
    b.cylinder({0, 0, 0}, 0.07f, 0.5f, 8, 0.01f);
    b.pop();
    b.colour(kThrust).glow(kThrustGlow).push().translate({0.2f, 0.63f, -0.94f}).rotate({-70, 0, 0});
    b.cylinder({0, 0, 0}, 0.055f, 0.03f, 8);
    b.pop();
    // Lamps: a headlight in the cowl, a tail light.
    b.colour(kHeadLamp).glow(kHeadGlow).box({0, 1.04f, 0.95f}, {0.22f, 0.12f, 0.04f}, 0.02f);
    b.colour(kRedLamp).glow(kRedGlow).box({0, 1.08f, -1.08f}, {0.2f, 0.07f, 0.04f});
    return b.build();
}

// A wheel turning about its local X axis: tyre, rim, five spokes, a disc.
ish::Mesh bike_wheel() {
    MeshBuilder b;
    b.push().rotate({0, 0, 90});  // cylinders along local Y become the axle (X)
    b.colour(kRubber).cylinder({0, 0, 0}, 0.38f, 0.16f, 18, 0.05f);
    b.colour(kLightSteel).cylinder({0, 0, 0}, 0.27f, 0.18f, 14, 0.02f);
    b.colour(kDarkSteel).cylinder({0, 0, 0}, 0.08f, 0.24f, 8);
    b.colour(kSteel).cylinder({0, 0.1f, 0}, 0.2f, 0.02f, 12);
    b.pop();
    b.colour(kGold);
    for (int i = 0; i < 5; ++i) {
        b.push().rotate({72.0f * static_cast<float>(i), 0, 0});
        b.box({0, 0.16f, 0}, {0.05f, 0.22f, 0.05f});
        b.pop();
    }
    return b.build();
}

// ---- The helicopter: skids at the origin, rotor mast at (0, 3.6, 0.5) -----------------

ish::Mesh heli_body() {
    MeshBuilder b;
    b.colour(kPaint);
    b.push().translate({0, 2.0f, 0}).rotate({90, 0, 0});
    // Nose to cabin to engine: one convex hull of cross sections along the length.
    b.loft({{MeshBuilder::rectangle(0.72f, 0.72f, 0.34f), -1.4f},
            {MeshBuilder::rectangle(0.92f, 0.82f, 0.4f), -0.2f},
            {MeshBuilder::rectangle(0.88f, 0.7f, 0.36f), 1.2f},
            {MeshBuilder::rectangle(0.62f, 0.48f, 0.26f), 2.4f},
            {MeshBuilder::rectangle(0.3f, 0.26f, 0.13f), 3.2f}});
    b.pop();
    // The engine housing on top; the boom, a fin and the tail plane.
    b.block({0, 2.55f, -0.4f}, {1.3f, 2.2f}, {1.0f, 1.7f}, 0.55f, 0.12f);
    b.push().translate({0, 2.35f, -1.3f}).rotate({-90, 0, 0});
    b.block({0, 0, 0}, {0.72f, 0.8f}, {0.34f, 0.4f}, 4.9f, 0.08f);
    b.pop();
    b.push().translate({0, 2.3f, -6.0f}).rotate({0, 90, 0});
    b.prism({0, 0, 0}, {{-0.5f, 0.0f}, {0.45f, 0.0f}, {0.55f, 1.45f}, {0.2f, 1.45f}}, 0.14f, 0.03f);
    b.pop();
    b.box({0, 2.42f, -5.5f}, {2.1f, 0.1f, 0.55f}, 0.03f);
    return b.build();
}

ish::Mesh heli_trim() {
    MeshBuilder b;
    // The canopy: faceted, tinted glass in two steps, pilot in front.
    b.colour(kGlass).glow(kGlassGlow);
    b.push().translate({0, 2.45f, 1.95f}).rotate({-28, 0, 0});
    b.block({0, 0, 0}, {1.1f, 1.0f}, {0.8f, 0.62f}, 0.55f, 0.1f);
    b.pop();
    b.push().translate({0, 2.65f, 0.8f}).rotate({-10, 0, 0});
    b.block({0, 0, 0}, {1.3f, 1.15f}, {1.0f, 0.8f}, 0.5f, 0.1f);
    b.pop();
    b.glow(vec3(0));
    // Skids and struts.
    b.colour(kDarkSteel);
    for (float side : {-1.0f, 1.0f}) {
        b.push().translate({side * 1.2f, 0.1f, 0.6f}).rotate({90, 0, 0});
        b.cylinder({0, 0, 0}, 0.08f, 4.4f, 6);
        b.pop();
        for (float z : {-0.4f, 1.6f}) {
            b.push().translate({side * 1.05f, 0.55f, z}).rotate({0, 0, side * 18});
            b.cylinder({0, 0, 0}, 0.06f, 0.95f, 6);
            b.pop();
        }
    }
    // Stub wings with rocket pods, lamps at their tips.
    b.colour(kDarkSteel).box({0, 1.5f, 0.7f}, {3.4f, 0.12f, 0.7f}, 0.04f);
    for (float side : {-1.0f, 1.0f}) {
        b.colour(kSteel).push().translate({side * 1.45f, 1.25f, 0.75f}).rotate({90, 0, 0});
        b.cylinder({0, 0, 0}, 0.2f, 1.2f, 8, 0.04f);
        b.colour(kBlack).cylinder({0, 0.6f, 0}, 0.14f, 0.04f, 8);
        b.pop();
        b.colour(side < 0 ? kRedLamp : kGreenLamp).glow(side < 0 ? kRedGlow : kGreenGlow);
        b.box({side * 1.72f, 1.5f, 0.7f}, {0.08f, 0.1f, 0.2f});
        b.glow(vec3(0));
    }
    // Chin gun, engine exhausts, a beacon on the fin.
    b.colour(kDarkSteel).blob({0, 1.15f, 2.55f}, {0.22f, 0.2f, 0.22f}, 8, 4);
    b.cylinder({0, 1.1f, 2.95f}, 0.04f, 0.6f, 4);
    for (float side : {-1.0f, 1.0f}) {
        b.colour(kSteel).push().translate({side * 0.55f, 2.75f, -0.9f}).rotate({90, 0, 0});
        b.cylinder({0, 0, 0}, 0.17f, 0.35f, 8, 0.03f);
        b.colour(kThrust).glow(kThrustGlow).cylinder({0, -0.17f, 0}, 0.12f, 0.04f, 8);
        b.glow(vec3(0)).pop();
    }
    b.colour(kSteel).cylinder({0, 3.35f, 0.5f}, 0.16f, 0.5f, 8);  // rotor mast
    b.colour(kRedLamp).glow(kRedGlow).box({0, 3.8f, -6.2f}, {0.1f, 0.12f, 0.14f});
    return b.build();
}

// Four blades round the hub, turned about local Y by the rotor animation.
ish::Mesh heli_rotor() {
    MeshBuilder b;
    b.colour(kSteel).cylinder({0, 0.02f, 0}, 0.3f, 0.22f, 8, 0.04f);
    for (int i = 0; i < 4; ++i) {
        b.push().rotate({0, 90.0f * static_cast<float>(i), 0}).translate({0, 0.05f, 2.85f}).rotate({0, 0, 6});
        b.colour(kDarkSteel).box({0, 0, 0}, {0.6f, 0.07f, 5.3f}, 0.02f);
        b.colour(kHeadLamp).box({0, 0, 2.5f}, {0.61f, 0.075f, 0.3f});
        b.pop();
    }
    return b.build();
}

ish::Mesh heli_tail_rotor() {
    MeshBuilder b;
    b.colour(kSteel).push().rotate({0, 0, 90});
    b.cylinder({0, 0, 0}, 0.1f, 0.16f, 6);
    b.pop();
    b.colour(kDarkSteel);
    for (int i = 0; i < 3; ++i) {
        b.push().rotate({120.0f * static_cast<float>(i), 0, 0});
        b.box({0, 0.55f, 0}, {0.05f, 1.0f, 0.2f});
        b.pop();
    }
    return b.build();
}

// ---- The plane: a jet, 10 across and 10 long, centre line 1.2 up -----------------------

ish::Mesh plane_body() {
    MeshBuilder b;
    b.colour(kPaint);
    b.push().translate({0, 1.2f, 0}).rotate({90, 0, 0});
    b.loft({{MeshBuilder::rectangle(0.55f, 0.55f, 0.26f), -4.4f},
            {MeshBuilder::rectangle(0.8f, 0.72f, 0.34f), -2.6f},
            {MeshBuilder::rectangle(0.85f, 0.78f, 0.36f), 0.6f},
            {MeshBuilder::rectangle(0.62f, 0.62f, 0.28f), 2.8f},
            {MeshBuilder::rectangle(0.28f, 0.26f, 0.12f), 4.6f},
            {MeshBuilder::rectangle(0.04f, 0.04f, 0.0f), 5.4f}});
    b.pop();
    // Swept wings and tail planes (outlines in the x-z plane, lofted thin in y).
    const auto surface = [&](const std::vector<vec2>& outline, float y, float thick) {
        std::vector<vec2> xz = outline;
        b.loft({{MeshBuilder::inset(xz, thick * 0.5f), y - thick * 0.5f},
                {xz, y},
                {MeshBuilder::inset(xz, thick * 0.5f), y + thick * 0.5f}});
    };
    for (float side : {-1.0f, 1.0f}) {
        const auto x = [side](float v) { return side * v; };
        if (side > 0) {
            surface({{x(0.7f), 2.2f}, {x(0.7f), -1.6f}, {x(5.0f), -1.1f}, {x(5.0f), -0.2f}}, 1.05f, 0.2f);
            surface({{x(0.5f), -2.6f}, {x(0.5f), -4.3f}, {x(2.4f), -4.3f}, {x(2.4f), -3.6f}}, 1.3f, 0.12f);
        } else {
            surface({{x(0.7f), 2.2f}, {x(5.0f), -0.2f}, {x(5.0f), -1.1f}, {x(0.7f), -1.6f}}, 1.05f, 0.2f);
            surface({{x(0.5f), -2.6f}, {x(2.4f), -3.6f}, {x(2.4f), -4.3f}, {x(0.5f), -4.3f}}, 1.3f, 0.12f);
        }
        // Twin fins, leaning out.
        b.push().translate({side * 0.55f, 1.75f, -3.3f}).rotate({0, 90, -side * 14});
        b.prism({0, 0, 0}, {{-0.6f, -0.1f}, {1.0f, -0.1f}, {1.05f, 1.5f}, {0.6f, 1.5f}}, 0.1f, 0.03f);
        b.pop();
    }
    return b.build();
}

ish::Mesh plane_trim() {
    MeshBuilder b;
    // The canopy, long and tinted.
    b.colour(kGlass).glow(kGlassGlow).blob({0, 1.95f, 2.2f}, {0.42f, 0.42f, 1.3f}, 10, 6);
    b.glow(vec3(0));
    // Intakes either side, the nozzle at the back.
    b.colour(kDarkSteel);
    for (float side : {-1.0f, 1.0f}) {
        b.block({side * 0.85f, 0.8f, 1.2f}, {0.42f, 1.6f}, {0.36f, 1.4f}, 0.62f, 0.06f);
        b.colour(kBlack).box({side * 0.85f, 1.1f, 2.0f}, {0.3f, 0.44f, 0.04f});
        b.colour(kDarkSteel);
    }
    b.push().translate({0, 1.2f, -4.4f}).rotate({-90, 0, 0});
    b.cone({0, 0, 0}, 0.5f, 0.58f, 0.55f, 12);
    b.pop();
    // The glowing core closes the nozzle's end; the fan turns just behind it.
    b.colour("#ff9a48").glow(kThrustGlow).push().translate({0, 1.2f, -4.97f}).rotate({90, 0, 0});
    b.cylinder({0, 0, 0}, 0.5f, 0.04f, 12);
    b.pop();
    b.glow(vec3(0));
    // Missiles under the wings, lamps at the tips.
    for (float side : {-1.0f, 1.0f}) {
        for (float x : {2.2f, 3.5f}) {
            b.colour(kLightSteel).push().translate({side * x, 0.82f, -0.2f}).rotate({90, 0, 0});
            b.cylinder({0, 0, 0}, 0.1f, 1.7f, 6);
            b.colour(kRedLamp).cone({0, 0.85f, 0}, 0.1f, 0.0f, 0.25f, 6);
            b.pop();
            b.colour(kDarkSteel).box({side * x, 0.95f, -0.2f}, {0.06f, 0.14f, 0.9f});
        }
        b.colour(side < 0 ? kRedLamp : kGreenLamp).glow(side < 0 ? kRedGlow : kGreenGlow);
        b.box({side * 5.02f, 1.05f, -0.65f}, {0.08f, 0.12f, 0.5f});
        b.glow(vec3(0));
    }
    return b.build();
}

// The engine's fan inside the nozzle, turned about local Z by the propeller animation.
ish::Mesh plane_fan() {
    MeshBuilder b;
    b.colour(kSteel).push().rotate({90, 0, 0});
    b.cone({0, 0, 0}, 0.16f, 0.05f, 0.2f, 8);
    b.pop();
    b.colour(kDarkSteel);
    for (int i = 0; i < 8; ++i) {
        b.push().rotate({0, 0, 45.0f * static_cast<float>(i)}).translate({0, 0.24f, 0}).rotate({0, 25, 0});
        b.box({0, 0, 0}, {0.08f, 0.3f, 0.03f});
        b.pop();
    }
    return b.build();
}

[[maybe_unused]] const bool registered = [] {
    ish::register_mesh_maker("leopard.hull", leopard_hull);
    ish::register_mesh_maker("leopard.hull_trim", leopard_hull_trim);
    ish::register_mesh_maker("leopard.head", leopard_head);
    ish::register_mesh_maker("leopard.head_trim", leopard_head_trim);
    ish::register_mesh_maker("leopard.tail", leopard_tail);
    ish::register_mesh_maker("leopard.leg_front", [] { return leopard_leg_paint(true); });
    ish::register_mesh_maker("leopard.leg_back", [] { return leopard_leg_paint(false); });
    ish::register_mesh_maker("leopard.leg_trim", leopard_leg_trim);
    ish::register_mesh_maker("car.body", car_body);
    ish::register_mesh_maker("car.trim", car_trim);
    ish::register_mesh_maker("car.wheel", car_wheel);
    ish::register_mesh_maker("bike.fairing", bike_fairing);
    ish::register_mesh_maker("bike.frame", bike_frame);
    ish::register_mesh_maker("bike.wheel", bike_wheel);
    ish::register_mesh_maker("helicopter.body", heli_body);
    ish::register_mesh_maker("helicopter.trim", heli_trim);
    ish::register_mesh_maker("helicopter.rotor", heli_rotor);
    ish::register_mesh_maker("helicopter.tail_rotor", heli_tail_rotor);
    ish::register_mesh_maker("plane.body", plane_body);
    ish::register_mesh_maker("plane.trim", plane_trim);
    ish::register_mesh_maker("plane.fan", plane_fan);
    return true;
}();

}  // namespace
}  // namespace player::models
