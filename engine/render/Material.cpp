/*
 * Reads and writes the scene-file form of a material and looks up its named floats. Loading takes
 * a bare colour or an object and starts from a default Material, so a key left out gets its
 * default, not the previous value. Saving writes the object form whichever one was loaded, leaving
 * out values at their defaults except the two colours.
 */
#include "engine/render/Material.h"
#include "engine/core/AssetPathField.h"
#include "engine/render/MaterialField.h"

#include "engine/core/AssetPath.h"
#include "engine/files/Printable.h"

namespace ish {

void Material::set_float(std::string_view property, float value) {
    // The map's std::less<> lets find take the view directly; a std::string key is built only when
    // the property is new.
    auto it = floats.find(property);
    if (it == floats.end()) {
        floats.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
}

float Material::get_float(std::string_view property, float fallback) const {
    const auto it = floats.find(property);
    return it == floats.end() ? fallback : it->second;
}

// Tells a stored 0 from a property never set; get_float with its default fallback returns 0 for
// both.
bool Material::has_float(std::string_view property) const { return floats.find(property) != floats.end(); }

namespace {

void load_colour(glm::vec4& out, const nlohmann::json& j, LoadContext& ctx) {
    FieldTraits<glm::vec4>::load(out, j, ctx);
}

}  // namespace

void FieldTraits<Material>::load(Material& v, const nlohmann::json& j, LoadContext& ctx) {
    v = Material{};
    if (j.is_string() || j.is_array()) {
        load_colour(v.colour, j, ctx);
        return;
    }
    if (!j.is_object()) detail::wrong_type(ctx, "a material object or a colour", j);
    for (const auto& [key, value] : j.items()) {
        if (key == "name") {
            FieldTraits<std::string>::load(v.name, value, ctx);
        } else if (key == "colour") {
            load_colour(v.colour, value, ctx);
        } else if (key == "picture") {
            // Goes through AssetPath's loader, not the plain string one, before the path is stored
            // as a string.
            AssetPath picture;
            FieldTraits<AssetPath>::load(picture, value, ctx);
            v.picture = std::move(picture);
        } else if (key == "emissive") {
            load_colour(v.emissive, value, ctx);
        } else if (key == "tiling") {
            FieldTraits<glm::vec2>::load(v.tiling, value, ctx);
        } else if (key == "world_tiling") {
            FieldTraits<bool>::load(v.world_tiling, value, ctx);
        } else if (key == "glow_mask") {
            FieldTraits<bool>::load(v.glow_mask, value, ctx);
        } else if (key == "floats") {
            if (!value.is_object()) detail::wrong_type(ctx, "an object of named numbers", value);
            for (const auto& [name, number] : value.items()) {
                if (!number.is_number()) ctx.fail("material float " + quote(name) + " is not a number");
                v.floats[name] = number.get<float>();
            }
        } else {
            // Reports an unknown key, so a misspelt one does not pass unnoticed. A new field needs
            // a branch above, its name in this list and a line in save().
            ctx.fail("unknown material key " + quote(key) +
                     " (known: name, colour, picture, emissive, tiling, world_tiling, glow_mask, floats)");
        }
    }
}

nlohmann::json FieldTraits<Material>::save(const Material& v) {
    nlohmann::json j = nlohmann::json::object();
    if (!v.name.empty()) j["name"] = v.name;
    j["colour"] = FieldTraits<glm::vec4>::save(v.colour);
    if (!v.picture.empty()) j["picture"] = v.picture;
    j["emissive"] = FieldTraits<glm::vec4>::save(v.emissive);
    if (v.tiling != glm::vec2(1.0f)) j["tiling"] = FieldTraits<glm::vec2>::save(v.tiling);
    if (v.world_tiling) j["world_tiling"] = true;
    if (v.glow_mask) j["glow_mask"] = true;
    if (!v.floats.empty()) {
        nlohmann::json f = nlohmann::json::object();
        for (const auto& [name, value] : v.floats) f[name] = value;
        j["floats"] = f;
    }
    return j;
}

}  // namespace ish
