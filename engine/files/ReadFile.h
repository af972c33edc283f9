#pragma once
// Reading a whole file the game did not write itself (settings, scripts,
// assets) without trusting what the path leads to: only a regular file is
// read (a folder, a device such as /dev/zero, a pipe or a socket is refused
// at once, without blocking), and never more than the caller's cap, however
// the file grows while it is read. Symbolic links are followed; what counts
// is the file they lead to.
#include <cstddef>
#include <filesystem>
#include <string>

namespace ish {

enum class ReadResult {
    ok,       // `text` holds the whole file
    missing,  // nothing at that path (no problem is set: absent files have defaults)
    refused,  // not a regular file, or unreadable: `problem` says why ("<file>: <problem>")
    too_large,  // a regular file past the cap: `problem` says so
};

// Reads `file` into `text` when it is a regular file of at most `max_bytes`.
[[nodiscard]] ReadResult read_regular_file(const std::filesystem::path& file, std::size_t max_bytes, std::string& text,
                                           std::string& problem);

// "256 KB", "64 MB": a size as messages give it.
[[nodiscard]] std::string size_text(std::size_t bytes);

}  // namespace ish
