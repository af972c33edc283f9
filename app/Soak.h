#pragma once
// A long headless session: one engine, the autoplay bot playing level after
// level, back to back, the way one player would keep playing without ever
// quitting. It watches what a long session wears down: the process's
// resident memory, the objects left alive across scene loads and the error
// lines in the log.
//
// Each play: the level index is set and its gameplay scene loaded (as a
// level button does: "The City 1" below index 10, "The City 3" from 10 on),
// the bot waits out the briefing and plays until a result dialog opens,
// presses on (Next or Restart) like a player, and the scene it leads to
// runs a few frames before the next level is loaded. Levels come in the
// order of `cycle`, round and round, so every level's content is loaded
// again and again.
//
// Memory: the peak resident memory of each play, from the kernel's high
// water mark reset at the play's start (/proc/self/clear_refs), or, where the
// kernel does not allow that, the largest resident size seen at the end of a
// frame. Objects: the count of live objects (those not on their way out)
// right after each load of a gameplay scene, before its first frame: the same
// scene file must give the same count every time, or something outlived the
// scene it belonged to.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ish {

class Engine;

struct SoakOptions {
    int plays = 200;                 // levels played
    std::vector<int> cycle;          // level indices in order; empty: 0 .. 14
    uint64_t seed = 1;
    double dt = 1.0 / 60.0;          // real seconds per frame
    // A play that has not reached a result after this many frames is cut
    // short (the level's clock ends every level well before).
    int64_t max_frames_per_play = 60 * 60 * 10;
    // Frames the scene after a result runs before the next level loads.
    int frames_between = 8;
    // Each frame lasts at least this long in real time (sleeping the rest):
    // a test that wants outside services to keep pace with the frames.
    double min_frame_seconds = 0.0;
    // Called once the engine is made, before the first scene (a test swaps
    // in a provider or a collector here).
    std::function<void(Engine&)> prepare;
};

struct SoakPlay {
    int number = 0;             // 1-based, in the session
    int level_index = 0;        // GlobalScripts.CurrLevelIndex
    std::string scene;
    bool finished = false;      // a result dialog opened
    bool won = false;
    std::string reason;         // the bot's reason for a failure
    double game_seconds = 0.0;
    int targets_destroyed = 0;  // the level's target counter at its result
    int64_t frames = 0;
    double peak_rss_mb = 0.0;
    std::size_t objects_after_load = 0;
    // The longest frame of real (wall-clock) time, in ms: of the frames in
    // which no scene was switched to, and of those in which one was (they
    // build the next scene's objects).
    double longest_frame_ms = 0.0;
    double longest_switch_frame_ms = 0.0;
};

struct SoakReport {
    std::vector<SoakPlay> plays;
    // Log lines of callbacks stopped by a missing scene reference, and of
    // callbacks stopped by another exception ("... failed: ..."): the first
    // 50 of each, and how many there were.
    std::vector<std::string> missing_references;
    std::size_t missing_reference_count = 0;
    std::vector<std::string> failures;
    std::size_t failure_count = 0;
    bool exact_peaks = false;   // peaks from the reset high water mark, not sampled
    int64_t frames = 0;
    double seconds = 0.0;       // real (wall-clock) time the session took

    [[nodiscard]] int won() const;
    [[nodiscard]] int targets_destroyed() const;
    [[nodiscard]] int unfinished() const;
    // The largest per-play peak among the first / last `n` plays (MB).
    [[nodiscard]] double first_peak_mb(std::size_t n) const;
    [[nodiscard]] double last_peak_mb(std::size_t n) const;
    // Growth of the last `n` plays' peak over the first `n` plays', percent.
    [[nodiscard]] double growth_percent(std::size_t n) const;
    // Plays whose gameplay scene came up with another object count than the
    // first load of the same scene, as "play 7 (The City 1): 812 objects, first 811".
    [[nodiscard]] std::vector<std::string> object_count_changes() const;
    // "soak: 200 levels (…won, …failed), first 20 peak … MB, last 20 peak … MB (+…%), …"
    [[nodiscard]] std::string summary(std::size_t n) const;
};

class Soak {
public:
    // Plays the session on the game in `assets`, saving in `data_dir`.
    // `on_play`, when given, hears of each play as it ends. Throws
    // std::runtime_error when the first scene cannot be loaded.
    static SoakReport run(const std::filesystem::path& assets, const std::filesystem::path& data_dir,
                          const SoakOptions& options, const std::function<void(const SoakPlay&)>& on_play = {});

    // The resident memory now and the peak so far, in MB (from /proc/self/status).
    [[nodiscard]] static double resident_mb();
    [[nodiscard]] static double peak_resident_mb();
    // Starts the peak over from the resident memory now; false where the
    // kernel does not allow it.
    static bool reset_peak();
};

}  // namespace ish
