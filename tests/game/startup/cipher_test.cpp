// The string cipher of the start-up texts, the "GameId" prefix rules, and the
// privacy text as the game ships it.
#include "engine/core/Engine.h"
#include "engine/files/Printable.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"
#include "game/startup/GameId.h"
#include "game/startup/StartupFiles.h"
#include "game/startup/StringCipher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps line endings as they are on disk, which the byte comparisons need. A file that
// cannot be opened yields an empty string, not an error, so callers must check for that.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(StringCipher, RoundTripsEveryTextItIsGiven) {
    std::string all_bytes;
    // The counter is an int because an 8-bit one would wrap before reaching 256. Appending char by
    // char also keeps the zero byte, which a C string literal would end at.
    for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
    const std::string long_text(5000, 'x');
    const struct {
        std::string text;
        uint32_t salt;
    } cases[] = {
        {"", 1},
        {"a", 7},              // one byte: two padding characters
        {"ab", 7},             // two bytes: one
        {"abc", 7},            // three: none
        {"Privacy Policy\n\nLine two.\r\n", 0},  // salt 0 starts from its own constant
        {"\xc3\xa9t\xc3\xa9 \xe2\x80\xa2 \xf0\x9f\xa4\x96", 0xdeadbeef},  // UTF-8 passes through byte for byte
        {all_bytes, 0x12345678},
        {long_text, 42},       // many base64 lines
    };
    for (const auto& c : cases) {
        const std::string file = StringCipher::encipher(c.text, c.salt);
        std::string problem;
        const auto back = StringCipher::decipher(file, problem);
        ASSERT_TRUE(back.has_value()) << problem;
        EXPECT_EQ(*back, c.text);
        // Short texts are skipped because finding them proves nothing: the empty text is found at
        // position 0 of any file, and one or two letters can turn up in base64 by chance.
        if (c.text.size() >= 8) {
            EXPECT_EQ(file.find(c.text.substr(0, 8)), std::string::npos) << "the text is not in the clear";
        }
        // Measures each line that ends in a newline, the header included. The newline itself is
        // not counted, so 76 characters may stand before it.
        for (std::size_t start = 0, end; (end = file.find('\n', start)) != std::string::npos; start = end + 1) {
            EXPECT_LE(end - start, 76u) << "lines stay short";
        }
    }
    // Different salts give different files for the same text.
    EXPECT_NE(StringCipher::encipher("same", 1), StringCipher::encipher("same", 2));
}

TEST(StringCipher, RefusesWhatIsNotACipherText) {
    const std::string good = StringCipher::encipher("hello there", 99);
    // The body keeps its leading newline, so a bad header can be put straight in front of it. The
    // salt is then the sole thing wrong with those files.
    const std::string body = good.substr(good.find('\n'));
    const struct {
        std::string file;
        const char* problem_part;
    } cases[] = {
        {"Privacy Policy in the clear", "does not start"},
        {"ISC1 12345g78" + body, "salt"},
        {"ISC1 1234" + body, "salt"},
        {"ISC1 00000063\naGVsbG8*", "not base64"},
        {"ISC1 00000063\naGVsbG8", "multiple of 4"},
        {"ISC1 00000063\naGV=bG8=", "not base64"},  // padding before the end of a group
        {"ISC1 00000063\naA==aGVs", "not base64"},  // padding before the last group
    };
    // The message is checked as well as the refusal, so a file turned down for a different reason
    // fails the test. For example, aGVsbG8 uses valid characters but has 7 of them, so it must be
    // the length that is reported.
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_FALSE(StringCipher::decipher(c.file, problem).has_value()) << c.file;
        EXPECT_NE(problem.find(c.problem_part), std::string::npos) << problem;
    }
    // Blanks and line breaks between the base64 characters are allowed.
    std::string spaced = good;
    // Three characters from the end is inside the last group of four, so the blanks split a group
    // and do not merely separate two.
    spaced.insert(spaced.size() - 3, " \r\n ");
    std::string problem;
    EXPECT_EQ(StringCipher::decipher(spaced, problem).value_or("?"), "hello there");
}

TEST(StringCipher, TheShippedPrivacyTextIsTheSourceEnciphered) {
    const std::filesystem::path root(ISH_SOURCE_DIR);
    const std::string shipped = read_file(root / "assets/startup/UserContent.txt");
    const std::string source = read_file(root / "tools/startup_text/UserContent.txt");
    // A missing source reads as empty and would match a shipped file that enciphers an empty text,
    // so it is ruled out before the comparison.
    ASSERT_FALSE(source.empty());
    std::string problem;
    const auto text = StringCipher::decipher(shipped, problem);
    ASSERT_TRUE(text.has_value()) << problem << " (run tools/make_startup_assets.sh)";
    // The deciphered text is compared, not the two enciphered files, so the shipped file may use
    // any salt.
    EXPECT_EQ(*text, source) << "assets/startup/UserContent.txt is stale: run tools/make_startup_assets.sh";
}

TEST(StartupFiles, PrefixesThatWouldLeaveTheAssetFolderAreRefused) {
    ish::Engine engine;
    const struct {
        const char* prefix;
        bool allowed;
    } cases[] = {
        {"", true},
        {"startup/", true},
        {"games/ironshift-2/", true},
        {"id_", true},  // a prefix need not be a folder
        {"/etc/", false},
        {"/", false},
        {"../", false},
        {"..", false},
        {"startup/../../", false},
        {"a/..", false},
        {"startup\\", false},
        {"..\\secrets\\", false},
    };
    // The prefix is joined to the file name with no separator added: "id_" gives
    // "id_UserContent.txt", and a folder must bring its own slash. Each case has its own log
    // capture, so the line counts belong to one prefix.
    for (const auto& c : cases) {
        ish::LogCapture log;
        const auto path = startup::relative_path(c.prefix, startup::kPrivacyText);
        EXPECT_EQ(path.has_value(), c.allowed) << c.prefix;
        if (c.allowed) {
            EXPECT_EQ(*path, std::string(c.prefix) + "UserContent.txt");
            EXPECT_TRUE(log.lines().empty());
        } else {
            // Must be an ASSERT: the next check indexes the first line, which does not exist if
            // nothing was logged.
            ASSERT_EQ(log.lines().size(), 1u) << c.prefix;
            EXPECT_NE(log.lines()[0].find("GameId " + ish::quote(c.prefix) + " refused"), std::string::npos)
                << log.lines()[0];
        }
    }
}

TEST(StartupFiles, TheGameIdComponentStoresItsPrefixAndAStoredBadOneIsNeverRead) {
    const auto dir = std::filesystem::temp_directory_path() / ("ish_gameid_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "assets/startup");
    std::filesystem::create_directories(dir / "secret");
    // A readable cipher text really lies where "../secret/" leads from the asset folder. Without
    // it, the refused read below could fail just because no file was there.
    std::ofstream(dir / "secret/UserContent.txt") << StringCipher::encipher("outside the asset folder", 5);
    std::ofstream(dir / "assets/startup/UserContent.txt") << StringCipher::encipher("inside", 5);
    ish::EngineConfig config;
    config.asset_dir = dir / "assets";
    config.data_dir = dir / "data";
    {
        ish::Engine engine(config);
        ish::LogCapture log;
        ish::SceneObject& o = engine.create_object("Settings");
        o.set_active(false);
        // The prefix is set while the object is inactive, because waking is what stores it.
        o.add_component<GameId>().gameid = "startup/";
        o.set_active(true);  // wakes: logs and stores its prefix
        EXPECT_TRUE(log.contains("startup/"));
        EXPECT_EQ(engine.store().get_string("GameId"), "startup/");
        EXPECT_EQ(startup::read_privacy_text().value_or("?"), "inside");
        EXPECT_EQ(startup::file_address("startup/UserContent.txt"),
                  "file:///" + std::filesystem::absolute(dir / "assets").lexically_normal().generic_string().substr(1) +
                      "/startup/UserContent.txt");

        // Written straight to the store, past the component, so the read itself has to reject the
        // prefix. The log is cleared next so that "refused" can come from that read alone.
        engine.store().set_string("GameId", "../secret/");
        log.clear();
        EXPECT_FALSE(startup::read_privacy_text().has_value());
        EXPECT_TRUE(log.contains_substring("refused"));
        engine.platform().name = "Android";
        // Searching backwards from position 0 can match at the very start only, so npos means the
        // address does not begin with "file:".
        EXPECT_EQ(startup::file_address("x").rfind("file:", 0), std::string::npos) << "no file:/// on Android";
    }
    // The inner block has ended by now, so the engine is gone before its data folder is deleted.
    std::filesystem::remove_all(dir);
}

}  // namespace
