// Meshes built in code: every piece of the builder is a closed solid whose
// faces turn outward (the renderer culls the rest), of the volume it should
// have, placed by the transform stack and carrying its colour and glow;
// meshes registered by name load from scene files like primitives; a
// renderer can draw with another renderer's materials.
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshMakers.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

using namespace ish;

namespace {

// The volume inside the mesh's faces, positive when they all turn outward
// (counter-clockwise seen from outside: in this left-handed world the
// algebraic cross product points inward).
float volume(const Mesh& m) {
    // Adds up signed tetrahedra from the origin to each triangle, a·(b×c)/6. For a closed mesh the
    // sum does not depend on where the origin lies, so solids placed away from it measure the
    // same. Subtracting makes outward faces count as positive; a solid turned inside out gives a
    // negative volume.
    double v = 0.0;
    for (std::size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
        const glm::dvec3 a = m.vertices[i].position, b = m.vertices[i + 1].position, c = m.vertices[i + 2].position;
        v -= glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

// Every edge is met by exactly one other face running the other way.
::testing::AssertionResult closed(const Mesh& m) {
    // Faces work out shared corners separately, so positions are rounded to a grid of 0.0001
    // before they are compared. Without that, tiny float differences would look like open edges.
    const auto key = [](const glm::vec3& p) {
        return std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    };
    using Key = decltype(key(glm::vec3()));
    std::map<std::pair<Key, Key>, int> edges;
    for (std::size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
        // The wrap by 3 gives the edges 0 to 1, 1 to 2 and 2 to 0, each in the direction its
        // triangle runs.
        for (int e = 0; e < 3; ++e) {
            const Key a = key(m.vertices[i + e].position), b = key(m.vertices[i + (e + 1) % 3].position);
            ++edges[{a, b}];
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        // The counts must match, not just be present: an edge run twice one way has to be run
        // twice the other, and a missing partner counts as 0.
        const int other = back == edges.end() ? 0 : back->second;
        if (count != other) return ::testing::AssertionFailure() << "an edge with " << count << " faces one way, " << other << " the other";
    }
    return ::testing::AssertionSuccess();
}

// No face turns toward the solid's middle.
bool faces_outward(const Mesh& m, const glm::vec3& middle) {
    for (std::size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
        const glm::vec3 a = m.vertices[i].position, b = m.vertices[i + 1].position, c = m.vertices[i + 2].position;
        // The cross product points inward in this world, hence the minus. Its length is twice the
        // triangle's area, so a triangle without area gives 0 and passes; the small margin below
        // absorbs rounding.
        const glm::vec3 outward = -glm::cross(b - a, c - a);
        if (glm::dot(outward, (a + b + c) / 3.0f - middle) < -1e-5f) return false;
    }
    return true;
}

TEST(MeshBuilder, EveryPieceIsAClosedSolidFacingOutwardOfItsVolume) {
    constexpr float kPi = std::numbers::pi_v<float>;
    // Six triangles with two unit sides and 60 degrees between them: 6 · 0.5 · 0.866 = 2.598, so
    // the six-sided cylinder of height 2 holds about 5.196.
    const float hexagon = 6.0f * 0.5f * std::sin(2.0f * kPi / 6.0f);  // area of a unit-radius hexagon
    // The middle must lie inside, with every face turned away from it, or a correct solid would
    // fail. The tolerance is wide where the volume is that of the ideal shape, as for round pieces
    // or bevels left out of the sum.
    struct Case {
        const char* name;
        std::function<void(MeshBuilder&)> build;
        glm::vec3 middle;
        float volume, tolerance;
    };
    // Tapered pieces use height / 3 · (bottom + top + root of bottom · top). The shifted block has
    // areas 4 and 1, so 3 · (4 + 1 + 2) / 3 = 7; the shift only shears it and leaves the volume
    // alone. The triangular prism has an area of 2 and a length of 2, so 4.
    const std::vector<Case> cases = {
        {"box", [](MeshBuilder& b) { b.box({1, 2, 3}, {2, 4, 6}); }, {1, 2, 3}, 48.0f, 1e-3f},
        // An octagonal prism 1.6 high (area 4 - 2·0.2²) between two end caps
        // 0.2 high, each a prismatoid from a 1.6 square to the octagon.
        {"bevelled box", [](MeshBuilder& b) { b.box({0, 0, 0}, {2, 2, 2}, 0.2f); }, {0, 0, 0},
         3.92f * 1.6f + 2.0f * 0.2f / 6.0f * (2.56f + 4.0f * 3.22f + 3.92f), 1e-3f},
        {"tapered, shifted block", [](MeshBuilder& b) { b.block({0, 0, 0}, {2, 2}, {1, 1}, 3, 0.0f, {0.5f, 0}); },
         {0.2f, 1.0f, 0}, 3.0f * (4.0f + 1.0f + 2.0f) / 3.0f, 1e-3f},
        {"bevelled tapered block", [](MeshBuilder& b) { b.block({0, 0, 0}, {2, 2}, {1.5f, 1.5f}, 2, 0.15f); },
         {0, 1, 0}, 2.0f * (4.0f + 2.25f + 3.0f) / 3.0f, 0.35f},
        {"cylinder", [](MeshBuilder& b) { b.cylinder({0, 0, 0}, 1.0f, 2.0f, 6); }, {0, 0, 0}, hexagon * 2.0f, 1e-3f},
        {"bevelled cylinder", [](MeshBuilder& b) { b.cylinder({0, 0, 0}, 1.0f, 2.0f, 24, 0.1f); }, {0, 0, 0},
         kPi * 2.0f, 0.25f},
        {"frustum", [](MeshBuilder& b) { b.cone({0, 0, 0}, 1.0f, 0.5f, 1.0f, 48); }, {0, 0.4f, 0},
         kPi / 3.0f * (1.0f + 0.5f + 0.25f), 0.02f},
        {"prism", [](MeshBuilder& b) { b.prism({0, 0, 0}, {{0, 1}, {-1, -1}, {1, -1}}, 2.0f); }, {0, -0.3f, 0}, 4.0f,
         1e-3f},
        {"bevelled prism", [](MeshBuilder& b) { b.prism({0, 0, 0}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 2.0f, 0.1f); },
         {0, 0, 0}, 8.0f, 0.2f},
        {"blob", [](MeshBuilder& b) { b.blob({0, 0, 0}, {1, 2, 1}, 24, 12); }, {0, 0, 0}, 4.0f / 3.0f * kPi * 2.0f,
         0.4f},
        {"placed: moved, turned, mirrored", [](MeshBuilder& b) {
             // The mirroring scale reverses the winding of each triangle, so the builder has to
             // turn them back for the volume to be positive. Scaling by -1, 1 and 2 doubles the
             // unit box's volume. The middle at (5, 0, 0) holds only if the move applies after the
             // turn and the scale.
             b.translate({5, 0, 0}).rotate({0, 30, 10}).scale({-1, 1, 2}).box({0, 0, 0}, {1, 1, 1}, 0.1f);
         }, {5, 0, 0}, 2.0f * (0.98f * 0.8f + 2.0f * 0.1f / 6.0f * (0.64f + 4.0f * 0.805f + 0.98f)), 1e-3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshBuilder b;
        c.build(b);
        const Mesh m = b.build();
        // A mesh without triangles would pass the closed and outward checks, so it is ruled out
        // first.
        ASSERT_GT(m.triangle_count(), 0u);
        EXPECT_TRUE(closed(m));
        EXPECT_TRUE(faces_outward(m, c.middle));
        EXPECT_NEAR(volume(m), c.volume, c.tolerance);
    }
}

TEST(MeshBuilder, PiecesKeepTheirColourGlowAndPlacement) {
    MeshBuilder b;
    b.colour("#ff8000").box({0, 0, 0}, {1, 1, 1});
    b.push().translate({10, 0, 0}).colour(glm::vec4(0, 0, 1, 1)).glow("#20ff20").box({0, 0, 0}, {2, 2, 2}).pop();
    b.box({0, 5, 0}, {1, 1, 1});  // back at the origin, still blue and glowing
    const Mesh m = b.build();
    // Three plain boxes of 12 triangles each. Every triangle has its own three vertices, so the
    // second box begins at vertex 12 · 3 = 36.
    ASSERT_EQ(m.triangle_count(), 36u);
    EXPECT_EQ(m.vertices[0].colour, pack_rgba8({1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
    EXPECT_EQ(m.vertices[0].emissive, 0u);
    EXPECT_EQ(m.vertices[12 * 3].colour, pack_rgba8({0, 0, 1, 1}));
    EXPECT_EQ(m.vertices[12 * 3].emissive, pack_rgba8({32.0f / 255.0f, 1.0f, 32.0f / 255.0f, 1.0f}));
    // The second box reaches 10 + 1 on x, the third 5 + 0.5 on y, and the first starts at -0.5.
    EXPECT_NEAR(m.bounds.max.x, 11.0f, 1e-5f);
    EXPECT_NEAR(m.bounds.max.y, 5.5f, 1e-5f);
    EXPECT_NEAR(m.bounds.min.x, -0.5f, 1e-5f);
    EXPECT_EQ(colour_from_hex("#12345678"), glm::vec4(0x12, 0x34, 0x56, 0x78) / 255.0f);
    EXPECT_EQ(colour_from_hex("red"), glm::vec4(1.0f)) << "anything else is white";
}

TEST(MeshBuilder, AnInsetOutlineIsTheSameShapeMovedInAlongEveryEdge) {
    // The arguments are half sizes: corners at 1 and 2 move in to 0.75 and 1.75. Doubled corners
    // have an edge of no length between them, yet each point must come back, so the count stays
    // the same.
    const std::vector<glm::vec2> square = MeshBuilder::rectangle(1.0f, 2.0f);  // corners written twice
    const std::vector<glm::vec2> in = MeshBuilder::inset(square, 0.25f);
    ASSERT_EQ(in.size(), square.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_NEAR(std::abs(in[i].x), 0.75f, 1e-5f) << i;
        EXPECT_NEAR(std::abs(in[i].y), 1.75f, 1e-5f) << i;
    }
    // The corner (1, -0.5) lies between an upright edge and a 45 degree cut. Moving both in by 0.1
    // puts x at 0.9 and slides the corner along the edge by 0.1 · tan(22.5°) = 0.041, to about
    // -0.459.
    const std::vector<glm::vec2> cut = MeshBuilder::inset(MeshBuilder::rectangle(1.0f, 1.0f, 0.5f), 0.1f);
    EXPECT_NEAR(cut[0].x, 0.9f, 1e-5f);
    EXPECT_NEAR(cut[0].y, -0.5f + 0.1f * std::tan(std::numbers::pi_v<float> / 8.0f), 1e-4f);
}

ISH_REGISTER_MESH(test_plinth, "test.plinth") {
    MeshBuilder b;
    b.box({0, 0.5f, 0}, {2, 1, 2}, 0.1f);
    return b.build();
}

TEST(MeshMakers, ARegisteredMeshIsBuiltOnceAndNamedLikeAPrimitive) {
    const Mesh* first = find_mesh("test.plinth");
    ASSERT_NE(first, nullptr);
    // The same address twice shows that the mesh is kept after the first request and not built
    // again.
    EXPECT_EQ(find_mesh("test.plinth"), first);
    EXPECT_TRUE(is_known_mesh("test.plinth"));
    EXPECT_TRUE(is_known_mesh("box"));
    EXPECT_FALSE(is_known_mesh("test.nothing"));
    // A refused maker returns false and changes nothing; the address is compared again below to
    // show that the first mesh is still the one found.
    EXPECT_FALSE(register_mesh_maker("box", [] { return Mesh{}; })) << "a primitive keeps its name";
    EXPECT_FALSE(register_mesh_maker("test.plinth", [] { return Mesh{}; })) << "the first maker stays";
    EXPECT_EQ(find_mesh("test.plinth"), first);
    const auto names = mesh_maker_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "test.plinth"), names.end());

    Engine engine;
    const auto good = build_scene(nlohmann::json::parse(R"({"objects": [
        {"name": "Plinth", "components": [{"type": "MeshRenderer", "mesh": "test.plinth"}]}]})"),
                                  "plinth.json", engine);
    ASSERT_EQ(good->roots.size(), 1u);
    // The renderer points at the registered mesh itself, not at a copy of it.
    EXPECT_EQ(good->roots[0]->get_component<MeshRenderer>()->mesh_data(), first);
    try {
        static_cast<void>(build_scene(nlohmann::json::parse(R"({"objects": [
            {"name": "Odd", "components": [{"type": "MeshRenderer", "mesh": "test.nothing"}]}]})"),
                                      "odd.json", engine));
        // Reached only when the load did not throw, so a silent success fails the test too.
        ADD_FAILURE() << "an unknown mesh loads";
    } catch (const SceneError& e) {
        // The message must name the file, the path of the field inside it and the unknown name, so
        // that an author can find the mistake; other text may stand around it.
        EXPECT_NE(std::string(e.what()).find("odd.json: /objects/0/components/0/mesh: unknown mesh \"test.nothing\""),
                  std::string::npos)
            << e.what();
    }
}

Material named(const std::string& name) {
    Material m;
    m.name = name;
    return m;
}

TEST(MeshRendererMaterials, APartDrawsWithTheListOfTheRendererItNames) {
    Engine engine;
    SceneObject& body = engine.create_object("Body");
    SceneObject& arm = engine.create_object("Arm", &body);
    SceneObject& hand = engine.create_object("Hand", &arm);
    auto& paint = body.add_component<MeshRenderer>();
    auto& arm_r = arm.add_component<MeshRenderer>();
    auto& hand_r = hand.add_component<MeshRenderer>();
    paint.materials = {named("Red")};
    arm_r.materials = {named("Primer")};
    // The link is this reference alone; being a child of the body does not lend the arm its
    // materials.
    arm_r.materials_from = Ref<SceneObject>(&body);
    EXPECT_EQ(arm_r.first_material().name, "Red");
    // A skin swapping the first list is followed at once.
    paint.materials = {named("Green")};
    // The other renderer's list is looked up at each request and not copied when the link is set.
    EXPECT_EQ(arm_r.first_material().name, "Green");
    EXPECT_EQ(arm_r.materials.front().name, "Primer") << "its own list is kept";
    // One step only: a renderer naming the arm draws with the arm's own list.
    hand_r.materials_from = Ref<SceneObject>(&arm);
    // Following the chain on to the body would give Green here.
    EXPECT_EQ(hand_r.first_material().name, "Primer");
    // Naming itself, an object without a renderer, or one that has gone: its own list.
    hand_r.materials_from = Ref<SceneObject>(&hand);
    EXPECT_EQ(hand_r.first_material().name, "") << "an empty list draws white";
    hand_r.materials = {named("Steel")};
    EXPECT_EQ(hand_r.first_material().name, "Steel");
    SceneObject& empty = engine.create_object("Empty");
    hand_r.materials_from = Ref<SceneObject>(&empty);
    EXPECT_EQ(hand_r.first_material().name, "Steel");
    SceneObject& skin = engine.create_object("Skin");
    skin.add_component<MeshRenderer>().materials = {named("Yellow")};
    hand_r.materials_from = Ref<SceneObject>(&skin);
    EXPECT_EQ(hand_r.first_material().name, "Yellow");
    engine.destroy(skin);
    // The step lets the destruction take effect; the reference then finds no object and the hand
    // falls back to Steel.
    engine.step(0.02);
    EXPECT_EQ(hand_r.first_material().name, "Steel");
}

}  // namespace
