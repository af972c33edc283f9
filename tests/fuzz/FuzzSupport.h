#pragma once
// What the fuzz targets share: the process-wide quiet log, a scratch folder
// of their own, and the checks every message a reader reports must pass.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace ish::fuzz {

// A fresh folder for this fuzzing process, emptied on every call.
inline const std::filesystem::path& scratch(std::string_view name) {
    static const std::filesystem::path dir = [&] {
        setenv("ISH_QUIET_LOG", "1", 1);
        // In memory where the machine has it: files are written and synced
        // for every input.
        std::error_code ec;
        const std::string base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/ish-fuzz-" + std::string(name) + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(entry, ec);
    return dir;
}

// A message fit for the log: one line of well-formed UTF-8 without control
// characters, of a length a reader can take in.
inline bool is_printable_message(std::string_view m) {
    if (m.size() > 2000) return false;
    for (std::size_t i = 0; i < m.size(); ++i) {
        const auto c = static_cast<unsigned char>(m[i]);
        if (c < 0x20 || c == 0x7f) return false;
        if (c < 0x80) continue;
        const std::size_t n = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
        if (n == 0 || i + n > m.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(m[i + k]) & 0xc0) != 0x80) return false;
        }
        i += n - 1;
    }
    return true;
}

// Stops the fuzzer with a finding, saying which check failed.
[[noreturn]] inline void fail(const char* check, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", check, file, line);
    std::abort();
}

}  // namespace ish::fuzz

// A property every input must keep; a finding when it does not.
#define ISH_FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::ish::fuzz::fail(#condition, __FILE__, __LINE__))
