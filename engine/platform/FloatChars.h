#pragma once
// Floating-point text conversion with the behaviour of the standard's
// std::from_chars / std::to_chars, for C++ libraries that convert integers
// only (the web build's; its <charconv> forwards here). Built on every
// platform so the desktop tests can hold it against the real thing.
//
// Reading: no leading blanks, no '+', no "0x" prefix; "inf", "infinity",
// "nan" and "nan(...)" in any case; `fmt` as the standard has it (fixed takes
// no exponent, scientific needs one, hex reads hex digits with a 'p'
// exponent). A value out of range gives errc::result_out_of_range and leaves
// `value` alone, as does text that is not a number (errc::invalid_argument,
// ptr == first).
//
// Writing without a precision gives the shortest text that reads back to
// the same value (fixed or scientific, whichever is shorter, fixed on a
// tie, when no format is given); with a precision, what printf gives.
#include <charconv>

namespace ish {

std::from_chars_result float_from_chars(const char* first, const char* last, double& value,
                                        std::chars_format fmt = std::chars_format::general);
std::from_chars_result float_from_chars(const char* first, const char* last, float& value,
                                        std::chars_format fmt = std::chars_format::general);
std::from_chars_result float_from_chars(const char* first, const char* last, long double& value,
                                        std::chars_format fmt = std::chars_format::general);

// `fmt` empty (0) means no format was asked for.
std::to_chars_result float_to_chars(char* first, char* last, double value, std::chars_format fmt = std::chars_format{},
                                    int precision = -1);
std::to_chars_result float_to_chars(char* first, char* last, float value, std::chars_format fmt = std::chars_format{},
                                    int precision = -1);
std::to_chars_result float_to_chars(char* first, char* last, long double value,
                                    std::chars_format fmt = std::chars_format{}, int precision = -1);

}  // namespace ish
