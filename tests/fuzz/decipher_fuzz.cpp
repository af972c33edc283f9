// Arbitrary bytes as the enciphered start-up text (UserContent.txt). Either
// a problem that says what is wrong, or the text; and whatever deciphers
// enciphers back to a file that deciphers to the same text.
#include "FuzzSupport.h"
#include "game/startup/StringCipher.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const std::optional<std::string> plain = StringCipher::decipher(text, problem);
    if (!plain) {
        ISH_FUZZ_CHECK(!problem.empty() && ish::fuzz::is_printable_message(problem));
        return 0;
    }
    for (const uint32_t salt : {0u, 0x9e3779b9u, static_cast<uint32_t>(size)}) {
        std::string again_problem;
        const std::optional<std::string> again = StringCipher::decipher(StringCipher::encipher(*plain, salt), again_problem);
        ISH_FUZZ_CHECK(again.has_value() && *again == *plain);
    }
    return 0;
}
