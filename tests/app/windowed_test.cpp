// Windowed runs of the program in-process (no --headless), drawn offscreen:
// the game's frames in a window of the asked size, the screenshot of the last
// frame, scripted runs drawing their frames, how a windowed run ends, and
// the refusals.
#include "AppDriver.h"
#include "AppRun.h"

#include "engine/render/Bitmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace ish;
using namespace ish::testing;

namespace {

bool white(glm::u8vec4 p) { return p.r > 240 && p.g > 240 && p.b > 240; }

class Windowed : public ::testing::Test {
protected:
    AppRunner app;
    [[nodiscard]] std::string shot(const std::string& name) const { return (app.dir() / name).string(); }
};

TEST_F(Windowed, DrawsTheFirstSceneAtTheAskedSizeAndSavesTheLastFrame) {
    struct Case {
        std::vector<std::string> size;
        int width, height;
    };
    for (const Case& c : {Case{{}, 1280, 720}, Case{{"--width", "640", "--height", "360"}, 640, 360}}) {
        std::vector<std::string> args = {"--frames", "3", "--screenshot", shot("menu.png")};
        args.insert(args.end(), c.size.begin(), c.size.end());
        const RunResult r = app.run("", args, false);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.report["end"], "frames");
        EXPECT_EQ(r.report["frames"], 3);
        const Bitmap b = Bitmap::load(shot("menu.png"));
        ASSERT_EQ(b.width, c.width);
        ASSERT_EQ(b.height, c.height);
        // The menu's PlayButton (a white image 200 × 60 canvas units around
        // (240, 160)) is drawn where its canvas puts it at this size.
        const float scale = static_cast<float>(c.width) / 1280.0f;
        EXPECT_TRUE(white(b.at(static_cast<int>(240 * scale), static_cast<int>(160 * scale)))) << c.width;
        EXPECT_TRUE(white(b.at(static_cast<int>(145 * scale), static_cast<int>(135 * scale)))) << c.width;
        EXPECT_FALSE(white(b.at(static_cast<int>(240 * scale), static_cast<int>(200 * scale)))) << c.width;
        EXPECT_TRUE(r.logged_part("screenshot written to")) << r.err;
    }
}

TEST_F(Windowed, AScriptedRunDrawsItsFramesInTheWindow) {
    // The click loads "Play", whose BackButton lies in the middle.
    const RunResult r = app.run("click PlayButton\nframes 2\n",
                                {"--width", "640", "--height", "360", "--screenshot", shot("play.png")}, false);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.report["scene"], "Play");
    const Bitmap b = Bitmap::load(shot("play.png"));
    ASSERT_EQ(b.width, 640);
    EXPECT_TRUE(white(b.at(320, 180)));
    EXPECT_FALSE(white(b.at(120, 80))) << "the menu's button is gone";
}

TEST_F(Windowed, AScriptTakesScreenshotsOfTheMomentsItReaches) {
    // One before the click (the menu), one after it (Play), in a folder made for them.
    const RunResult r = app.run("frames 1\nscreenshot " + shot("gallery/menu.png") +
                                    "\nclick PlayButton\nframes 2\nscreenshot " + shot("gallery/play.png") + "\n",
                                {"--width", "640", "--height", "360"}, false);
    ASSERT_EQ(r.code, 0) << r.err;
    const Bitmap menu = Bitmap::load(shot("gallery/menu.png"));
    const Bitmap play = Bitmap::load(shot("gallery/play.png"));
    ASSERT_EQ(menu.width, 640);
    ASSERT_EQ(play.width, 640);
    EXPECT_TRUE(white(menu.at(120, 80))) << "the menu's PlayButton";
    EXPECT_FALSE(white(play.at(120, 80)));
    EXPECT_TRUE(white(play.at(320, 180))) << "Play's BackButton";
    // Headless, there is nothing to take: the script stops with a clear line.
    const RunResult headless = app.run("screenshot " + shot("none.png") + "\n", {"--headless"});
    EXPECT_NE(headless.code, 0);
    EXPECT_NE(headless.err.find("screenshot needs a window"), std::string::npos) << headless.err;
    EXPECT_FALSE(std::filesystem::exists(shot("none.png")));
}

TEST_F(Windowed, EndsAtItsTimeLimitOrAnInterrupt) {
    const RunResult timed = app.run("", {"--seconds", "0.25"}, false);
    ASSERT_EQ(timed.code, 0) << timed.err;
    EXPECT_EQ(timed.report["end"], "seconds");
    EXPECT_GE(timed.report["real_time"].get<double>(), 0.25);
    EXPECT_GT(timed.report["frames"].get<int>(), 1);
    // Frames are real time held to the cap: no more than 120 a second.
    EXPECT_LE(timed.report["frames"].get<int>(), 0.25 * 120 + 2);

    // Ctrl-C between frames ends the run cleanly, with its report.
    std::atomic<bool> interrupt{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        interrupt.store(true);
    });
    const TempDir data;
    std::ostringstream out, err;
    const int code = App::run({"--assets", app_assets().string(), "--data-dir", data.path().string(), "--report", "-"},
                              out, err, &interrupt);
    stopper.join();
    EXPECT_EQ(code, 130) << err.str();
    const nlohmann::json report = nlohmann::json::parse(out.str(), nullptr, false);
    ASSERT_TRUE(report.is_object()) << out.str();
    EXPECT_EQ(report["end"], "interrupted");
}

TEST_F(Windowed, RefusesWhatCannotWork) {
    // A headless run draws nothing to take a picture of.
    const RunResult headless = app.run("", {"--frames", "1", "--screenshot", shot("never.png")});
    EXPECT_EQ(headless.code, 2);
    EXPECT_NE(headless.err.find("--screenshot needs a window"), std::string::npos) << headless.err;
    EXPECT_FALSE(std::filesystem::exists(shot("never.png")));

    // A picture that cannot be written fails the run, after the run itself.
    std::ofstream(app.dir() / "a_file") << "x";
    const std::string bad = (app.dir() / "a_file" / "shot.png").string();
    const RunResult unwritable = app.run("", {"--frames", "1", "--screenshot", bad}, false);
    EXPECT_EQ(unwritable.code, 2);
    EXPECT_NE(unwritable.err.find("--screenshot " + bad + ": cannot write"), std::string::npos) << unwritable.err;
    EXPECT_EQ(unwritable.report["end"], "frames");
}

}  // namespace
