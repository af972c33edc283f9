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
