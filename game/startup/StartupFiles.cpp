/*
 * Turns the stored prefix into a path and reads the privacy text through it. Control runs from
 * stored_relative_path() through the prefix check to the file read and then to StringCipher; each
 * stage that fails ends in nullopt. file_address() serves the log lines alone, while the file
 * itself is opened through the platform's asset folder.
 */
#include "game/startup/StartupFiles.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"
#include "engine/files/AssetName.h"
#include "engine/files/Printable.h"
#include "engine/files/ReadFile.h"
#include "game/startup/StringCipher.h"

namespace startup {

std::string prefix_problem(std::string_view prefix) { return ish::asset_name_problem(prefix); }

std::optional<std::string> relative_path(std::string_view prefix, std::string_view file) {
    if (const std::string problem = prefix_problem(prefix); !problem.empty()) {
        ish::logf("GameId {} refused for {}: {}; the file is not read", ish::quote(prefix), file, problem);
        return std::nullopt;
    }
    // Plain joining: "startup/" gives "startup/UserContent.txt", but "startup" would give
    // "startupUserContent.txt".
    return std::string(prefix) + std::string(file);
}

std::optional<std::string> stored_relative_path(std::string_view file) {
    return relative_path(ish::Engine::current().store().get_string("GameId"), file);
}

std::string file_address(const std::string& relative) {
    const ish::Platform& platform = ish::Engine::current().platform();
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(platform.asset_dir, ec);
    // The error_code overload reports failure here instead of throwing; the folder is then used as
    // configured.
    if (ec) folder = platform.asset_dir;
    // Normalising can leave a trailing "/", which is stripped so that the join below adds exactly
    // one.
    std::string path = folder.lexically_normal().generic_string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    path += "/" + relative;
    if (platform.is_android()) return path;
    // "file:///" and the path without its own leading "/".
    return "file:///" + (path.front() == '/' ? path.substr(1) : path);
}

std::optional<std::string> read_privacy_text() {
    const std::optional<std::string> relative = stored_relative_path(kPrivacyText);
    // relative_path() has already logged the refusal, so a second line is not written.
    if (!relative) return std::nullopt;
    const std::filesystem::path file = ish::Engine::current().platform().asset_dir / *relative;
    // The text is a few pages; the cap keeps a stray device or a huge file out.
    constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
    std::string enciphered;
    std::string why;
    switch (ish::read_regular_file(file, kMaxBytes, enciphered, why)) {
        case ish::ReadResult::ok: break;
        case ish::ReadResult::missing:
            ish::logf("privacy text {}: cannot be read", file_address(*relative));
            return std::nullopt;
        case ish::ReadResult::refused:
        case ish::ReadResult::too_large:
            ish::logf("privacy text {}: cannot be read ({})", file_address(*relative), why);
            return std::nullopt;
    }
    std::string problem;
    std::optional<std::string> text = StringCipher::decipher(enciphered, problem);
    if (!text) ish::logf("privacy text {}: {}", file_address(*relative), problem);
    return text;
}

}  // namespace startup
