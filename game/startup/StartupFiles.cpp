#include "game/startup/StartupFiles.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"
#include "game/startup/StringCipher.h"

#include <fstream>
#include <sstream>

namespace startup {

std::string prefix_problem(std::string_view prefix) {
    if (!prefix.empty() && prefix.front() == '/') return "it is an absolute path";
    if (prefix.find('\\') != std::string_view::npos) return "it holds a backslash";
    // Any "..", not only a whole ".." part: the file name is appended with no
    // separator, so the prefix alone does not show where its parts end.
    if (prefix.find("..") != std::string_view::npos) return "it holds \"..\"";
    if (prefix.find('\0') != std::string_view::npos) return "it holds a NUL character";
    return {};
}

std::optional<std::string> relative_path(std::string_view prefix, std::string_view file) {
    if (const std::string problem = prefix_problem(prefix); !problem.empty()) {
        ish::logf("GameId \"{}\" refused for {}: {}; the file is not read", prefix, file, problem);
        return std::nullopt;
    }
    return std::string(prefix) + std::string(file);
}

std::optional<std::string> stored_relative_path(std::string_view file) {
    return relative_path(ish::Engine::current().store().get_string("GameId"), file);
}

std::string file_address(const std::string& relative) {
    const ish::Platform& platform = ish::Engine::current().platform();
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(platform.asset_dir, ec);
    if (ec) folder = platform.asset_dir;
    std::string path = folder.lexically_normal().generic_string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    path += "/" + relative;
    if (platform.is_android()) return path;
    // "file:///" and the path without its own leading "/".
    return "file:///" + (path.front() == '/' ? path.substr(1) : path);
}

std::optional<std::string> read_privacy_text() {
    const std::optional<std::string> relative = stored_relative_path(kPrivacyText);
    if (!relative) return std::nullopt;
    const std::filesystem::path file = ish::Engine::current().platform().asset_dir / *relative;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ish::logf("privacy text {}: cannot be read", file_address(*relative));
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string problem;
    std::optional<std::string> text = StringCipher::decipher(buffer.str(), problem);
    if (!text) ish::logf("privacy text {}: {}", file_address(*relative), problem);
    return text;
}

}  // namespace startup
