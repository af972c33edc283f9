/*
 * Looks for the HTTP client's shared object in a fixed list of places, loads the first one that
 * fits and hands out its function table. shared() runs candidates() and then open() once and keeps
 * the result, a failure included, so a later call does not search again.
 */
#include "engine/analytics/desktop/HttpModule.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <system_error>

#ifndef ISH_INSTALL_MODULE_DIR
#define ISH_INSTALL_MODULE_DIR "/usr/local/lib/ironshift"
#endif
#ifndef ISH_INSTALL_MODULE_SUBDIR
#define ISH_INSTALL_MODULE_SUBDIR "lib/ironshift"
#endif
#ifndef ISH_BUILD_MODULE_DIR
#define ISH_BUILD_MODULE_DIR ""
#endif

namespace ish {

HttpModule HttpModule::open(const std::vector<std::filesystem::path>& candidates) {
    HttpModule out;
    std::vector<std::string> missing;
    std::vector<std::string> refused;
    for (const std::filesystem::path& path : candidates) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            missing.push_back(path.string());
            continue;
        }
        // RTLD_NOW makes an unresolved function fail here, where the reason can be reported,
        // rather than at a later call. RTLD_LOCAL keeps the object's symbols out of the lookup for
        // objects loaded afterwards.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = dlerror();
            refused.push_back(fmt::format("{} ({})", path.string(), why != nullptr ? why : "not a shared object"));
            continue;
        }
        using Entry = const IshHttpApi* (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(handle, kIshHttpApiSymbol));
        const IshHttpApi* api = entry != nullptr ? entry() : nullptr;
        if (api == nullptr || api->version != kIshHttpApiVersion) {
            // The text is built before dlclose(), since api points into the object about to be
            // unloaded.
            refused.push_back(api == nullptr ? fmt::format("{} (no {} in it)", path.string(), kIshHttpApiSymbol)
                                             : fmt::format("{} (version {}, this game needs {})", path.string(),
                                                           api->version, kIshHttpApiVersion));
            dlclose(handle);
            continue;
        }
        out.api = api;  // kept open: see the header
        return out;
    }
    out.problem = fmt::format("the HTTP client {} could not be opened", kIshHttpModuleFile);
    if (!refused.empty()) out.problem += fmt::format(": refused {}", fmt::join(refused, ", "));
    if (!missing.empty()) out.problem += fmt::format("{} not in {}", refused.empty() ? ":" : ";", fmt::join(missing, ", "));
    return out;
}

std::vector<std::filesystem::path> HttpModule::candidates(const std::filesystem::path& program_dir) {
    std::vector<std::filesystem::path> out;
    const auto add = [&out](const std::filesystem::path& dir) {
        // Normalizing makes equal places compare equal: for a program in /usr/local/bin, the path
        // through ".." becomes /usr/local/lib/ironshift, the same as the default install folder,
        // and is listed once.
        const std::filesystem::path file = (dir / kIshHttpModuleFile).lexically_normal();
        for (const auto& seen : out) {
            if (seen == file) return;
        }
        out.push_back(file);
    };
    if (!program_dir.empty()) {
        add(program_dir);
        add(program_dir / ".." / ISH_INSTALL_MODULE_SUBDIR);
    }
    add(ISH_INSTALL_MODULE_DIR);
    // The build folder only for programs inside it: an installed or copied
    // program must not run code from wherever it happened to be built.
    const std::filesystem::path build = std::filesystem::path(ISH_BUILD_MODULE_DIR).lexically_normal();
    if (!build.empty() && !program_dir.empty()) {
        // A program in /b/tests is "tests" relative to /b and qualifies; one in /c gives "../c"
        // and does not. An empty result means no relative path could be formed.
        const std::filesystem::path rel = program_dir.lexically_normal().lexically_relative(build);
        if (!rel.empty() && *rel.begin() != "..") add(build);
    }
    return out;
}

const HttpModule& HttpModule::shared() {
    static const HttpModule module = [] {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        // When the link cannot be read, the program's folder is unknown and only the install
        // folder is tried.
        return open(candidates(ec ? std::filesystem::path() : exe.parent_path()));
    }();
    return module;
}

}  // namespace ish
