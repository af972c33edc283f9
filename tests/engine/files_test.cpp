// The file helpers every reader and writer of the game goes through: values
// made printable for the log, whole files read without trusting the path,
// JSON parsed within bounds, and files replaced in one step without
// following what others may have planted.
#include "engine/log/Log.h"
#include "engine/files/AssetName.h"
#include "engine/files/JsonFile.h"
#include "engine/files/Printable.h"
#include "engine/files/ReadFile.h"
#include "engine/files/ReplaceFile.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ish {
namespace {

namespace fs = std::filesystem;

TEST(Printable, EscapesWhatCouldForgeALineOrMoveTheTerminalAndCutsLongValues) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain text", "plain text"},
        {"two\nlines\r", "two\\nlines\\r"},
        {"\x1b[2J\x07\x7f", "\\x1b[2J\\x07\\x7f"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"back\\slash", "back\\\\slash"},
        {"M\xc3\xbcller \xe2\x82\xac", "M\xc3\xbcller \xe2\x82\xac"},  // well-formed UTF-8 stays
        {"\xff\xfe \xc3", "\\xff\\xfe \\xc3"},                        // bytes that are not UTF-8
        {"\xc0\xaf", "\\xc0\\xaf"},                                    // an overlong '/'
        {"\xc2\x9b" "31m", "\\u009b31m"},                              // a C1 control (CSI)
        {"abc\xe2\x80\xae" "cba", "abc\\u202ecba"},                    // a right-to-left override
    };
    for (const auto& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.in;
    EXPECT_EQ(quote("a\nb"), "\"a\\nb\"");

    const std::string cut = printable(std::string(10000, 'x'), 50);
    EXPECT_EQ(cut, std::string(50, 'x') + "...");
    // Never inside an escape or a character.
    EXPECT_EQ(printable(std::string(9, 'x') + "\n", 10), std::string(9, 'x') + "...");
    EXPECT_EQ(printable(std::string(9, 'x') + "\xc3\xbc", 10), std::string(9, 'x') + "...");
    // A path keeps its end, the file's own name, cut at a folder separator.
    const std::string deep = "/" + std::string(300, 'd') + "/" + std::string(200, 'e') + "/settings.json";
    EXPECT_EQ(printable_path(deep), ".../" + std::string(200, 'e') + "/settings.json");
    EXPECT_EQ(printable_path("/tmp/a\nb/settings.json"), "/tmp/a\\nb/settings.json");
    EXPECT_EQ(printable_path("/" + std::string(500, 'x'), 50), printable("/" + std::string(500, 'x'), 50));
    // A whole log line keeps its backslashes and its length.
    EXPECT_EQ(one_line("a\\b\nc" + std::string(500, 'y')), "a\\b\\nc" + std::string(500, 'y'));
}

TEST(Printable, TheLogWritesEveryLineAsOneLineWhateverItHolds) {
    testing::TempDir dir;
    const fs::path file = dir.path() / "game.log";
    log_to_file(file.string());
    log_set_quiet(false);
    log("value: a\nironshift: forged\x1b[2J");
    log("plain \\ line");
    log_to_file("");
    log_set_quiet(std::getenv("ISH_QUIET_LOG") != nullptr);
    EXPECT_EQ(testing::file_text(file), "value: a\\nironshift: forged\\x1b[2J\nplain \\ line\n");
}

TEST(ReadFile, ReadsOnlyRegularFilesWithinTheirCapAndNeverWaits) {
    testing::TempDir dir;
    const fs::path small = dir.path() / "small.txt";
    std::ofstream(small) << "hello";
    std::string text;
    std::string problem;
    EXPECT_EQ(read_regular_file(small, 5, text, problem), ReadResult::ok);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(read_regular_file(small, 4, text, problem), ReadResult::too_large);
    EXPECT_NE(problem.find("small.txt: is larger than the 4 bytes"), std::string::npos) << problem;
    EXPECT_EQ(read_regular_file(dir.path() / "none", 5, text, problem), ReadResult::missing);

    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.path() / "zero");
    fs::create_directory(dir.path() / "folder");
    EXPECT_EQ(read_regular_file(dir.path() / "pipe", 1 << 20, text, problem), ReadResult::refused);
    EXPECT_NE(problem.find("pipe: is not a regular file"), std::string::npos) << problem;
    EXPECT_EQ(read_regular_file(dir.path() / "zero", 1 << 20, text, problem), ReadResult::refused);
    EXPECT_EQ(read_regular_file(dir.path() / "folder", 1 << 20, text, problem), ReadResult::refused);
    EXPECT_NE(problem.find("folder: is a folder, not a file"), std::string::npos) << problem;
    EXPECT_TRUE(text.empty());

    // However deep the folder, the message ends its path with the file's name.
    fs::path deep = dir.path();
    for (int i = 0; i < 12; ++i) deep /= std::string(40, 'a' + i);
    fs::create_directories(deep);
    std::ofstream(deep / "settings.json") << "{\n  \"music_volume\": tru\n}";
    try {
        (void)JsonFile::read(deep / "settings.json", JsonLimits::player_file());
        ADD_FAILURE() << "parsed";
    } catch (const JsonFileError& e) {
        EXPECT_NE(std::string(e.what()).find("/settings.json: parse error at line 2"), std::string::npos) << e.what();
    }
}

TEST(JsonFile, BoundsNestingAndNamesThePlaceOfEveryErrorQuotingNothingOfSecretFiles) {
    const struct {
        std::string text;
        std::string expected;        // the message after "f.json: "
        std::string secret_expected;  // the same for a file holding secrets
    } cases[] = {
        {std::string(600, '[') + std::string(600, ']'),
         "parse error at line 1, column 513: arrays and objects nested deeper than 512 levels",
         "parse error at line 1, column 65: arrays and objects nested deeper than 64 levels"},
        {"{\n  \"key\": \"s3cr3t\",\n  \"n\": 1e999\n}",
         "parse error at line 3, column 12: the number 1e999 is beyond the range of a double",
         "parse error at line 3, column 12: a number beyond the range of a double"},
        {"{\"key\": \"s3cr3t\" x}",
         "parse error at line 1, column 18: syntax error while parsing object - invalid literal; last read: ",
         "parse error at line 1, column 18: syntax error while parsing object - invalid literal"},
        {"{\"key\": \"s3cr3t\xff\"}", "parse error at line 1, column 16: syntax error while parsing value - invalid string",
         "parse error at line 1, column 16: syntax error while parsing value - invalid string"},
        {"", "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input",
         "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input"},
    };
    for (const auto& c : cases) {
        for (const bool secret : {false, true}) {
            const JsonLimits limits = secret ? JsonLimits::player_file(true) : JsonLimits{};
            try {
                (void)JsonFile::parse(c.text, "f.json", limits);
                ADD_FAILURE() << "parsed: " << c.text;
            } catch (const JsonFileError& e) {
                const std::string what = e.what();
                EXPECT_EQ(what.rfind("f.json: " + (secret ? c.secret_expected : c.expected), 0), 0u) << what;
                if (secret) {
                    EXPECT_EQ(what.find("s3cr3t"), std::string::npos) << what;
                }
                EXPECT_EQ(e.kind(), JsonFileError::Kind::damaged);
            }
        }
    }
    // Within the bounds, documents parse as the library parses them.
    EXPECT_EQ(JsonFile::parse(std::string(512, '[') + std::string(512, ']'), "f.json").dump().size(), 1024u);
    EXPECT_EQ(JsonFile::parse_ordered(R"({"b": 1, "a": 2})", "f.json").dump(), R"({"b":1,"a":2})");
}

TEST(ReplaceFile, ReplacesInOneStepAndNeverWritesThroughAPlantedLink) {
    testing::TempDir dir;
    testing::TempDir elsewhere;
    const fs::path target = dir.path() / "report.json";
    const fs::path victim = elsewhere.path() / "victim";
    std::ofstream(victim) << "keep me";

    // A link where the file goes is replaced by the file; what it led to stays.
    fs::create_symlink(victim, target);
    std::string problem;
    ASSERT_TRUE(replace_file(target, "new", problem)) << problem;
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(testing::file_text(target), "new");
    EXPECT_EQ(testing::file_text(victim), "keep me");

    // Links planted under the names a writer with a predictable temporary
    // name would use are never followed either.
    for (const std::string& name : {target.string() + ".tmp-" + std::to_string(::getpid()), target.string() + ".new",
                                    target.string() + ".tmp"}) {
        fs::create_symlink(victim, name);
    }
    ASSERT_TRUE(replace_file(target, "newer", problem)) << problem;
    EXPECT_EQ(testing::file_text(target), "newer");
    EXPECT_EQ(testing::file_text(victim), "keep me");

    // The file keeps its permissions; nothing else is left in the folder.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(replace_file(target, "again", problem)) << problem;
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 4);  // the file and the three planted links

    // A missing folder is not made; a folder in the file's place stays.
    EXPECT_FALSE(replace_file(dir.path() / "missing" / "x.json", "x", problem));
    EXPECT_NE(problem.find("does not exist"), std::string::npos) << problem;
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    fs::create_directory(dir.path() / "taken");
    EXPECT_FALSE(replace_file(dir.path() / "taken", "x", problem));
    EXPECT_TRUE(fs::is_directory(dir.path() / "taken"));
}

TEST(AssetName, KeepsNamesInsideTheAssetFolder) {
    for (const char* ok : {"", "startup/", "pictures/bar.png", "Font.ttf", "The City 1"}) {
        EXPECT_EQ(asset_name_problem(ok), "") << ok;
    }
    for (const char* bad : {"/etc/passwd", "../x.png", "a/../../b", "..", "a\\b", "tab\there"}) {
        EXPECT_NE(asset_name_problem(bad), "") << bad;
    }
    EXPECT_NE(asset_name_problem(std::string("a\0b", 3)), "");
}

}  // namespace
}  // namespace ish
