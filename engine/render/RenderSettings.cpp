/*
 * Turns the strings of the scene's render settings into enums and decides which settings apply.
 * current() takes the first instance in the LiveList, which enabling and disabling maintain, or
 * else shared defaults. For shadows, a run-wide override is consulted before the scene's own
 * string. Loading reports unknown mode names, while the getters fall back to a default mode for
 * strings set later from code.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Registry.h"
#include "engine/render/LiveList.h"
#include "engine/render/MaterialField.h"

#include <array>
#include <string_view>

namespace ish {
namespace {

// The order is fixed by the switches below, which use a name's index as their case label:
// "exponential_squared" is found at 2 and so gives case 2. Reordering a list means changing its
// cases too.
constexpr std::array<std::string_view, 3> kFogModes = {"linear", "exponential", "exponential_squared"};
constexpr std::array<std::string_view, 3> kShadowModes = {"none", "blob", "map"};

template <std::size_t N>
int index_in(const std::array<std::string_view, N>& names, std::string_view value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == value) return static_cast<int>(i);
    }
    return -1;
}

template <std::size_t N>
std::string listed(const std::array<std::string_view, N>& names) {
    std::string out;
    for (std::string_view n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

}  // namespace

RenderSettings& RenderSettings::current() {
    if (RenderSettings* live = LiveList<RenderSettings>::instance().first()) return *live;
    // One writable instance shared by all callers, so changes made while no settings are enabled
    // are still there the next time none are.
    static RenderSettings defaults;
    return defaults;
}

FogMode RenderSettings::fog_mode_value() const {
    switch (index_in(kFogModes, fog_mode)) {
        case 1: return FogMode::Exponential;
        case 2: return FogMode::ExponentialSquared;
        // Takes both "linear" (index 0) and a string that matches nothing (-1).
        default: return FogMode::Linear;
    }
}

namespace {
// An empty optional means no override, which is not the same as ShadowMode::None, an override that
// turns shadows off.
std::optional<ShadowMode>& shadow_override_slot() {
    static std::optional<ShadowMode> mode;
    return mode;
}
}  // namespace

void RenderSettings::override_shadows(std::optional<ShadowMode> mode) { shadow_override_slot() = mode; }

std::optional<ShadowMode> RenderSettings::shadow_override() { return shadow_override_slot(); }

std::optional<ShadowMode> RenderSettings::shadow_mode_named(std::string_view name) {
    switch (index_in(kShadowModes, name)) {
        case 0: return ShadowMode::None;
        case 1: return ShadowMode::Blob;
        case 2: return ShadowMode::Map;
        default: return std::nullopt;
    }
}

ShadowMode RenderSettings::shadow_mode_value() const {
    if (const std::optional<ShadowMode> forced = shadow_override_slot()) return *forced;
    switch (index_in(kShadowModes, shadows)) {
        case 0: return ShadowMode::None;
        case 2: return ShadowMode::Map;
        // Takes "blob" (1) and unmatched strings (-1). The comparison is exact, so "Map" with a
        // capital gives Blob here, whereas shadow_mode_named returns nullopt for it.
        default: return ShadowMode::Blob;
    }
}

void RenderSettings::on_enable() { LiveList<RenderSettings>::instance().add(*this, live_slot_); }

void RenderSettings::on_disable() { LiveList<RenderSettings>::instance().remove(*this, live_slot_); }

// Adds a check to a string field that refuses values outside `names`.
template <std::size_t N>
void restrict_field(TypeInfo& info, std::string_view field, const std::array<std::string_view, N>& names,
                    std::string RenderSettings::*member) {
    for (auto& f : info.fields) {
        if (f.name != field) continue;
        auto plain = f.load;
        // The old loader and the names are copied into the wrapper, but `field` is only a view and
        // must outlive it; the calls below pass string literals.
        f.load = [plain, names, member, field](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            plain(c, j, ctx);
            const std::string& value = static_cast<RenderSettings&>(c).*member;
            if (index_in(names, value) < 0) {
                ctx.fail("unknown " + std::string(field) + " \"" + value + "\" (known: " + listed(names) + ")");
            }
        };
    }
}

}  // namespace ish

using ish::RenderSettings;
ISH_REGISTER_TYPE(RenderSettings) {
    t.field("fog", &RenderSettings::fog);
    t.field("fog_mode", &RenderSettings::fog_mode);
    t.field("fog_colour", &RenderSettings::fog_colour);
    t.field("fog_density", &RenderSettings::fog_density);
    t.field("fog_start", &RenderSettings::fog_start);
    t.field("fog_end", &RenderSettings::fog_end);
    t.field("sky_top", &RenderSettings::sky_top);
    t.field("sky_horizon", &RenderSettings::sky_horizon);
    t.field("sky_ground", &RenderSettings::sky_ground);
    t.field("skybox", &RenderSettings::skybox);
    t.field("shadows", &RenderSettings::shadows);
    // These calls must follow the t.field lines: restrict_field searches the fields registered so
    // far and does nothing when the name is absent.
    ish::restrict_field(t.info(), "fog_mode", ish::kFogModes, &RenderSettings::fog_mode);
    ish::restrict_field(t.info(), "shadows", ish::kShadowModes, &RenderSettings::shadows);
}
