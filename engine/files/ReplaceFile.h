#pragma once
// Writing a file the game replaces as a whole (settings.json, a run's
// report, a screenshot) so that no crash leaves half a file and no one else
// can make the write land elsewhere:
//  - the new text goes to a temporary file of an unpredictable name created
//    exclusively in the same folder (mkstemp: O_CREAT | O_EXCL, so a link
//    planted under that name is never followed), is flushed to the disk,
//    and is then renamed over `file` in one step;
//  - a symbolic link at `file` is replaced by the new file itself; what it
//    pointed to is left alone;
//  - the folder must already exist: it is never created here.
// Permissions: those of the file replaced, else rw-r--r--.
#include <filesystem>
#include <string>
#include <string_view>

namespace ish {

// True once `file` holds `contents`; false with `problem` saying why (the
// message does not repeat the file's name unless it names another path).
[[nodiscard]] bool replace_file(const std::filesystem::path& file, std::string_view contents, std::string& problem);

}  // namespace ish
