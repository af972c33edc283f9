// Feeds arbitrary bytes to the scene builder as a scene file. Every component
// type of the game is linked in, so field parsing of real components is
// exercised too. The only acceptable outcomes are a built scene or a
// SceneError; anything else (a crash, a sanitizer report, another exception)
// is a finding.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

ish::Engine& fuzz_engine() {
    static ish::Engine* engine = [] {
        setenv("ISH_QUIET_LOG", "1", 1);
        ish::EngineConfig config;
        config.asset_dir = ISH_TEST_DATA "/engine/data/assets";
        config.headless = true;
        return new ish::Engine(config);  // lives for the whole fuzzing process
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto doc = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return 0;
    try {
        auto built = ish::build_scene(doc, "fuzz.json", fuzz_engine());
        (void)built;
    } catch (const ish::SceneError&) {
    }
    return 0;
}
