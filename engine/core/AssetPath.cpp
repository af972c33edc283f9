/*
 * Reads an asset path field from JSON, accepting only a string that asset_name_problem() has
 * nothing against.
 */
#include "engine/core/AssetPath.h"

#include "engine/core/AssetPathField.h"
#include "engine/files/AssetName.h"
#include "engine/files/Printable.h"

namespace ish {

void FieldTraits<AssetPath>::load(AssetPath& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string()) detail::wrong_type(ctx, "a file name below the asset folder", j);
    std::string text = j.get<std::string>();
    // An empty problem text means the name is acceptable.
    if (const std::string problem = asset_name_problem(text); !problem.empty()) {
        ctx.fail(quote(text) + " refused: " + problem + " (asset names stay inside the asset folder)");
    }
    v = AssetPath(std::move(text));
}

}  // namespace ish
