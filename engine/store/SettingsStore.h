#pragma once
// The saved settings store: the player's progress, chosen colour and consent
// flags, kept as key/value pairs in one SQLite file in the user's data folder.
//
// Contract the game relies on:
//  - reads never fail: an absent key reads as 0 (int) or "" (string), and a
//    read never creates a key;
//  - every write is durable when the call returns (it survives a killed
//    process) and is seen by later reads at once;
//  - keys are compared exactly, case included, and always bound as parameters;
//  - a damaged or unreadable file is renamed aside ("<file>.damaged-<timestamp>"),
//    the store starts empty and one clear log line says so;
//  - a write that fails (read-only folder, full disk) keeps the value in memory,
//    logs one line, and is retried with the next write; it never throws. A
//    file that can be read but not written (read-only folder) still provides
//    its values.
// Not thread-safe: the game uses it from the main thread only.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

class SettingsStore {
public:
    // How a write reaches the disk before the call returns (SQLite's WAL
    // `synchronous` setting). Both survive the process being killed at any
    // moment; `full` also survives a power cut or a system crash, at the cost
    // of one fsync per write. The game uses the default; the benchmark
    // measures both.
    enum class Sync { normal, full };
    static constexpr Sync default_sync = Sync::full;

    // An in-memory store (nothing is written to disk); used by tests that do
    // not care about persistence and by the engine before a data folder is set.
    SettingsStore();
    // Opens (or creates) the store file at `path`; its folder is created too.
    // Never throws: problems are logged and the store carries on in memory.
    explicit SettingsStore(std::filesystem::path path, Sync sync = default_sync);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    [[nodiscard]] int get_int(std::string_view key) const;
    [[nodiscard]] std::string get_string(std::string_view key) const;
    [[nodiscard]] bool has_key(std::string_view key) const;
    void set_int(std::string_view key, int value);
    void set_string(std::string_view key, std::string_view value);

    // Every stored key with its value as text (ints in decimal), sorted by key.
    [[nodiscard]] std::map<std::string, std::string> dump() const;
    // Integer keys only, for reports and tests.
    [[nodiscard]] std::optional<int> find_int(std::string_view key) const;

    [[nodiscard]] const std::filesystem::path& path() const;
    // True when the last write reached the file (false after a failed write
    // until a later write succeeds).
    [[nodiscard]] bool last_write_durable() const;
    [[nodiscard]] Sync sync() const;

    // Runs SQLite's full integrity check on the file at `file` (read-only, the
    // file is never changed) and returns "ok" for a sound file, else the
    // problems found or why the check could not run. For tests and tools.
    [[nodiscard]] static std::string integrity_check(const std::filesystem::path& file);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ish
