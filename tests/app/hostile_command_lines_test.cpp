// The program met with command lines and scripts an attacker would hand a
// player: a script's "# args:" line may only shape the run, never name files
// or folders to write or read; files the command line names are written
// into folders that exist, through no planted link; scripts are regular
// files of sensible size; and nothing given is echoed raw to the terminal.
#include "AppDriver.h"
#include "AppRun.h"
#include "tests/support/FileText.h"

#include "app/App.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ish {
namespace {

namespace fs = std::filesystem;

// What one run leaves to check. Standard output is not kept, because these tests judge only the
// exit code, the error text, the time taken and the files on disk.
struct Outcome {
    int code = -1;
    std::string err;
    double seconds = 0.0;
};

// One headless run of the test assets on the folders of `dir`.
Outcome run(const fs::path& dir, std::vector<std::string> extra) {
    // The data folder is always "data" below the test's folder, so a case can plant files in it or
    // require that it was never made.
    std::vector<std::string> args = {"--headless", "--assets", testing::app_assets().string(), "--data-dir",
                                     (dir / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    Outcome r;
    // A steady clock, so a change of the system time during the run cannot distort the
    // measurement.
    const auto start = std::chrono::steady_clock::now();
    r.code = App::run(args, out, err);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.err = err.str();
    return r;
}

// Standard error holds lines of printable text only: no escape byte, no
// carriage return, nothing that is not well-formed UTF-8.
bool printable_lines(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Made unsigned so that bytes from 0x80 up compare as 128 to 255 rather than as negative
        // numbers.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') continue;
        // Newline has already been let through, so the first test stops the remaining control
        // bytes: tab, carriage return and escape (0x1b) among them.
        if (c < 0x20 || c == 0x7f || c >= 0x80) return false;  // the messages here are ASCII once escaped
    }
    return true;
}

// One command line with the result it should have. An empty `expected` matches any error text,
// which leaves the exit code to decide.
struct Case {
    const char* what;
    // A function rather than a ready list, because the table is built before the temporary folder
    // of the case exists. Calling it also creates the files the arguments refer to.
    std::function<std::vector<std::string>(const fs::path& dir)> args;  // may plant files in dir
    int code;
    const char* expected;  // part of standard error ("{dir}" stands for the folder)
    std::vector<const char*> never_made;  // below dir, after the run
};

// Binary mode keeps control bytes exactly as given. The file name is fixed, and the expected
// messages rely on it when they begin with "hostile.script:" and a line number.
std::string script(const fs::path& dir, const std::string& text) {
    const fs::path file = dir / "hostile.script";
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

std::vector<Case> cases() {
    // A script whose "# args:" line gives `option` `value` ("{dir}" in it
    // stands for the test's folder).
    auto header = [](const char* option, const char* value) {
        // Copying the two pointers is enough: they point to string literals, which outlive both
        // this helper and the table.
        return [option, value](const fs::path& dir) {
            std::string v = value;
            // Replaces a leading "{dir}" only, the 5 being its length.
            if (v.starts_with("{dir}")) v.replace(0, 5, dir.string());
            return std::vector<std::string>{"--script", script(dir, std::string("# args: ") + option + " " + v + "\nframes 1\n")};
        };
    };
    return {
        {"a script asking for a log file", header("--log", "{dir}/owned.log"), 2,
         "hostile.script:1: # args: --log cannot be given in a script", {"owned.log"}},
        {"a script asking for a report", header("--report", "{dir}/owned.json"), 2,
         "hostile.script:1: # args: --report cannot be given in a script", {"owned.json"}},
        {"a script asking for a screenshot", header("--screenshot", "{dir}/owned.png"), 2,
         "hostile.script:1: # args: --screenshot cannot be given in a script", {"owned.png"}},
        {"a script asking for another data folder", header("--data-dir", "{dir}/owned"), 2,
         "hostile.script:1: # args: --data-dir cannot be given in a script", {"owned"}},
        {"a script asking for another asset folder", header("--assets", "{dir}/"), 2,
         "hostile.script:1: # args: --assets cannot be given in a script", {}},
        {"a script asking for a collector", header("--analytics-url", "http://collector.example/"), 2,
         "hostile.script:1: # args: --analytics-url cannot be given in a script", {}},
        {"a script shaping its run",
         [](const fs::path& dir) {
             // The counterpart to the refusals above: these options change only how the run goes,
             // so the same header line accepts them and the run ends with 0.
             return std::vector<std::string>{
                 "--script", script(dir, "# args: --scene Play --level 2 --seed 5 --dt 0.02 --frames 3 --seconds 60 "
                                         "--width 800 --height 600 --ads record --autoplay\nframes 1\n")};
         },
         0, "", {}},
        {"a log in a folder that does not exist",
         [](const fs::path& dir) {
             // Two levels are missing, and the program must refuse rather than create them;
             // "missing" is checked for afterwards.
             return std::vector<std::string>{"--frames", "1", "--log", (dir / "missing" / "dir" / "x.log").string()};
         },
         2, "--log {dir}/missing/dir/x.log: cannot write it: the folder {dir}/missing/dir does not exist", {"missing"}},
        {"a report in a folder that does not exist",
         [](const fs::path& dir) {
             // "data" is on the list of things never made, so the report's folder has to be
             // checked before the run sets up its data folder.
             return std::vector<std::string>{"--frames", "1", "--report", (dir / "missing" / "r.json").string()};
         },
         2, "--report {dir}/missing/r.json: cannot write it: the folder {dir}/missing does not exist", {"missing", "data"}},
        {"a script that is an endless device",
         [](const fs::path&) { return std::vector<std::string>{"--script", "/dev/zero"}; }, 2,
         "/dev/zero: cannot read the script file: is not a regular file", {}},
        {"a script that is a pipe nobody writes to",
         [](const fs::path& dir) {
             // Opening a pipe for reading normally blocks until someone opens it for writing, and
             // nobody does here. The kind of file has to be found out without such a wait.
             EXPECT_EQ(::mkfifo((dir / "pipe.script").c_str(), 0600), 0);
             return std::vector<std::string>{"--script", (dir / "pipe.script").string()};
         },
         2, "pipe.script: cannot read the script file: is not a regular file", {}},
        {"a script of 5 MB",
         [](const fs::path& dir) {
             // 5 << 20 is 5,242,880 bytes, above the limit of 4 MB (4,194,304). The content would
             // otherwise be harmless, a valid command followed by a comment, so size is the only
             // ground for refusal.
             return std::vector<std::string>{"--script", script(dir, "frames 1\n" + std::string(5 << 20, '#'))};
         },
         2, "hostile.script: cannot read the script file: is larger than the 4 MB", {}},
        {"a script writing escape sequences",
         [](const fs::path& dir) {
             // The control bytes stand on the second line, hence ":2:" in the message. There they
             // must appear as visible text, a backslash followed by x1b, and not as the byte
             // itself.
             return std::vector<std::string>{"--script", script(dir, "frames 1\n\x1b[2J\x1b]0;owned\x07\nclick A\rironshift: forged\n")};
         },
         2, "hostile.script:2: unknown command \"\\x1b[2J\\x1b]0;owned\\x07\"", {}},
        {"a scene name writing escape sequences",
         [](const fs::path&) { return std::vector<std::string>{"--frames", "1", "--scene", "\x1b[2Jx\nironshift: forged"}; },
         2, "--scene \\x1b[2Jx\\nironshift: forged: no scene of that name", {}},
        {"a collector address with a header in it",
         [](const fs::path&) {
             // The carriage return and newline inside the address must come out as visible
             // escapes, or the rest would appear as a separate line of the error text.
             return std::vector<std::string>{"--frames", "1", "--analytics-url", "http://c.example/\r\nX-Forged: 1"};
         },
         2, "--analytics-url http://c.example/\\r\\nX-Forged: 1: not an http", {}},
        {"a settings file whose action names forge lines",
         [](const fs::path& dir) {
             // The program has not run yet, so the folder must be made here for the settings file
             // to be found.
             fs::create_directories(dir / "data");
             // The file itself holds only JSON escapes; the parser turns them into a real newline
             // and escape byte, so the raw bytes first arise in memory. An unknown action is just
             // ignored, so the run still ends with 0.
             std::ofstream(dir / "data" / "settings.json") << "{\"keys\": {\"fire\\nironshift: forged\\u001b[2J\": \"e\"}}";
             return std::vector<std::string>{"--frames", "1"};
         },
         0, "settings.json: \"keys\".\"fire\\nironshift: forged\\x1b[2J\": no such action; it is ignored", {}},
    };
}

TEST(HostileCommandLines, ScriptsOnlyShapeTheRunAndNothingGivenIsWrittenOrEchoedRaw) {
    for (const Case& c : cases()) {
        // A fresh folder for each case, so a file made by one cannot upset the checks of the next.
        testing::TempDir dir("ish-hostile-cli");
        const fs::path victim = dir.path() / "victim";
        std::ofstream(victim) << "keep me";
        // Must come before the run, as this call plants the script, pipe or settings file.
        const std::vector<std::string> args = c.args(dir.path());
        const Outcome r = run(dir.path(), args);
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
        EXPECT_LT(r.seconds, 30.0) << c.what;
        std::string expected = c.expected;
        // Replaces each "{dir}" in turn, as the row for a missing log folder has two. The loop
        // ends because the inserted path does not contain the marker itself.
        for (std::size_t at; (at = expected.find("{dir}")) != std::string::npos;) expected.replace(at, 5, dir.path().string());
        EXPECT_NE(r.err.find(expected), std::string::npos) << c.what << ": expected\n" << expected << "\nin\n" << r.err;
        EXPECT_TRUE(printable_lines(r.err)) << c.what << ": " << r.err;
        // printable_lines lets newlines through, so a forged line of plain text would pass it.
        // This looks for a real newline followed by the program's own prefix, which the escaped
        // form does not match.
        EXPECT_EQ(r.err.find("\nironshift: forged"), std::string::npos) << c.what << ": " << r.err;
        for (const char* path : c.never_made) EXPECT_FALSE(fs::exists(dir.path() / path)) << c.what << ": " << path;
        EXPECT_EQ(testing::file_text(victim), "keep me") << c.what;
    }
}

TEST(HostileCommandLines, AReportNeverWritesThroughALinkPlantedWhereItGoes) {
    testing::TempDir dir("ish-hostile-report");
    // The file at the far end of the links lives in a separate folder, apart from the one the
    // report is written to.
    testing::TempDir elsewhere("ish-hostile-victim");
    const fs::path victim = elsewhere.path() / "victim";
    std::ofstream(victim) << "keep me";
    const fs::path report = dir.path() / "report.json";
    // The names a writer with a predictable temporary name would use, and the
    // report's own name.
    for (const std::string& name : {report.string() + ".tmp-" + std::to_string(::getpid()), report.string() + ".tmp",
                                    report.string() + ".new", report.string()}) {
        // App::run works inside this process, so getpid() here gives the same number the program
        // would use in a temporary name.
        fs::create_symlink(victim, name);
    }
    const Outcome r = run(dir.path(), {"--frames", "2", "--report", report.string()});
    // The planted links must not stop the report either: it is still written and the run succeeds.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(testing::file_text(victim), "keep me");
    // is_symlink looks at the link itself without following it, so this requires that the report
    // took the link's place. Reading the text alone would not show that, since reading follows
    // links.
    EXPECT_FALSE(fs::is_symlink(report));
    EXPECT_NE(testing::file_text(report).find("\"frames\": 2"), std::string::npos);
}

}  // namespace
}  // namespace ish
