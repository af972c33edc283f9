// Arbitrary bytes as the player's settings.json. Reading never fails (the
// defaults stand in for what is bad), every problem is one printable line
// naming the file, and what the game writes back reads as what it wrote.
#include "FuzzSupport.h"
#include "app/Settings.h"

#include <cmath>
#include <cstdint>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ish;
    const std::filesystem::path dir = fuzz::scratch("settings");
    std::ofstream(dir / SettingsFile::kFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    SettingsFile file = SettingsFile::in(dir);
    std::vector<std::string> problems;
    Settings settings = file.load(problems);
    for (const std::string& p : problems) {
        ISH_FUZZ_CHECK(fuzz::is_printable_message(p));
        ISH_FUZZ_CHECK(p.find("settings.json") != std::string::npos);
    }
    ISH_FUZZ_CHECK(settings.music_volume >= 0.0f && settings.music_volume <= 1.0f);
    ISH_FUZZ_CHECK(settings.effects_volume >= 0.0f && settings.effects_volume <= 1.0f);
    ISH_FUZZ_CHECK(settings.window_width >= Settings::kMinWindow && settings.window_width <= Settings::kMaxWindow);

    std::string problem;
    settings.music_volume = 0.25f;
    ISH_FUZZ_CHECK(file.save(settings, problem));
    std::vector<std::string> again;
    const Settings read_back = SettingsFile::in(dir).load(again);
    ISH_FUZZ_CHECK(std::fabs(read_back.music_volume - 0.25f) < 1e-6f);
    ISH_FUZZ_CHECK(std::fabs(read_back.effects_volume - settings.effects_volume) < 0.001f);
    ISH_FUZZ_CHECK(read_back.window_width == settings.window_width && read_back.fullscreen == settings.fullscreen);
    ISH_FUZZ_CHECK(read_back.keys == settings.keys && read_back.controller == settings.controller);
    return 0;
}
