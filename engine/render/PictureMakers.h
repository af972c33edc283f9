#pragma once
// Pictures made in code instead of read from a file: a maker registered
// under a name draws the picture when a material, UI image or sky first
// names it. The texture library asks here before it looks for a file, so a
// name works anywhere a picture path does. Makers must be deterministic
// (the same pixels every call) and may be called from any thread, at most
// once per renderer and name; register them at start-up, before the first
// frame that could name them.
#include "engine/render/Bitmap.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

using PictureMaker = std::function<Bitmap()>;

// Registers (or replaces) the maker of `name`.
void register_picture_maker(std::string name, PictureMaker maker);
// The maker registered under `name`, or nullptr.
[[nodiscard]] const PictureMaker* find_picture_maker(std::string_view name);
// Every registered name, sorted.
[[nodiscard]] std::vector<std::string> picture_maker_names();

}  // namespace ish
