#pragma once
// Where the start-up and privacy screens find their files: inside the
// read-only asset folder, behind the prefix stored under the saved key
// "GameId". The prefix is joined to the file name with no separator of its
// own, so a folder prefix carries its trailing "/" ("startup/" +
// "UserSplash.jpg").
//
// The prefix comes from the store, so it is checked before it becomes part
// of a path, by the rule every asset name follows (AssetName.h): an absolute
// prefix, one with ".." or one with a backslash or a control character would
// reach outside the asset folder and is refused with one log line naming the
// value; the file is then not read at all.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace startup {

inline constexpr std::string_view kSplashPicture = "UserSplash.jpg";
inline constexpr std::string_view kConsentPicture1 = "ConsentS1.jpg";
inline constexpr std::string_view kConsentPicture2 = "ConsentS2.jpg";
inline constexpr std::string_view kPrivacyText = "UserContent.txt";

// Why `prefix` may not be used ("" when it may).
[[nodiscard]] std::string prefix_problem(std::string_view prefix);

// The file's path relative to the asset folder (prefix + file), or nullopt
// after one log line when the prefix is refused.
[[nodiscard]] std::optional<std::string> relative_path(std::string_view prefix, std::string_view file);
// The same for the prefix stored under "GameId".
[[nodiscard]] std::optional<std::string> stored_relative_path(std::string_view file);

// The address form the start-up screens log a file by: the asset folder +
// "/" + relative path, preceded by "file:///" on every platform but Android.
[[nodiscard]] std::string file_address(const std::string& relative);

// The privacy text, deciphered (StringCipher.h); nullopt after one log line
// naming the file when it is refused, missing, unreadable or not enciphered.
[[nodiscard]] std::optional<std::string> read_privacy_text();

}  // namespace startup
