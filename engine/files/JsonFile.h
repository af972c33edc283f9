#pragma once
// JSON the game did not write itself (settings, services, build order,
// scenes, prefabs, physics, adverts, sounds, animations), read the one safe
// way:
//  - only a regular file, and never more than a cap (ReadFile.h);
//  - nesting bounded while parsing, so copying, printing and walking a
//    document cannot run out of stack whatever the file holds;
//  - every error of the parser (syntax, a number beyond a double's range,
//    bad UTF-8, nesting) is one message "<file>: parse error at line L,
//    column C: <problem>";
//  - for files that hold secrets (`secret`), messages never quote the
//    file's text; for the others what they quote is escaped and cut
//    (Printable.h).
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ish {

struct JsonLimits {
    std::size_t max_bytes = std::size_t{16} << 20;
    // Arrays and objects inside each other. Scene files nest objects 128
    // deep at most, two JSON levels each, plus their fields.
    int max_depth = 512;
    bool secret = false;  // messages never quote the file's text

    // The player's own small files (settings.json, services.json).
    [[nodiscard]] static JsonLimits player_file(bool secret = false) { return {std::size_t{256} << 10, 64, secret}; }
    // Scenes and prefabs, the largest assets.
    [[nodiscard]] static JsonLimits scene_file() { return {std::size_t{64} << 20, 512, false}; }
};

class JsonFileError : public std::runtime_error {
public:
    enum class Kind {
        missing,  // nothing at the path (callers that have defaults use them quietly)
        refused,  // a folder, a device, a pipe, or a file that cannot be read
        damaged,  // a file whose content is not JSON within the limits
    };
    JsonFileError(const std::string& message, Kind kind) : std::runtime_error(message), kind_(kind) {}
    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool missing() const { return kind_ == Kind::missing; }

private:
    Kind kind_;
};

class JsonFile {
public:
    JsonFile() = delete;

    // Reads and parses `file`; throws JsonFileError "<file>: <problem>".
    [[nodiscard]] static nlohmann::json read(const std::filesystem::path& file, const JsonLimits& limits = {});
    [[nodiscard]] static nlohmann::ordered_json read_ordered(const std::filesystem::path& file,
                                                             const JsonLimits& limits = {});
    // Parses text already in memory; `name` stands for the file in messages.
    [[nodiscard]] static nlohmann::json parse(std::string_view text, const std::string& name,
                                              const JsonLimits& limits = {});
    [[nodiscard]] static nlohmann::ordered_json parse_ordered(std::string_view text, const std::string& name,
                                                              const JsonLimits& limits = {});
};

}  // namespace ish
