/*
 * Converts one enemy's path settings to and from their scene-file JSON object, handing references
 * and values to the field traits of their own types. Loading and saving must agree on the five key
 * names, since load() reports any other key as an error.
 */
#include "game/enemies/PathData.h"
#include "game/enemies/PathDataField.h"

#include <string>

namespace ish {

void FieldTraits<PathData>::load(PathData& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) detail::wrong_type(ctx, "an object {\"Path\", \"Curved\", \"ClosePath\", \"OrientToPath\", \"speed\"}", j);
    // Starts from the defaults, so a key left out of the file does not keep a value from an
    // earlier load.
    v = PathData{};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "Path") FieldTraits<Ref<WaypointPath>>::load(v.Path, *it, ctx);
        else if (key == "Curved") FieldTraits<bool>::load(v.Curved, *it, ctx);
        else if (key == "ClosePath") FieldTraits<bool>::load(v.ClosePath, *it, ctx);
        else if (key == "OrientToPath") FieldTraits<bool>::load(v.OrientToPath, *it, ctx);
        else if (key == "speed") FieldTraits<float>::load(v.speed, *it, ctx);
        else ctx.fail("unknown path data key \"" + key + "\"");
    }
}

// Writes all five keys, even those still at their defaults.
nlohmann::json FieldTraits<PathData>::save(const PathData& v) {
    return nlohmann::json{{"Path", FieldTraits<Ref<WaypointPath>>::save(v.Path)},
                          {"Curved", v.Curved},
                          {"ClosePath", v.ClosePath},
                          {"OrientToPath", v.OrientToPath},
                          {"speed", v.speed}};
}

}  // namespace ish
