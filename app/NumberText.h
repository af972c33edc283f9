#pragma once
// Numbers as the program reads them from its command line and its scripts:
// decimal only, the whole text or nothing, an optional leading '+' ("010" is
// ten; "0x10", "5s", " 5", "1e", "" and "+" are refused), so a value never
// means something other than what it looks like.
#include <charconv>
#include <concepts>
#include <string_view>
#include <system_error>

namespace ish {

// A whole number that fits `T`; false (and `out` unspecified) otherwise.
template <std::integral T>
[[nodiscard]] bool parse_integer(std::string_view text, T& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
    const auto [end, ec] = std::from_chars(first, last, out, 10);
    return ec == std::errc() && end == last;
}

// A finite real number, fixed or with an exponent ("0.5", "2", "1e-3");
// false for inf, nan and what does not fit a double.
[[nodiscard]] bool parse_real(std::string_view text, double& out);

}  // namespace ish
