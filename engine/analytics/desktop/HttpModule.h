#pragma once
// Finding and opening the HTTP client object (HttpModuleApi.h). It is looked
// for, in turn, beside the program, in the install's library folder
// (<prefix>/lib/.../ironshift, also found from a moved program as
// <program>/../lib/.../ironshift) and, for a program inside the folder the
// game was built in (the tests' and benchmarks' programs live in folders of
// their own), in that folder. Only these fixed places: never the working
// folder or a variable of the environment. The object stays open for the
// life of the process (TLS libraries do not take being unloaded well).
#include "engine/analytics/desktop/HttpModuleApi.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ish {

struct HttpModule {
    const IshHttpApi* api = nullptr;
    std::string problem;  // when api is null: why, naming every file tried

    // The first of `candidates` that opens and offers a table of this version.
    static HttpModule open(const std::vector<std::filesystem::path>& candidates);
    // Where the object may be, for a program in `program_dir` (empty: unknown).
    static std::vector<std::filesystem::path> candidates(const std::filesystem::path& program_dir);
    // This program's, opened on first use (thread-safe).
    static const HttpModule& shared();
};

}  // namespace ish
