#pragma once
// Runs the ironshift program in-process on the small asset folder of
// tests/app/data (scenes "Menu" and "Play", driven by the test component
// AppDriver), each run on a fresh data folder, and hands back its exit code,
// messages and report.
#include "app/App.h"
#include "tests/support/TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>


namespace ish::testing {

inline std::filesystem::path app_assets() { return std::filesystem::path(ISH_TEST_DATA) / "app" / "data" / "assets"; }

struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
    nlohmann::json report;  // null when none was written
    std::filesystem::path script;
    std::filesystem::path data_dir;

    // The report's log contains a line with `part` in it.
    [[nodiscard]] bool logged_part(const std::string& part) const {
        if (!report.contains("log")) return false;
        for (const auto& line : report["log"]) {
            if (line.get<std::string>().find(part) != std::string::npos) return true;
        }
        return false;
    }
    [[nodiscard]] bool logged(const std::string& whole) const {
        if (!report.contains("log")) return false;
        for (const auto& line : report["log"]) {
            if (line.get<std::string>() == whole) return true;
        }
        return false;
    }
};

// One headless run. `script_text`, when not empty, is written to a file and
// given with --script; `extra` goes after the standard arguments.
class AppRunner {
public:
    RunResult run(const std::string& script_text, std::vector<std::string> extra = {}, bool headless = true) {
        RunResult r;
        r.data_dir = dir_.path() / ("data" + std::to_string(++runs_));
        const std::filesystem::path report = dir_.path() / ("report" + std::to_string(runs_) + ".json");
        std::vector<std::string> args;
        if (headless) args.push_back("--headless");
        args.insert(args.end(), {"--assets", app_assets().string(), "--data-dir", r.data_dir.string(), "--report",
                                 report.string()});
        if (!script_text.empty()) {
            r.script = dir_.path() / ("script" + std::to_string(runs_) + ".txt");
            std::ofstream(r.script) << script_text;
            args.insert(args.end(), {"--script", r.script.string()});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream out, err;
        r.code = App::run(args, out, err);
        r.out = out.str();
        r.err = err.str();
        if (std::ifstream in(report); in) r.report = nlohmann::json::parse(in, nullptr, false);
        return r;
    }
    [[nodiscard]] const std::filesystem::path& dir() const { return dir_.path(); }
    // The data folder the next run will use, made now, so a test can put a
    // returning player's files there first.
    [[nodiscard]] std::filesystem::path next_data_dir() const {
        const std::filesystem::path d = dir_.path() / ("data" + std::to_string(runs_ + 1));
        std::filesystem::create_directories(d);
        return d;
    }

private:
    TempDir dir_;
    int runs_ = 0;
};

}  // namespace ish::testing
