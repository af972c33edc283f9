#pragma once
// The game's string cipher for texts kept in the asset folder (the privacy
// text "UserContent.txt"). It keeps the text from being read or edited in
// place by accident; it is not secrecy: everything needed to decipher a file
// is in the file, and there is no key.
//
// File form (text, ASCII):
//   line 1   "ISC1 " followed by the salt, 8 hexadecimal digits
//   then     the enciphered bytes in standard base64 (RFC 4648, with '='
//            padding), in lines of at most 76 characters; line breaks and
//            blanks between the base64 characters are ignored
// Enciphering: byte i of the text is XORed with byte i of the key stream.
// The key stream comes from a 32-bit xorshift generator (shifts 13, 17, 5)
// whose state starts at the salt (a salt of 0 starts at 0x9E3779B9); each
// byte is the top 8 bits of the state after one step.
//
// The tool tools/startup_assets.cpp ("encipher IN OUT") writes such files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class StringCipher {
public:
    StringCipher() = delete;

    // The file text for `plain`.
    [[nodiscard]] static std::string encipher(std::string_view plain, uint32_t salt);
    // The text a file holds; nullopt with `problem` set when it is not in the
    // form above (a missing header, a bad salt, characters that are not
    // base64, wrong padding).
    [[nodiscard]] static std::optional<std::string> decipher(std::string_view file_text, std::string& problem);

    // Base64 (standard alphabet, padded) on its own, for the file form.
    [[nodiscard]] static std::string base64_encode(std::string_view bytes);
    [[nodiscard]] static std::optional<std::string> base64_decode(std::string_view text, std::string& problem);

private:
    static void apply_key_stream(std::string& bytes, uint32_t salt);
};
