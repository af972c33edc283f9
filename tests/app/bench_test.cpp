// ironshift --bench NAME: one line of figures per benchmark, with the parts
// of a frame adding up to no more than the whole, and the arena's check
// values exact. (How fast is for the benchmarks themselves, not tests.)
#include "app/App.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

namespace ish {
namespace {

// Runs benchmarks inside the test process and checks the shape and consistency of the figures they
// print, not how fast they are. This helper puts the source tree's assets folder in front of the
// arguments, expects exit code 0 and hands back standard output. Its text then goes through a
// parser that sorts key=value words into maps, which the level, load and render tests query by
// key. The arena test reads its line by position instead, as bare values in a fixed order.
std::string bench(std::vector<std::string> args) {
    args.insert(args.begin(), {"--assets", (std::filesystem::path(ISH_SOURCE_DIR) / "assets").string()});
    std::ostringstream out, err;
    EXPECT_EQ(App::run(args, out, err), 0) << err.str();
    return out.str();
}

// "name key=value key=value ..." -> the numeric values by key (and, when
// `words` is given, the other values there).
std::map<std::string, double> fields(const std::string& line, const std::string& name,
                                     std::map<std::string, std::string>* words = nullptr) {
    std::map<std::string, double> out;
    std::istringstream in(line);
    std::string word;
    in >> word;
    // A non-fatal check: parsing goes on after a wrong name, so the caller's own key checks still
    // report what is missing.
    EXPECT_EQ(word, name) << line;
    while (in >> word) {
        const auto eq = word.find('=');
        if (eq == std::string::npos) continue;
        const std::string value = word.substr(eq + 1);
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        // A value counts as a number only if strtod used all of it: "0.5" does, while "map" stops
        // at its first letter and goes to `words`. An empty value also ends where it starts, hence
        // the separate test.
        if (!value.empty() && end == value.c_str() + value.size()) {
            out[word.substr(0, eq)] = number;
        } else if (words != nullptr) {
            (*words)[word.substr(0, eq)] = value;
        }
    }
    return out;
}

TEST(Bench, LevelSplitsAFrameIntoItsParts) {
    const std::string line = bench({"--bench", "level", "--frames", "40"});
    auto f = fields(line, "level");
    for (const char* key : {"us_per_frame", "physics_us", "hooks_us", "calls_us", "ui_us", "peak_rss_mb", "other_us"}) {
        // The assertion must come before `f[key]`, because operator[] would insert 0.0 for an
        // absent key and the check for 0 or more would then pass.
        ASSERT_TRUE(f.contains(key)) << key << " in " << line;
        EXPECT_GE(f[key], 0.0) << key;
    }
    EXPECT_EQ(f["frames"], 40);
    EXPECT_GT(f["us_per_frame"], 0.0);
    EXPECT_GT(f["peak_rss_mb"], 1.0);
    // Allows 0.1 percent plus 0.1 us for rounding in the printed figures: a frame of 1000 us lets
    // the four parts reach 1001.1 us.
    EXPECT_LE(f["physics_us"] + f["hooks_us"] + f["calls_us"] + f["ui_us"], f["us_per_frame"] * 1.001 + 0.1) << line;
}

TEST(Bench, LoadTimesTheMenuAndTheCity) {
    const auto f = fields(bench({"--bench", "load", "--headless"}), "load");
    for (const char* key : {"start_to_menu_ms", "city1_load_ms", "city1_first_frame_ms", "city1_from_menu_ms"}) {
        ASSERT_TRUE(f.contains(key)) << key;
        EXPECT_GT(f.at(key), 0.0) << key;
    }
}

TEST(Bench, RenderDrawsTheCityOffscreenInAFewDozenCalls) {
    std::map<std::string, std::string> words;
    const auto f = fields(bench({"--bench", "render", "--frames", "5", "--width", "640", "--height", "360"}), "render",
                          &words);
    EXPECT_EQ(f.at("city"), 1);
    EXPECT_TRUE(words["shadows"] == "map" || words["shadows"] == "blob") << "the city asks for the shadow map";
    EXPECT_EQ(f.at("frames"), 5);
    EXPECT_EQ(f.at("width"), 640);
    EXPECT_GT(f.at("fps"), 0.0);
    EXPECT_GT(f.at("world_draw_calls"), 0.0) << "the city was not drawn";
    EXPECT_GT(f.at("ui_draw_calls"), 0.0) << "the HUD was not drawn";
    // Exact comparison works on doubles here, since whole counts of this size have no rounding.
    EXPECT_EQ(f.at("draw_calls"), f.at("world_draw_calls") + f.at("ui_draw_calls"));
    EXPECT_LT(f.at("draw_calls"), 200) << "static batching should keep the city to a few dozen calls";
    EXPECT_GT(f.at("cpu_ms_per_frame"), 0.0);
}

TEST(Bench, RenderDrawsTheShadowsAskedForAndTheSecondCityFromLevelTen) {
    for (const char* mode : {"map", "none"}) {
        std::map<std::string, std::string> words;
        const auto f = fields(bench({"--bench", "render", "--frames", "2", "--width", "320", "--height", "180", "--level",
                                     "10", "--shadows", mode}),
                              "render", &words);
        EXPECT_EQ(words["shadows"], mode);
        EXPECT_EQ(f.at("city"), 3);
    }
}

TEST(Bench, ArenaPrintsItsCheckValues) {
    std::istringstream in(bench({"--bench", "arena", "--enemies", "100"}));
    std::string name;
    // The zeros matter: if an extraction fails, the later ones leave their variables at 0 and the
    // checks below fail. `fps` and `us` are read only to reach the check values after them.
    double n = 0, fps = 0, us = 0, shots = 0, alive = 0, scheduled = 0, sum = 0;
    in >> name >> n >> fps >> us >> shots >> alive >> scheduled >> sum;
    EXPECT_EQ(name, "arena");
    EXPECT_EQ(n, 100);
    EXPECT_EQ(shots, 300);
    EXPECT_EQ(alive, 75);
    EXPECT_EQ(scheduled, 8860);
    EXPECT_EQ(sum, 271045);
}

}  // namespace
}  // namespace ish
