/*
 * Turns JSON settings into a collector address and key. read() and parse() differ in where the
 * document comes from; both hand it to from_json(), which fetches the two values through
 * text_setting() and checks them. A JsonFileError does not reach the caller: it is caught and,
 * unless read() finds the file missing, becomes a line in the caller's list, and the settings
 * returned are empty.
 */
#include "engine/analytics/ServiceSettings.h"

#include "engine/files/Printable.h"

#include <fmt/format.h>

namespace ish {
namespace {

constexpr std::string_view kStaysOff = "; the collector stays off";

// A text setting "analytics.<key>", nested or dotted. Absent: nullopt.
// Present but not a text: `problem` says where.
std::optional<std::string> text_setting(const nlohmann::json& root, const char* key, std::string& problem) {
    // The nested form wins: the dotted key is looked up only when the section has no such key. A
    // nested null counts as found, so it yields no setting even if a dotted one exists.
    const nlohmann::json* value = nullptr;
    if (auto section = root.find("analytics"); section != root.end() && section->is_object()) {
        if (auto it = section->find(key); it != section->end()) value = &*it;
    }
    if (value == nullptr) {
        if (auto it = root.find(std::string("analytics.") + key); it != root.end()) value = &*it;
    }
    if (value == nullptr || value->is_null()) return std::nullopt;
    if (!value->is_string()) {
        // The first problem is kept: with both settings of the wrong type, only collector_key,
        // read first, is reported.
        if (problem.empty()) problem = fmt::format("analytics.{} must be a text", key);
        return std::nullopt;
    }
    return value->get<std::string>();
}

}  // namespace

ServiceSettings ServiceSettings::read(const std::filesystem::path& file, std::vector<std::string>& problems) {
    try {
        return from_json(JsonFile::read(file, kFileLimits), file.string(), problems);
    } catch (const JsonFileError& e) {
        if (!e.missing()) problems.push_back(std::string(e.what()) + std::string(kStaysOff));
    }
    return {};
}

ServiceSettings ServiceSettings::parse(std::string_view text, const std::string& file,
                                       std::vector<std::string>& problems) {
    try {
        return from_json(JsonFile::parse(text, file, kFileLimits), file, problems);
    } catch (const JsonFileError& e) {
        problems.push_back(std::string(e.what()) + std::string(kStaysOff));
    }
    return {};
}

ServiceSettings ServiceSettings::from_json(const nlohmann::json& root, const std::string& file,
                                           std::vector<std::string>& problems) {
    const std::string name = printable_path(file);
    ServiceSettings s;
    if (!root.is_object()) {
        problems.push_back(name + ": expected an object" + std::string(kStaysOff));
        return s;
    }
    std::string problem;
    const std::optional<std::string> key = text_setting(root, "collector_key", problem);
    const std::optional<std::string> url = text_setting(root, "collector_url", problem);
    if (problem.empty() && key) {
        for (const char c : *key) {
            // Without the cast, a UTF-8 byte such as 0xC3 would be -61 where char is signed, and
            // be refused as a control character.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                problem = "analytics.collector_key holds a line break or another control character";
                break;
            }
        }
    }
    if (!problem.empty()) {
        problems.push_back(name + ": " + problem + std::string(kStaysOff));
        return s;
    }
    // The key stands even when the address is bad: --analytics-url may give one.
    if (key) s.collector_key = *key;
    // Having no address is a normal state, not a problem: the key alone is returned and no line is
    // added.
    if (!url || url->empty()) return s;
    s.collector = CollectorAddress::parse(*url, problem);
    if (!s.collector) problems.push_back(name + ": analytics.collector_url: " + problem + std::string(kStaysOff));
    return s;
}

}  // namespace ish
