#pragma once
// The data folder's services.json as the analytics service reads it:
//
//   {"analytics": {"collector_url": "https://collector.example/events",
//                  "collector_key": "..."}}
//
// (the dotted keys "analytics.collector_url" / "analytics.collector_key" at
// the top level work too). The file holds a secret, so no message about it
// ever quotes its text: a damaged file is named with the place of the fault
// only. A key holding a line break or another control character would end
// up as extra lines of the HTTP request, and is refused.
//
// Every problem is one line "<file>: <problem>; the collector stays off",
// and leaves the collector off.
#include "engine/analytics/CollectorAddress.h"
#include "engine/files/JsonFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

struct ServiceSettings {
    std::optional<CollectorAddress> collector;  // none: no address written
    std::string collector_key;                  // a secret: never logged

    static constexpr JsonLimits kFileLimits{std::size_t{256} << 10, 64, true};

    // Reads `file` (absent: no settings, no problem).
    [[nodiscard]] static ServiceSettings read(const std::filesystem::path& file, std::vector<std::string>& problems);
    // The same for the file's text; `file` names it in messages.
    [[nodiscard]] static ServiceSettings parse(std::string_view text, const std::string& file,
                                               std::vector<std::string>& problems);
    // Reads an already parsed document.
    [[nodiscard]] static ServiceSettings from_json(const nlohmann::json& root, const std::string& file,
                                                   std::vector<std::string>& problems);
};

}  // namespace ish
