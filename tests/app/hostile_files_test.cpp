// Every reader of a file the game did not write itself (the player's
// settings.json and services.json; build.json, scenes, prefabs, physics.json,
// ads.json, sound definitions, animation controllers and WAV files of the
// asset folder) met with files an attacker or a broken disk would leave: it
// returns at once with a message that names the file, is one printable line
// of sensible length, and for the files holding secrets quotes nothing of
// them. Then the cases particular to one reader.
#include "app/Settings.h"
#include "engine/analytics/Analytics.h"
#include "engine/animation/AnimationError.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsSettings.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ish {
namespace {

namespace fs = std::filesystem;

// Missing parent folders are created first, because prefabs/, sounds/ and animation/ do not exist
// in a fresh Folders. A file already there is emptied and replaced, and binary mode keeps each
// byte as given, line breaks and zero bytes included.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A test folder with an asset folder that starts (build.json, one scene)
// and a data folder.
struct Folders {
    // Must stay the first member: members are initialised in the order they are declared, and both
    // paths below are built from root.path().
    testing::TempDir root{"ish-hostile"};
    fs::path assets = root.path() / "assets";
    fs::path data = root.path() / "data";
    Folders() {
        // The valid starting point for each case. A reader whose own file is build.json or
        // scenes/Start.json has it replaced by the case; for the others these two stay valid, so
        // what is reported comes from the file under test.
        write(assets / "build.json", R"({"scenes": ["Start"]})");
        write(assets / "scenes" / "Start.json", R"({"objects": [{"name": "A"}]})");
        fs::create_directories(data);
    }
};

// Runs `body` and hands back what went wrong: the messages it reported, the
// log lines it wrote, or what it threw.
std::vector<std::string> messages_of(const std::function<void(std::vector<std::string>&)>& body) {
    std::vector<std::string> out;
    // Has to exist before `body` runs, or the lines written by it would not be caught.
    LogCapture log;
    try {
        body(out);
    } catch (const std::exception& e) {
        // A thrown error becomes one more message, after those `body` had already reported. Only
        // types derived from std::exception are caught; anything else leaves this function and
        // fails the test.
        out.emplace_back(e.what());
    }
    // Log lines go in last, so the first entry is a reported or thrown message whenever there is
    // one.
    for (const std::string& line : log.lines()) out.push_back(line);
    return out;
}

// One way to make the program read one particular file. The table is built before any Folders
// exists, so `folder` is a pointer to member that each case applies to its own fresh Folders:
// `f.*reader.folder / reader.file` is the path to plant at.
struct Reader {
    const char* name;
    fs::path Folders::*folder;
    const char* file;  // below the folder
    // Switches on the search for "SECRET" in the test over all hostile files. The test with one
    // case per row makes that search for each reader, whatever this says.
    bool secret;       // the file holds a key
    // Takes the Folders as non-const because the prefab reader has to rewrite a scene before it
    // can read.
    std::function<std::vector<std::string>(Folders&)> read;
};

std::vector<Reader> readers() {
    return {
        {"settings", &Folders::data, "settings.json", false,
         [](Folders& f) {
             // The loader reports through the list it is given. The settings it returns are
             // dropped, as only the messages count here.
             return messages_of([&](auto& out) { (void)SettingsFile::in(f.data).load(out); });
         }},
        {"services", &Folders::data, "services.json", true,
         [](Folders& f) {
             // The only engine in this table that gets the data folder; the others are given an
             // empty path there. Nothing is done with the engine after it is built, so the message
             // has to come from its start or its end.
             return messages_of([&](auto&) { Engine engine(EngineConfig{f.assets, f.data, true, 1}); });
         }},
        {"build order", &Folders::assets, "build.json", false,
         [](Folders& f) { return messages_of([&](auto&) { Engine engine(EngineConfig{f.assets, {}, true, 1}); }); }},
        {"scene", &Folders::assets, "scenes/Start.json", false,
         [](Folders& f) {
             return messages_of([&](auto&) {
                 // The engine lives inside the body, so it is gone again before the log lines are
                 // collected, and what it logs while closing is checked too.
                 Engine engine(EngineConfig{f.assets, {}, true, 1});
                 engine.scenes().load_now("Start");
             });
         }},
        {"prefab", &Folders::assets, "prefabs/Thing.json", false,
         [](Folders& f) {
             // A prefab is reached through a scene that uses it, so Start.json is rewritten to
             // name "Thing". This happens after the hostile file was planted, but at another path,
             // so the planted file stays as it was.
             write(f.assets / "scenes" / "Start.json", R"({"objects": [{"prefab": "Thing"}]})");
             return messages_of([&](auto&) {
                 Engine engine(EngineConfig{f.assets, {}, true, 1});
                 engine.scenes().load_now("Start");
             });
         }},
        {"physics", &Folders::assets, "physics.json", false,
         [](Folders& f) { return messages_of([&](auto&) { (void)load_physics_settings(f.assets); }); }},
        {"adverts", &Folders::assets, "ads.json", false,
         [](Folders& f) { return messages_of([&](auto&) { Engine engine(EngineConfig{f.assets, {}, true, 1}); }); }},
        {"sound definition", &Folders::assets, "sounds/hostile.json", false,
         [](Folders& f) {
             return messages_of([&](auto& out) {
                 std::string error;
                 // The error text counts only when no clip came back. If a hostile file were
                 // accepted and nothing logged, the list would stay empty and the test would fail
                 // on that.
                 if (ClipLibrary(f.assets / "sounds").find("hostile", error) == nullptr) out.push_back(error);
             });
         }},
        {"animation", &Folders::assets, "animation/hostile.json", false,
         [](Folders& f) {
             return messages_of([&](auto&) { (void)AnimatorController::load_file(f.assets / "animation" / "hostile.json"); });
         }},
        {"WAV", &Folders::assets, "sounds/hostile.wav", false,
         [](Folders& f) {
             return messages_of([&](auto& out) {
                 std::string error;
                 // The same lookup as for the sound definition, by name without an extension. Each
                 // case has its own Folders, so either hostile.json or hostile.wav is there, not
                 // both.
                 if (ClipLibrary(f.assets / "sounds").find("hostile", error) == nullptr) out.push_back(error);
             });
         }},
    };
}

// One printable line: no control character, well-formed UTF-8.
bool is_one_printable_line(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        // Line breaks, tabs and escape bytes all lie below 0x20; 0x7f is the delete character.
        if (c < 0x20 || c == 0x7f) return false;
        if (c < 0x80) continue;
        // The lead byte gives the length of the sequence. Bytes 0x80 to 0xc1 give 0 and are
        // refused: they are continuation bytes without a lead, or leads that could only start an
        // overlong form. The bytes c3 a9 give n = 2 and pass, while a lone c3 at the end of the
        // line fails because i + 2 is past its size.
        const std::size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
        if (n == 0 || i + n > line.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(line[i + k]) & 0xc0) != 0x80) return false;
        }
        // The loop's own ++i takes the last step: a two-byte sequence at 3 moves i to 4 here and
        // to 5 for the next round.
        i += n - 1;
    }
    return true;
}

// Something to find where a file should be. `plant` gets the full path, which must be free, and
// sees to the parent folders itself.
struct Hostile {
    const char* what;
    std::function<void(const fs::path&)> plant;
};

std::vector<Hostile> hostile_files() {
    return {
        {"arrays nested 100,000 deep",
         [](const fs::path& p) { write(p, std::string(100000, '[') + std::string(100000, ']')); }},
        {"objects nested 100,000 deep",
         [](const fs::path& p) {
             // Well-formed JSON, so depth is the only thing wrong with it: two levels would read
             // {"a":{"a":1}}. A parser that calls itself for each level could run out of stack
             // here.
             std::string text;
             for (int i = 0; i < 100000; ++i) text += "{\"a\":";
             write(p, text + "1" + std::string(100000, '}'));
         }},
        {"a number beyond a double's range", [](const fs::path& p) { write(p, R"({"a": 1e999, "b": -1e400})"); }},
        {"escape bytes, a forged line and the key",
         [](const fs::path& p) { write(p, "{\"\x1b[2J\nironshift: forged\": \"SECRET-KEY\x1b]0;x\x07\" \x01\xff}"); }},
        {"text that is not UTF-8 next to the key",
         [](const fs::path& p) { write(p, "{\"collector_key\": \"SECRET-KEY\xff\xfe\x80\"}"); }},
        {"binary", [](const fs::path& p) { write(p, std::string("SECRET-KEY\0\x01\x02\x9b\xc3", 15) + "RIFF"); }},
        {"text mimicking the parser's own message",
         [](const fs::path& p) { write(p, "{\"a\": xSECRET'; expected \xdf\xd2 '; last read: '\xff"); }},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }},
        {"a pipe nobody writes to",
         [](const fs::path& p) {
             // mkfifo creates no folders, so the parent has to be there first.
             fs::create_directories(p.parent_path());
             // An ordinary open of a pipe for reading waits until someone opens it for writing,
             // which nobody does here. The ASSERT leaves only this lambda, not the test that
             // called it.
             ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
         }},
        {"a link to an endless device",
         [](const fs::path& p) {
             fs::create_directories(p.parent_path());
             // /dev/zero hands out zero bytes without end, so a reader that reads on to the end of
             // the file would not return.
             fs::create_symlink("/dev/zero", p);
         }},
    };
}

// Crosses each reader with each hostile file, 10 by 10, with a new Folders for each pair so that
// nothing planted for one is left for the next.
TEST(HostileFiles, EveryReaderAnswersAtOnceWithOnePrintableLineNamingTheFile) {
    for (const Reader& reader : readers()) {
        for (const Hostile& hostile : hostile_files()) {
            Folders f;
            const fs::path file = f.*reader.folder / reader.file;
            // Clears the valid build.json or Start.json out of the way: a folder, a pipe or a link
            // cannot be made where a file already stands. Where nothing stands yet, this does
            // nothing.
            fs::remove_all(file);
            hostile.plant(file);
            const auto start = std::chrono::steady_clock::now();
            const std::vector<std::string> messages = reader.read(f);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const std::string where = std::string(reader.name) + ", " + hostile.what;
            // Checked once the reader has returned, so a reader that blocks for good hangs the
            // test here instead of failing this line.
            EXPECT_LT(seconds, 10.0) << where;
            // Has to be an ASSERT: messages.front() further down needs at least one entry.
            ASSERT_FALSE(messages.empty()) << where;
            bool named = false;
            for (const std::string& m : messages) {
                // One message with the bare file name, such as "Start.json", is enough. The checks
                // below hold for each message.
                named = named || m.find(fs::path(reader.file).filename().string()) != std::string::npos;
                EXPECT_TRUE(is_one_printable_line(m)) << where << ": " << m;
                EXPECT_LT(m.size(), 1000u) << where << ": " << m;
                if (reader.secret) {
                    EXPECT_EQ(m.find("SECRET"), std::string::npos) << where << ": " << m;
                }
                EXPECT_EQ(m.find("forged"), std::string::npos) << where << ": " << m;
            }
            EXPECT_TRUE(named) << where << ": " << messages.front();
        }
    }
}

// ---- One reader each ----------------------------------------------------------------

// A WAV file: RIFF header, a 16-bit mono format chunk and a data chunk of
// `data` bytes.
std::string wav_file(const std::string& data) {
    // Least significant byte first, as RIFF wants it: 16 becomes the bytes 10 00 00 00.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // Format 1 is plain PCM. 44100 samples a second of one channel and 2 bytes make the 88200
    // bytes a second. The fields add up to 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes, the chunk size
    // written below.
    std::string fmt = u16(1) + u16(1) + u32(44100) + u32(88200) + u16(2) + u16(16);
    // The size of the data chunk starts at byte 32 of `body`, and at byte 40 of the whole file
    // after "RIFF" and its size. The cases below overwrite these four bytes with ff to claim
    // 4294967295 bytes, at 40 in a whole file and at 32 once substr(8) has cut the first eight
    // off.
    std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" + u32(static_cast<uint32_t>(data.size())) + data;
    return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

TEST(HostileFiles, EachReaderNamesThePlaceOfWhatItRefuses) {
    const std::string many_layers = [] {
        std::string s = R"({"layers": [)";
        for (int i = 0; i < 2000; ++i) s += std::string(i ? "," : "") + R"({"type": "noise", "duration": 60})";
        return s + "]}";
    }();
    // Fewer layers but far too much sound: 200 layers of 60 seconds at 96000 samples a second are
    // 1,152,000,000 samples. The expected message speaks of the samples, not of the layer count.
    const std::string long_layers = [] {
        std::string s = R"({"sample_rate": 96000, "layers": [)";
        for (int i = 0; i < 200; ++i) s += std::string(i ? "," : "") + R"({"type": "noise", "duration": 60})";
        return s + "]}";
    }();
    const std::string empty_wav = wav_file("");
    // Each row is a reader's name, the text of its file and a piece one message must contain. They
    // are std::string because the WAV texts hold zero bytes. Column 22 in the second row is the
    // last character of 1e999, which starts at column 18.
    const std::string cases_text[][3] = {
        {"settings", "{\"keys\": {\"fire\\nironshift: forged line\": \"e\"}}", "\"keys\".\"fire\\nironshift"},
        {"settings", R"({"music_volume": 1e999})", "settings.json: parse error at line 1, column 22: the number 1e999 is beyond"},
        {"services", R"({"analytics": {"collector_key": "k\r\nX-Forged: 1"}})",
         "analytics.collector_key holds a line break"},
        {"services", R"({"analytics": {"collector_key": "SECRET-KEY", "collector_url": )",
         "services.json: parse error at line 1"},
        {"build order", R"({"scenes": ["../outside"]})", "build.json: /scenes/0: scene name \"../outside\" refused"},
        {"build order", R"({"scenes": ["Start"], "settings": {"x": 1e999}})", "build.json: parse error at line 1"},
        {"scene", R"({"objects": [{"name": "A", "components": [{"type": "Image", "picture": "../../secret.png"}]}]})",
         "Start.json: /objects/0/components/0/picture: \"../../secret.png\" refused"},
        {"scene",
         R"({"objects": [{"name": "A", "components": [{"type": "Text", "font": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}]}]})",
         "Start.json: /objects/0/components/0/font: \"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\" refused"},
        {"scene", R"({"objects": [{"name": "A", "position": [0, 1e999, 0]}]})", "Start.json: parse error at line 1"},
        {"prefab", R"({"object": {"name": "T", "components": [{"type": "MeshRenderer", "materials": [{"picture": "/etc/passwd"}]}]}})",
         "Thing.json: /object/components/0/materials: \"/etc/passwd\" refused"},
        {"physics", R"({"gravity": [0, -1e39, 0]})", "physics.json: /gravity/1: the number"},
        {"physics", R"({"friction": 1e999})", "physics.json: parse error at line 1"},
        {"adverts", R"({"house": {"rewarded_seconds": 1e999}})", "ads.json: parse error at line 1"},
        {"sound definition", many_layers, "hostile.json: /layers: 2000 layers"},
        {"sound definition", long_layers, "million samples"},
        {"sound definition", R"({"type": "tone", "frequency": 1e999, "duration": 1})", "hostile.json: parse error"},
        {"animation", R"({"states": [{"name": "a"}], "clips": {"c": {"length": 1e999}}})", "hostile.json: parse error"},
        {"animation", R"({"states": [{"name": "a", "clip": "c"}], "clips": {"c": {"length": 1, "tracks": {"B": {"position": [[0, [0, 0, 1e39]]]}}}}})",
         "hostile.json: /clips/c/tracks/B/position/0/1/2: expected a number from -1000000 to 1000000"},
        {"WAV", empty_wav, "hostile.wav: the WAV file holds no samples"},
        {"WAV", wav_file("abcd").replace(40, 4, "\xff\xff\xff\xff"), "hostile.wav: not a readable WAV file (its \"data\" chunk claims 4294967295 bytes"},
        {"WAV", wav_file("abcd").substr(8).replace(32, 4, "\xff\xff\xff\xff"), "its \"data\" chunk claims 4294967295 bytes"},
        {"scene", R"({"objects": [{"name": "A", "components": [{"type": "ParticleSystem", "emitters": [{"size_over_life": [[0, 1], [1, 6e82]]}]}]}]})",
         "expected a number from -1000000 to 1000000"},
    };
    // Kept in a variable because `reader` points into it below.
    const std::vector<Reader> all = readers();
    for (const auto& c : cases_text) {
        const Reader* reader = nullptr;
        for (const Reader& r : all) {
            if (c[0] == r.name) reader = &r;
        }
        // A row with a name that readers() does not know ends the test here, before the null
        // pointer is used.
        ASSERT_NE(reader, nullptr) << c[0];
        Folders f;
        write(f.*reader->folder / reader->file, c[1]);
        const auto start = std::chrono::steady_clock::now();
        const std::vector<std::string> messages = reader->read(f);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 10.0) << c[0] << ": " << c[2];
        bool found = false;
        for (const std::string& m : messages) {
            // One message with the expected piece is enough, while the printable and secret checks
            // apply to each message of each reader.
            found = found || m.find(c[2]) != std::string::npos;
            EXPECT_TRUE(is_one_printable_line(m)) << m;
            EXPECT_EQ(m.find("SECRET"), std::string::npos) << m;
        }
        EXPECT_TRUE(found) << c[0] << ": expected \"" << c[2] << "\" in " << ::testing::PrintToString(messages);
    }
}

TEST(HostileFiles, DamagedPlayerFilesLeaveTheDefaultsAndAreKeptAsideOnlyWhenReplaced) {
    Folders f;
    // Only "fullscreen" is out of range; "music_volume" could be read by itself.
    const std::string overflow = R"({"music_volume": 0.3, "fullscreen": 1e999})";
    write(f.data / "settings.json", overflow);
    SettingsFile file = SettingsFile::in(f.data);
    std::vector<std::string> problems;
    const Settings s = file.load(problems);
    // One bad number costs the whole file: nothing of it may be taken over, the readable 0.3
    // included.
    EXPECT_EQ(s, Settings());
    ASSERT_EQ(problems.size(), 1u);
    // Loading alone must not touch the damaged file. Only the save below moves its text to
    // settings.json.damaged.
    EXPECT_EQ(testing::file_text(f.data / "settings.json"), overflow);
    std::string problem;
    ASSERT_TRUE(file.save(s, problem)) << problem;
    EXPECT_EQ(testing::file_text(f.data / "settings.json.damaged"), overflow);

    // A folder in its place is named as one, and is not moved or replaced.
    Folders g;
    // The inner folder shows at the end whether the contents survived the refused save.
    fs::create_directories(g.data / "settings.json" / "inside");
    SettingsFile folder = SettingsFile::in(g.data);
    // The list still holds the problem of the first half, and the size check below expects exactly
    // one.
    problems.clear();
    (void)folder.load(problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("settings.json: is a folder, not a file; the default settings apply"), std::string::npos)
        << problems[0];
    EXPECT_FALSE(folder.save(Settings(), problem));
    EXPECT_TRUE(fs::is_directory(g.data / "settings.json" / "inside"));
    EXPECT_FALSE(fs::exists(g.data / "settings.json.damaged"));
}

TEST(HostileFiles, ACollectorKeyForAnUnencryptedRemoteCollectorIsToldOnceAndNeverShown) {
    struct Case {
        const char* url;
        bool warned;
    };
    const Case cases[] = {
        {"http://collector.example:9/events", true},
        {"https://collector.example:9/events", false},
        {"http://127.0.0.1:9/events", false},
        {"http://localhost:9/events", false},
        {"http://[::1]:9/events", false},
    };
    for (const Case& c : cases) {
        Folders f;
        write(f.data / "services.json",
              std::string(R"({"analytics": {"collector_key": "SECRET-KEY", "collector_url": ")") + c.url + "\"}}");
        // Set up before the engine, so that a warning given while it starts is caught.
        LogCapture log;
        Engine engine(EngineConfig{f.assets, f.data, true, 1});
        std::string problem;
        ASSERT_TRUE(Analytics::current().set_collector(c.url, problem)) << problem;  // again: still once
        std::size_t warnings = 0;
        for (const std::string& line : log.lines()) {
            // Counts lines instead of stopping at the first, so that a second warning after the
            // repeated set_collector fails the test as well.
            warnings += line.find("without encryption") != std::string::npos ? 1 : 0;
            EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        }
        EXPECT_EQ(warnings, c.warned ? 1u : 0u) << c.url;
    }
}

}  // namespace
}  // namespace ish
