// Damaged scene and prefab files met by the real program: each one stops the
// run with exit code 2 and a message naming the file and the place, and the
// saved progress already in the data folder comes through untouched.
#include "app/App.h"
#include "engine/store/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace ish {
namespace {

namespace fs = std::filesystem;

// One damaged asset tree and the error it should cause. `what` also becomes part of a folder name,
// so it must be unique among the cases and contain no slash.
struct DamagedCase {
    const char* what;
    std::string scene;                                     // assets/scenes/Start.json
    std::vector<std::pair<std::string, std::string>> prefabs;  // assets/prefabs/<name>.json
    std::string message;                                   // part of the error text
};

// Builds valid JSON whose only fault is its depth: depth 1 gives one object with an empty
// "children" list. Each level adds an object and an array, so 400 levels nest 802 brackets deep,
// counting the outer pair.
std::string nested_objects(int depth) {
    std::string s = "{\"objects\": [";
    for (int i = 0; i < depth; ++i) s += "{\"name\": \"n\", \"children\": [";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "]}";
}

std::vector<DamagedCase> damaged_cases() {
    // 1,048,576 characters, used as an object's name. The name is legal, and the error lies in the
    // component type after it, so the case shows whether a message drags the long text along.
    const std::string huge(1 << 20, 'x');
    // The expected places are JSON pointers with indexes from 0, so "/objects/0/components/0/type"
    // is the type of the first component of the first object. For an unknown prefab or a cycle
    // only a prefab's name is asked for.
    return {
        {"truncated file", R"({"objects": [{"name": "Title", "components": [{"type": "Te)", {},
         "Start.json: parse error at line 1"},
        {"wrong value type", R"({"objects": [{"name": "Title", "active": "yes"}]})", {},
         "Start.json: /objects/0/active: "},
        {"wrong field type", R"({"objects": [{"name": "Title", "components": [{"type": "Text", "font_size": "big"}]}]})",
         {}, "Start.json: /objects/0/components/0/font_size: "},
        {"unknown component type", R"({"objects": [{"name": "Title", "components": [{"type": "Txet"}]}]})", {},
         "Start.json: /objects/0/components/0/type: unknown component type \"Txet\""},
        {"unknown field", R"({"objects": [{"name": "Title", "components": [{"type": "Text", "txet": "hi"}]}]})", {},
         "Start.json: /objects/0/components/0/txet: "},
        {"unknown prefab", R"({"objects": [{"prefab": "Nowhere"}]})", {}, "Nowhere"},
        {"prefab cycle", R"({"objects": [{"prefab": "LoopA"}]})",
         {{"LoopA", R"({"object": {"name": "A", "children": [{"prefab": "LoopB"}]}})"},
          {"LoopB", R"({"object": {"name": "B", "children": [{"prefab": "LoopA"}]}})"}},
         "LoopA"},
        {"damaged prefab", R"({"objects": [{"prefab": "Bad"}]})", {{"Bad", R"({"object": {"name": 7}})"}},
         "Bad.json: /object/name: "},
        {"a 1 MB name", R"({"objects": [{"name": ")" + huge + R"(", "components": [{"type": "Nope"}]}]})", {},
         "Start.json: /objects/0/components/0/type: unknown component type \"Nope\""},
        {"deep nesting", nested_objects(400), {}, "Start.json: "},
        {"not an object at the top", R"([1, 2, 3])", {}, "Start.json: "},
    };
}

// Gives each test its own small asset tree, with a build order that lists the single scene Start.
// The scene file itself is left for the test to write.
class DamagedAssets : public ::testing::Test {
protected:
    // The process id and the test's name keep tests running at the same time out of each other's
    // folders.
    fs::path root = fs::temp_directory_path() / ("ish_damaged_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "scenes");
        fs::create_directories(root / "assets" / "prefabs");
        std::ofstream(root / "assets" / "build.json") << R"({"scenes": ["Start"]})";
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed cleanup instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

TEST_F(DamagedAssets, EachStopsTheRunWithTwoNamingFileAndPlaceAndKeepsTheSaves) {
    for (const DamagedCase& c : damaged_cases()) {
        SCOPED_TRACE(c.what);
        // Prefabs of the previous case must go, or a name like "LoopA" would still resolve in a
        // later one. Start.json needs no such care, as opening it for writing truncates it.
        fs::remove_all(root / "assets" / "prefabs");
        fs::create_directories(root / "assets" / "prefabs");
        std::ofstream(root / "assets" / "scenes" / "Start.json") << c.scene;
        for (const auto& [name, text] : c.prefabs) std::ofstream(root / "assets" / "prefabs" / (name + ".json")) << text;

        const fs::path data = root / ("data_" + std::string(c.what));
        {
            // The inner block destroys this store before the program opens the same database.
            SettingsStore saved(data / "settings.db");
            saved.set_int("LevelOpen", 7);
            saved.set_string("GameId", "ab12");
        }
        std::ostringstream out, err;
        const int code = App::run({"--headless", "--assets", (root / "assets").string(), "--data-dir", data.string(),
                                   "--frames", "3"},
                                  out, err);
        EXPECT_EQ(code, 2) << err.str();
        // Only the first 400 characters are printed on failure, which keeps the log short even if
        // the 1 MB name was echoed.
        EXPECT_NE(err.str().find(c.message), std::string::npos) << "got: " << err.str().substr(0, 400);
        EXPECT_LT(err.str().size(), 4096u) << "the message should not echo the whole file";

        // The database is checked as a whole before it is opened again, so the values are read
        // from the file as the run left it.
        EXPECT_EQ(SettingsStore::integrity_check(data / "settings.db"), "ok");
        SettingsStore saved(data / "settings.db");
        EXPECT_EQ(saved.get_int("LevelOpen"), 7);
        EXPECT_EQ(saved.get_string("GameId"), "ab12");
    }
}

TEST_F(DamagedAssets, ADamagedBuildOrderIsRefusedByName) {
    // The list of scenes is cut short, then a string where an array belongs, then an array of
    // numbers instead of names.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"scenes": ["Start")", "build.json"},
        {R"({"scenes": "Start"})", "build.json"},
        {R"({"scenes": [1, 2]})", "build.json"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        // Replaces the valid build order from SetUp. Start.json is never written in this test, so
        // exit code 2 alone would prove little; the message has to name build.json.
        std::ofstream(root / "assets" / "build.json") << text;
        std::ostringstream out, err;
        const int code = App::run({"--headless", "--assets", (root / "assets").string(), "--data-dir",
                                   (root / "data").string(), "--frames", "1"},
                                  out, err);
        EXPECT_EQ(code, 2) << err.str();
        EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace ish
