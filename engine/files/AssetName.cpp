/*
 * Tests a name rule by rule and returns the first one broken as a phrase; NUL comes before the
 * control character loop, which would catch it but say less.
 */
#include "engine/files/AssetName.h"

namespace ish {

std::string asset_name_problem(std::string_view name) {
    if (!name.empty() && name.front() == '/') return "it is an absolute path";
    if (name.find('\\') != std::string_view::npos) return "it holds a backslash";
    if (name.find("..") != std::string_view::npos) return "it holds \"..\"";
    if (name.find('\0') != std::string_view::npos) return "it holds a NUL character";
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "it holds a control character";
    }
    return {};
}

}  // namespace ish
