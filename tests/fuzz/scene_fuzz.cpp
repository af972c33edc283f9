// Feeds arbitrary bytes to the scene builder as a scene file, parsed as the
// game parses one (JsonFile.h). Every component type of the game is linked
// in, so field parsing of real components is exercised too. The only
// acceptable outcomes are a built scene, a parse error or a SceneError
// naming the file; anything else (a crash, a sanitizer report, another
// exception) is a finding.
#include "FuzzSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/files/JsonFile.h"
#include "engine/log/Log.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

ish::Engine& fuzz_engine() {
    static ish::Engine* engine = [] {
        (void)ish::fuzz::scratch("scene");
        ish::EngineConfig config;
        config.asset_dir = ISH_TEST_DATA "/engine/data/assets";
        config.headless = true;
        return new ish::Engine(config);  // lives for the whole fuzzing process
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json doc;
    try {
        doc = ish::JsonFile::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json",
                                   ish::JsonLimits::scene_file());
    } catch (const ish::JsonFileError& e) {
        ISH_FUZZ_CHECK(ish::fuzz::is_printable_message(e.what()));
        return 0;
    }
    try {
        auto built = ish::build_scene(doc, "fuzz.json", fuzz_engine());
        (void)built;
    } catch (const ish::SceneError& e) {
        ISH_FUZZ_CHECK(std::string_view(e.what()).starts_with("fuzz.json: "));
    }
    return 0;
}
