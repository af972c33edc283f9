// Opens arbitrary bytes as the saved settings file. Whatever the file holds,
// opening must not crash, reads must answer, and a write must be readable
// right after (from the file, or from memory when the file was set aside).
#include "engine/store/SettingsStore.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = [] {
        setenv("ISH_QUIET_LOG", "1", 1);
        char pattern[] = "/tmp/ish-store-fuzz-XXXXXX";
        return std::filesystem::path(mkdtemp(pattern));
    }();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(entry, ec);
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
        if (store.get_int("Tank1") != 7) std::abort();
    }
    return 0;
}
