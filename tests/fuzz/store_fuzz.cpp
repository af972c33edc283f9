// Opens arbitrary bytes as the saved settings file. Whatever the file holds,
// opening must not crash, reads must answer, and a write must be readable
// right after (from the file, or from memory when the file was set aside).
#include "FuzzSupport.h"
#include "engine/store/SettingsStore.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path dir = ish::fuzz::scratch("store");
    const auto file = dir / "settings.db";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        ish::SettingsStore store(file, ish::SettingsStore::Sync::normal);
        (void)store.get_int("LevelOpen");
        (void)store.get_string("GameId");
        (void)store.dump();
        store.set_int("Tank1", 7);
        ISH_FUZZ_CHECK(store.get_int("Tank1") == 7);
    }
    return 0;
}
