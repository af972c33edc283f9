#include "engine/files/Printable.h"

#include <fmt/format.h>

namespace ish {
namespace {

// The length of the well-formed UTF-8 sequence starting at text[i] (2..4
// bytes), or 0 when there is none (a stray continuation byte, an overlong
// form, a surrogate, a value past U+10FFFF, a cut sequence).
std::size_t utf8_length(std::string_view text, std::size_t i, char32_t& code) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    char32_t min = 0;
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        n = 2;
        code = b0 & 0x1fu;
        min = 0x80;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        n = 3;
        code = b0 & 0x0fu;
        min = 0x800;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        n = 4;
        code = b0 & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xc0u) != 0x80u) return 0;
        code = (code << 6) | (b & 0x3fu);
    }
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return n;
}

// Characters that are well-formed yet act on how a terminal or an editor
// shows the text around them.
bool is_invisible_control(char32_t code) {
    return (code >= 0x80 && code <= 0x9f) || (code >= 0x202a && code <= 0x202e) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0x2028 || code == 0x2029 || code == 0x200e ||
           code == 0x200f || code == 0x061c;
}

// Escapes what printable() escapes; a backslash only when `escape_backslash`.
std::string escaped(std::string_view text, std::size_t max_bytes, bool escape_backslash) {
    std::string out;
    out.reserve(text.size() < max_bytes ? text.size() : max_bytes);
    for (std::size_t i = 0; i < text.size();) {
        std::string piece;
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t used = 1;
        if (c == '\n') {
            piece = "\\n";
        } else if (c == '\r') {
            piece = "\\r";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (c == '\\' && escape_backslash) {
            piece = "\\\\";
        } else if (c < 0x20 || c == 0x7f) {
            piece = fmt::format("\\x{:02x}", c);
        } else if (c < 0x80) {
            piece.assign(1, static_cast<char>(c));
        } else {
            char32_t code = 0;
            const std::size_t n = utf8_length(text, i, code);
            if (n == 0) {
                piece = fmt::format("\\x{:02x}", c);
            } else {
                used = n;
                piece = is_invisible_control(code) ? fmt::format("\\u{:04x}", static_cast<uint32_t>(code))
                                                   : std::string(text.substr(i, n));
            }
        }
        if (out.size() + piece.size() > max_bytes) {
            out += "...";
            return out;
        }
        out += piece;
        i += used;
    }
    return out;
}

}  // namespace

std::string printable(std::string_view text, std::size_t max_bytes) { return escaped(text, max_bytes, true); }

std::string printable_path(std::string_view path, std::size_t max_bytes) {
    std::string whole = escaped(path, std::string_view::npos, true);
    if (whole.size() <= max_bytes || max_bytes <= 3) return whole.size() <= max_bytes ? whole : printable(path, max_bytes);
    // A separator is never part of an escape or of a UTF-8 sequence, so the
    // tail after one is whole text.
    const std::size_t slash = whole.find('/', whole.size() - (max_bytes - 3));
    if (slash == std::string::npos) return printable(path, max_bytes);  // one part longer than the cap
    return "..." + whole.substr(slash);
}

std::string one_line(std::string_view text) { return escaped(text, std::string_view::npos, false); }

std::string quote(std::string_view text, std::size_t max_bytes) { return "\"" + printable(text, max_bytes) + "\""; }

}  // namespace ish
