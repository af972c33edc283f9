#pragma once
// The ironshift program: reads the command line (CommandLine.h), sets up the
// engine on the asset and data folders, loads the first scene, runs (in a
// window: WindowedLoop.h; headless: FixedStepLoop.h; driven by a script:
// ScriptRunner.h) and writes the report (RunReport.h).
//
// Exit codes:
//   0  the run ended as asked: its script ended, --frames or --seconds was
//      reached, or the game quit
//   1  the run broke (an internal error; the message says what)
//   2  bad command line, bad script line, a script command that cannot run,
//      assets that cannot be loaded, no windowed runtime, or a report that
//      cannot be written
//   3  an expectation of the script failed (the message names the script line)
//   130 interrupted (SIGINT, SIGTERM) between frames; the store is closed
//       cleanly and the report written first
#include <atomic>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace ish {

class App {
public:
    // Runs the program with `args` (without the program's name); the report
    // for "-" goes to `out`, messages go to `err`. `interrupt`, when given,
    // ends a run between frames once it is set. Never throws.
    //
    // In the browser a windowed run goes on after this returns (the page's
    // frames drive it): it then returns kStillRunning, and the run's last
    // frame ends the program with the exit code.
    static int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::atomic<bool>* interrupt = nullptr);
    static constexpr int kStillRunning = -1;

    // The asset folder when --assets is not given: the first of
    // asset_dir_candidates() that holds a build.json.
    [[nodiscard]] static std::filesystem::path default_asset_dir();
    // Where the assets may be, in order: "assets" beside the program, the
    // share/ironshift folder beside its bin folder (an installed game), the
    // install prefix's share/ironshift, the source tree's assets.
    [[nodiscard]] static std::vector<std::filesystem::path> asset_dir_candidates(const std::filesystem::path& program_dir);
};

}  // namespace ish
