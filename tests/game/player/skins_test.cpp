// Colour skins in "The City 1": the saved "Robot" value dresses the robot,
// the leopard's snake model and the bike, and shows one of the robot's extra
// parts; a form shown late is dressed with the value saved by then.
#include "PlayerCity.h"

#include "engine/render/MeshRenderer.h"

#include <optional>
#include <vector>

using namespace playercity;

namespace {

class SkinTest : public PlayerCityTest {
protected:
    std::string colour_of(const std::string& part) {
        const auto* r = object(part).get_component<ish::MeshRenderer>();
        return r->materials.empty() ? "" : r->materials.front().name;
    }
    void become(const std::string& form) {
        request(form);
        run_until([&] { return active(form); }, 4.0);
        frame();  // its components start in the next frame
    }
};

TEST_F(SkinTest, TheSavedColourDressesEveryForm) {
    struct Case {
        std::optional<int> saved;  // nullopt: never saved
        const char* colour;        // material name the parts wear
        const char* king;          // the extra part shown, or nullptr
    };
    const std::vector<Case> cases = {
        {std::nullopt, "Red", "King2"}, {0, "Red", "King2"}, {1, "Green", "King1"},
        {2, "Yellow", "King0"},         {3, "Primer", nullptr}, {-1, "Primer", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : std::string("absent"));
        TearDown();  // a fresh installation for each value
        SetUp();
        if (c.saved) engine().store().set_int("Robot", *c.saved);
        ish::LogCapture log;
        load(5);
        EXPECT_TRUE(log.contains("Robot = " + std::to_string(c.saved.value_or(0))));
        EXPECT_EQ(colour_of("Torso"), c.colour);
        for (const char* king : {"King0", "King1", "King2"}) {
            EXPECT_EQ(object(king).active_self(), c.king != nullptr && std::string(king) == c.king) << king;
        }
        become("leopard");
        EXPECT_EQ(colour_of("Hull"), c.colour) << "the snake model";
        become("bike");
        EXPECT_EQ(colour_of("Fairing"), c.colour);
        EXPECT_TRUE(log.contains("Bike = 0")) << "the bike only logs the never-written \"bike\" key";
    }
}

// The forms without a skin of their own (the air forms, "The City 3"'s car)
// and the transformation model wear the saved colour too, and every painted
// part of a model draws with its dressed part's materials.
TEST_F(SkinTest, EveryOtherFormAndTheTransformationModelWearTheColour) {
    const auto drawn = [&](ish::SceneObject& o) {
        return o.get_component<ish::MeshRenderer>()->first_material().name;
    };
    for (const auto& [saved, colour] : {std::pair{0, "Red"}, std::pair{1, "Green"}, std::pair{2, "Yellow"}}) {
        SCOPED_TRACE(colour);
        TearDown();
        SetUp();
        engine().store().set_int("Robot", saved);
        load(5);
        // The robot's painted plates follow its dressed torso.
        EXPECT_EQ(drawn(object("LeftLegPlates")), colour);
        EXPECT_EQ(drawn(object("Helmet")), colour);
        request("helicopter");
        frames(5);
        ish::SceneObject& model = object("Animrobot");
        ASSERT_TRUE(model.active_in_hierarchy());
        EXPECT_EQ(drawn(model.transform().find("Model/Body/Torso")->object()), colour) << "the transformation model";
        EXPECT_EQ(drawn(model.transform().find("Helicopter/Airframe/AirframeSkin")->object()), colour);
        const char* extra = saved == 0 ? "Model/Body/King2" : saved == 1 ? "Model/Body/King1" : "Model/Head/King0";
        EXPECT_TRUE(model.transform().find(extra)->object().active_self()) << "with its colour's extra part";
        run_until([&] { return active("helicopter"); }, 4.0);
        frame();
        ish::SceneObject& cabin = object("helicopter").transform().find("Cabin")->object();
        EXPECT_EQ(cabin.get_component<ish::MeshRenderer>()->materials.front().name, colour);
        become("plane");
        EXPECT_EQ(drawn(object("plane").transform().find("Fuselage")->object()), colour);
    }
    TearDown();
    SetUp();
    engine().store().set_int("Robot", 1);
    CityTest::load(10, "The City 3");
    run(5.05);
    become("car");
    EXPECT_EQ(drawn(object("car").transform().find("Chassis")->object()), "Green") << "the car of \"The City 3\"";
}

TEST_F(SkinTest, AFormFirstShownLateWearsTheColourSavedByThen) {
    load(5);
    EXPECT_EQ(colour_of("Torso"), "Red");
    EXPECT_EQ(colour_of("Fairing"), "Primer") << "not dressed before it first shows";
    engine().store().set_int("Robot", 1);
    become("bike");
    EXPECT_EQ(colour_of("Fairing"), "Green");
    EXPECT_EQ(colour_of("Torso"), "Red") << "the robot was dressed once, when it started";
    become("robot");
    EXPECT_EQ(colour_of("Torso"), "Red");
}

}  // namespace
