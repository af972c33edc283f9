/*
 * Converts between plain text and the enciphered file form. encipher() runs the key stream over
 * the bytes, encodes them as base64 and writes the header; decipher() undoes this in reverse
 * order, taking the salt from the header. Both directions share apply_key_stream(), because XORing
 * twice with the same stream restores the bytes. Nothing is kept between calls, and malformed
 * input is reported through `problem`, not thrown.
 */
#include "game/startup/StringCipher.h"

#include <array>
#include <cstdio>

namespace {

constexpr std::string_view kMagic = "ISC1 ";
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A multiple of 4, so a line break never splits a base64 group.
constexpr std::size_t kLineLength = 76;

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Works in place and is its own inverse for a given salt. The shifts and their order define the
// file form: changing either makes existing files decipher to different bytes.
void StringCipher::apply_key_stream(std::string& bytes, uint32_t salt) {
    // A state of 0 would stay 0 through every shift and XOR and leave the text unchanged, hence
    // the substitute.
    uint32_t state = salt != 0 ? salt : 0x9E3779B9u;
    for (char& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The casts to unsigned char keep the XOR on 8 bits, whether or not char is signed.
        b = static_cast<char>(static_cast<unsigned char>(b) ^ static_cast<unsigned char>(state >> 24));
    }
}

std::string StringCipher::base64_encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One byte left over fills two digits: "H" (0x48) gives 18 and 0, so "SA==".
    if (rest == 1) {
        const uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        // Two bytes fill three digits: "Hi" (0x48 0x69) gives 18, 6 and 36, so "SGk=".
        const uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Blanks are dropped first, so line breaks of either style do not count toward the length or the
// reported position. Empty text decodes to an empty string, not to nullopt.
std::optional<std::string> StringCipher::base64_decode(std::string_view text, std::string& problem) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        if (!is_blank(c)) digits += c;
    }
    if (digits.size() % 4 != 0) {
        problem = "the base64 text's length (" + std::to_string(digits.size()) + " characters) is not a multiple of 4";
        return std::nullopt;
    }
    std::string out;
    out.reserve(digits.size() / 4 * 3);
    for (std::size_t i = 0; i < digits.size(); i += 4) {
        const bool last = i + 4 == digits.size();
        std::array<int, 4> v{};
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = digits[i + static_cast<std::size_t>(k)];
            // Padding is accepted just in the last two places of the final group; elsewhere "="
            // falls through to the check below and is refused.
            if (c == '=' && last && k >= 2) {
                ++padding;
                v[static_cast<std::size_t>(k)] = 0;
                continue;
            }
            // Once padding has begun, a digit may not follow: "AB=C" is refused at character 4,
            // counted from 1.
            if (padding > 0 || (v[static_cast<std::size_t>(k)] = base64_value(c)) < 0) {
                problem = "character " + std::to_string(i + static_cast<std::size_t>(k) + 1) + " of the base64 text is not base64";
                return std::nullopt;
            }
        }
        const uint32_t n = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                           (static_cast<uint32_t>(v[2]) << 6) | static_cast<uint32_t>(v[3]);
        out += static_cast<char>((n >> 16) & 0xff);
        // Each "=" drops one byte: "SA==" yields just 0x48, "SGk=" yields 0x48 and 0x69.
        if (padding < 2) out += static_cast<char>((n >> 8) & 0xff);
        if (padding < 1) out += static_cast<char>(n & 0xff);
    }
    return out;
}

std::string StringCipher::encipher(std::string_view plain, uint32_t salt) {
    std::string bytes(plain);
    apply_key_stream(bytes, salt);
    const std::string encoded = base64_encode(bytes);
    char header[16];
    // Zero-padded, as decipher() demands exactly 8 digits: 42 is written as "0000002a".
    std::snprintf(header, sizeof header, "%08x", salt);
    std::string out = std::string(kMagic) + header + "\n";
    // 100 encoded characters make lines of 76 and 24; empty text leaves the header line alone.
    for (std::size_t i = 0; i < encoded.size(); i += kLineLength) {
        out += encoded.substr(i, kLineLength);
        out += '\n';
    }
    return out;
}

std::optional<std::string> StringCipher::decipher(std::string_view file_text, std::string& problem) {
    if (file_text.substr(0, kMagic.size()) != kMagic) {
        problem = "not an enciphered text (it does not start with \"ISC1 \")";
        return std::nullopt;
    }
    // A file cut short gives fewer than 8 characters here, which the size test below turns into a
    // bad salt.
    const std::string_view salt_text = file_text.substr(kMagic.size(), 8);
    uint32_t salt = 0;
    bool salt_ok = salt_text.size() == 8;
    for (char c : salt_text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) salt_ok = false;
        salt = (salt << 4) | static_cast<uint32_t>(d < 0 ? 0 : d);
    }
    // The min keeps substr from throwing when the file ends inside the salt.
    const std::string_view body = file_text.substr(std::min(file_text.size(), kMagic.size() + 8));
    // A blank must separate salt and body, so a ninth digit is refused instead of being read as
    // base64. A body that is missing altogether is allowed and gives an empty text.
    if (!salt_ok || (!body.empty() && !is_blank(body.front()))) {
        problem = "the header's salt is not 8 hexadecimal digits";
        return std::nullopt;
    }
    std::optional<std::string> bytes = base64_decode(body, problem);
    if (!bytes) return std::nullopt;
    apply_key_stream(*bytes, salt);
    return bytes;
}
