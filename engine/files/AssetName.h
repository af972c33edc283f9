#pragma once
// Names of asset files written in data (a scene of the build order, a
// picture, a font file, the start-up files' prefix) must stay inside the
// read-only asset folder. A name is a relative path below that folder: not
// absolute, without ".." anywhere (parts may be joined without a separator,
// so only the whole name shows where they end), without backslashes and
// without control characters.
#include <string>
#include <string_view>

namespace ish {

// Why `name` may not be used as a path below the asset folder ("" when it
// may). An empty name passes: callers that need one say so themselves.
[[nodiscard]] std::string asset_name_problem(std::string_view name);

}  // namespace ish
