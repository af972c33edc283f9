/*
 * Converts floating-point numbers to and from characters in caller-owned ranges, with the C
 * library doing the numeric work. Reading runs in two stages: a scanner decides by the requested
 * format how many characters belong to the number, then a terminated copy of just those goes to
 * the strtod family. Writing builds the whole text in a string and copies it out only if it fits.
 * Without a precision, decimal output searches for the fewest digits that read back to the same
 * value, then lays them out as fixed or scientific text. No state is kept between calls, though
 * reading overwrites errno.
 */
#include "engine/platform/FloatChars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <system_error>

namespace ish {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when [p, last) starts with `word` (lower case), in any case.
bool starts_with(const char* p, const char* last, const char* word) {
    // The end test comes before the read because the range need not be terminated. A text that
    // runs out inside `word` does not match, while extra characters after it are fine.
    for (; *word != '\0'; ++p, ++word) {
        if (p == last || lower(*p) != *word) return false;
    }
    return true;
}

// The end of the number that starts at `p` (after any '-'), or nullptr when
// none starts there. Sets `special` for inf and nan.
const char* scan(const char* p, const char* last, std::chars_format fmt, bool& special) {
    special = false;
    if (starts_with(p, last, "inf")) {
        special = true;
        // The longer word is tried too, so "infinity" consumes 8 characters, but "infinit"
        // consumes only the 3 of "inf".
        return starts_with(p, last, "infinity") ? p + 8 : p + 3;
    }
    if (starts_with(p, last, "nan")) {
        special = true;
        const char* q = p + 3;
        // A payload counts only when its closing parenthesis is found: "nan(1)" consumes 6
        // characters, "nan(1" just 3.
        if (q != last && *q == '(') {
            const char* r = q + 1;
            while (r != last && (is_digit(*r) || (lower(*r) >= 'a' && lower(*r) <= 'z') || *r == '_')) ++r;
            if (r != last && *r == ')') return r + 1;
        }
        return q;
    }
    const bool hex = fmt == std::chars_format::hex;
    auto digit = [hex](char c) { return hex ? is_hex(c) : is_digit(c); };
    const char* q = p;
    // One digit on either side of the point is enough, so "5." and ".5" pass and a lone "." fails.
    bool any = false;
    while (q != last && digit(*q)) ++q, any = true;
    if (q != last && *q == '.') {
        ++q;
        while (q != last && digit(*q)) ++q, any = true;
    }
    if (!any) return nullptr;
    // Hex needs its own mark because 'e' is itself a hex digit.
    const char mark = hex ? 'p' : 'e';
    const bool exponent_allowed = hex || (static_cast<int>(fmt) & static_cast<int>(std::chars_format::scientific)) != 0;
    const bool exponent_required = fmt == std::chars_format::scientific;
    // An exponent is taken only if at least one decimal digit follows the mark and optional sign.
    // Otherwise the number ends before the mark: "1.5e+" yields "1.5", or nothing when the format
    // demands an exponent.
    if (exponent_allowed && q != last && lower(*q) == mark) {
        const char* e = q + 1;
        if (e != last && (*e == '+' || *e == '-')) ++e;
        if (e != last && is_digit(*e)) {
            while (e != last && is_digit(*e)) ++e;
            return e;
        }
    }
    return exponent_required ? nullptr : q;
}

// Each type has its own C function so that text is rounded once, straight to T. Going through a
// wider type could round twice and give a different float.
template <class T>
T parse(const char* text, char** end);
template <>
float parse<float>(const char* text, char** end) { return std::strtof(text, end); }
template <>
double parse<double>(const char* text, char** end) { return std::strtod(text, end); }
template <>
long double parse<long double>(const char* text, char** end) { return std::strtold(text, end); }

// `value` is written only on success. A malformed number returns `first`, even after a '-', while
// an out-of-range one returns the end of its text so the caller can step past it.
template <class T>
std::from_chars_result read(const char* first, const char* last, T& value, std::chars_format fmt) {
    const char* p = first;
    // Only '-' is accepted as a sign. A leading '+' or space, which strtod would take, makes the
    // scan fail first.
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    bool special = false;
    const char* end = scan(p, last, fmt, special);
    if (end == nullptr) return {first, std::errc::invalid_argument};
    // strtod reads hex only with its prefix; the text is copied, so it also
    // ends where the scan said.
    std::string text = negative ? "-" : "";
    // Hex "1.8p1" becomes "0x1.8p1", which is 3. Inf and nan must stay bare to be recognised.
    if (fmt == std::chars_format::hex && !special) text += "0x";
    text.append(p, end);
    // The strtod family leaves errno alone on success, so an older ERANGE would otherwise look
    // like this call's.
    errno = 0;
    char* stop = nullptr;
    const T parsed = parse<T>(text.c_str(), &stop);
    // Overflow, or an underflow that lost the value; a subnormal result is
    // kept, as the standard library keeps it.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {end, std::errc::result_out_of_range};
    value = parsed;
    return {end, std::errc{}};
}

// The shortest decimal digits that read back to `v` (v finite, > 0), with
// the decimal exponent of the first digit.
template <class T>
void shortest(T v, std::string& digits, int& exponent) {
    // Chosen by size, so a long double as wide as double uses 17.
    constexpr int max_digits = sizeof(T) == sizeof(float) ? 9 : sizeof(T) == sizeof(double) ? 17 : 21;
    char buf[64];
    for (int precision = 1; precision <= max_digits; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, static_cast<long double>(v));
        char* end = nullptr;
        // Reading back as T is what keeps the result short: 0.1f stops at "1e-01", though its
        // exact value has many more digits.
        if (parse<T>(buf, &end) == v || precision == max_digits) break;
    }
    // buf is "d.ddde[+-]xx"
    const char* e = std::strchr(buf, 'e');
    digits.clear();
    for (const char* q = buf; q != e; ++q) {
        if (is_digit(*q)) digits += *q;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    exponent = std::atoi(e + 1);
}

// "125" with exponent 2 gives "1.25e+02"; the exponent has at least two digits and grows when
// needed.
std::string scientific_text(const std::string& digits, int exponent) {
    std::string out(1, digits[0]);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    return out + e;
}

// With digits "125", exponent -2 gives "0.0125", exponent 1 gives "12.5" and exponent 4 gives
// "12500".
std::string fixed_text(const std::string& digits, int exponent) {
    const int n = static_cast<int>(digits.size());
    if (exponent < 0) return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    if (n <= exponent + 1) return digits + std::string(static_cast<std::size_t>(exponent + 1 - n), '0');
    return digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
           digits.substr(static_cast<std::size_t>(exponent + 1));
}

// All or nothing: an exact fit succeeds, a shorter range is left untouched, and no terminator is
// written.
std::to_chars_result put(char* first, char* last, const std::string& text) {
    if (static_cast<std::ptrdiff_t>(text.size()) > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc{}};
}

template <class T>
std::to_chars_result write(char* first, char* last, T value, std::chars_format fmt, int precision) {
    // The sign bit, unlike a comparison with zero, also keeps the minus of -0. The rest works on
    // the magnitude.
    const bool negative = std::signbit(value);
    std::string text = negative ? "-" : "";
    if (std::isnan(value)) return put(first, last, text + "nan");
    if (std::isinf(value)) return put(first, last, text + "inf");
    const long double v = std::fabs(static_cast<long double>(value));
    if (precision >= 0 || fmt == std::chars_format::hex) {
        const char conversion = fmt == std::chars_format::fixed        ? 'f'
                                : fmt == std::chars_format::scientific ? 'e'
                                : fmt == std::chars_format::hex        ? 'a'
                                                                       : 'g';
        std::string format = precision >= 0 ? "%.*L" : "%L";
        format += conversion;
        char buf[512];
        const int n = precision >= 0 ? std::snprintf(buf, sizeof buf, format.c_str(), precision, v)
                                     : std::snprintf(buf, sizeof buf, format.c_str(), v);
        if (n < 0 || n >= static_cast<int>(sizeof buf)) {
            // Very long fixed output (1e300 with %f): make room for it.
            std::string big(static_cast<std::size_t>(n > 0 ? n + 1 : 8192), '\0');
            // `n` excludes the terminator, hence the extra byte, which the resize then drops.
            const int m = std::snprintf(big.data(), big.size(), format.c_str(), precision, v);
            big.resize(static_cast<std::size_t>(m > 0 ? m : 0));
            text += big;
        } else {
            text.append(buf, static_cast<std::size_t>(n));
        }
        // %a writes "0x"; the standard's hex form has no prefix.
        if (conversion == 'a') text.erase(negative ? 1 : 0, 2);
        return put(first, last, text);
    }
    // Zero has no leading nonzero digit, so it must not reach `shortest`.
    if (v == 0) {
        text += fmt == std::chars_format::scientific ? "0e+00" : "0";
        return put(first, last, text);
    }
    std::string digits;
    int exponent = 0;
    shortest(static_cast<T>(v), digits, exponent);
    const std::string fixed = fixed_text(digits, exponent);
    const std::string sci = scientific_text(digits, exponent);
    if (fmt == std::chars_format::fixed) {
        text += fixed;
    } else if (fmt == std::chars_format::scientific) {
        text += sci;
    } else if (fmt == std::chars_format::general) {
        // As printf's %g with the shortest precision that reads back.
        const int p = static_cast<int>(digits.size());
        // 1200 has digits "12" and exponent 3, giving "1.2e+03"; 12 has exponent 1 and stays "12".
        text += (exponent < -4 || exponent >= std::max(p, 1)) ? sci : fixed;
    } else {
        // A tie goes to fixed: 10000 stays as is, while 100000 becomes "1e+05".
        text += fixed.size() <= sci.size() ? fixed : sci;
    }
    return put(first, last, text);
}

}  // namespace

std::from_chars_result float_from_chars(const char* first, const char* last, double& value, std::chars_format fmt) {
    return read(first, last, value, fmt);
}
std::from_chars_result float_from_chars(const char* first, const char* last, float& value, std::chars_format fmt) {
    return read(first, last, value, fmt);
}
std::from_chars_result float_from_chars(const char* first, const char* last, long double& value,
                                        std::chars_format fmt) {
    return read(first, last, value, fmt);
}

// A negative `precision` asks for the shortest digits, or for hex, printf's own default length.
std::to_chars_result float_to_chars(char* first, char* last, double value, std::chars_format fmt, int precision) {
    return write(first, last, value, fmt, precision);
}
std::to_chars_result float_to_chars(char* first, char* last, float value, std::chars_format fmt, int precision) {
    return write(first, last, value, fmt, precision);
}
std::to_chars_result float_to_chars(char* first, char* last, long double value, std::chars_format fmt,
                                    int precision) {
    return write(first, last, value, fmt, precision);
}

}  // namespace ish
