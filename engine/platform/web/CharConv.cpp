// The floating-point std::from_chars / std::to_chars that the web build's C++
// library lacks (declared by include/charconv), forwarding to FloatChars.h.
#include <charconv>

#include "engine/platform/FloatChars.h"

namespace std {

// Each overload forwards in its own type instead of going through double, so range and rounding
// are judged for the type the caller asked for. The result comes back unchanged, error code
// included.
from_chars_result from_chars(const char* first, const char* last, float& value, chars_format fmt) {
    return ish::float_from_chars(first, last, value, fmt);
}
from_chars_result from_chars(const char* first, const char* last, double& value, chars_format fmt) {
    return ish::float_from_chars(first, last, value, fmt);
}
from_chars_result from_chars(const char* first, const char* last, long double& value, chars_format fmt) {
    return ish::float_from_chars(first, last, value, fmt);
}

// With no format passed on, `fmt` stays empty and the precision -1, which selects the shortest
// text in either notation. The type matters here too: 0.1f gives 0.1 as a float, but widened to
// double it would need 0.10000000149011612.
to_chars_result to_chars(char* first, char* last, float value) { return ish::float_to_chars(first, last, value); }
to_chars_result to_chars(char* first, char* last, double value) { return ish::float_to_chars(first, last, value); }
to_chars_result to_chars(char* first, char* last, long double value) {
    return ish::float_to_chars(first, last, value);
}
// The caller fixes the notation; the precision keeps its default of -1, so the text is still the
// shortest that reads back.
to_chars_result to_chars(char* first, char* last, float value, chars_format fmt) {
    return ish::float_to_chars(first, last, value, fmt);
}
to_chars_result to_chars(char* first, char* last, double value, chars_format fmt) {
    return ish::float_to_chars(first, last, value, fmt);
}
to_chars_result to_chars(char* first, char* last, long double value, chars_format fmt) {
    return ish::float_to_chars(first, last, value, fmt);
}
// Here the precision decides the digits, so the text need not read back to the same value.
to_chars_result to_chars(char* first, char* last, float value, chars_format fmt, int precision) {
    return ish::float_to_chars(first, last, value, fmt, precision);
}
to_chars_result to_chars(char* first, char* last, double value, chars_format fmt, int precision) {
    return ish::float_to_chars(first, last, value, fmt, precision);
}
to_chars_result to_chars(char* first, char* last, long double value, chars_format fmt, int precision) {
    return ish::float_to_chars(first, last, value, fmt, precision);
}

}  // namespace std
