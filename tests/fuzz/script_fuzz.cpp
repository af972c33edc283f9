// Parses arbitrary text as an input script. Parsing either yields commands or
// reports problems by line; it must never crash, hang or throw, and every
// problem must name a line of the text.
#include "app/Script.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ish::Script script = ish::Script::parse(text, "fuzz.script");
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    for (const auto& problem : script.problems) {
        if (problem.line < 0 || static_cast<std::size_t>(problem.line) > lines) std::abort();
    }
    return 0;
}
