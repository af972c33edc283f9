#pragma once
// Text taken from a file, the command line or the network, made safe to put
// in a log line, a message on the terminal or a report: control characters
// and bytes that are not well-formed UTF-8 are shown escaped ("\n", "\t",
// "\x1b", "\u009b"), a backslash as "\\", and the whole is cut to a length a
// reader can take in. So a value can neither split a line into two that look
// like the game's own, nor send escape sequences to a terminal, nor flood the
// log with a megabyte of one name.
//
// Well-formed UTF-8 stays as it is (a player's "Müller" reads as written),
// except the invisible characters that reorder or hide text (C1 controls,
// bidirectional overrides, line and paragraph separators).
#include <cstddef>
#include <string>
#include <string_view>

namespace ish {

// Bytes of escaped text a value keeps before it is cut ("..." is added).
inline constexpr std::size_t kPrintableLength = 160;
// Bytes of an escaped path kept (its end) before it is cut.
inline constexpr std::size_t kPrintablePathLength = 400;

// `text` escaped and cut to about `max_bytes` (never inside an escape or a
// UTF-8 sequence).
[[nodiscard]] std::string printable(std::string_view text, std::size_t max_bytes = kPrintableLength);
// A whole line as the log writes it to the terminal or its file: the same
// escapes but a backslash stays as it is and nothing is cut, so no line,
// whatever it holds, can become two or move the terminal's cursor.
[[nodiscard]] std::string one_line(std::string_view text);
// A file's path escaped the same way. A path longer than `max_bytes` is cut
// at the front, at a folder separator, so what a message says still ends
// with the file's own name ".../data/settings.json".
[[nodiscard]] std::string printable_path(std::string_view path, std::size_t max_bytes = kPrintablePathLength);
// The same in double quotes: "\"name\"".
[[nodiscard]] std::string quote(std::string_view text, std::size_t max_bytes = kPrintableLength);

}  // namespace ish
