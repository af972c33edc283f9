#include "game/hud/ScorchMark.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PictureMakers.h"

#include <algorithm>
#include <cmath>
#include <vector>

ISH_REGISTER_TYPE(ScorchMark) {
    t.field("size", &ScorchMark::size);
    t.field("hold", &ScorchMark::hold);
    t.field("fade", &ScorchMark::fade);
    t.field("opacity", &ScorchMark::opacity);
}

ISH_REGISTER_TYPE(ScorchDecal) {
    t.field("hold", &ScorchDecal::hold);
    t.field("fade", &ScorchDecal::fade);
    t.field("opacity", &ScorchDecal::opacity);
}

namespace {

constexpr float kReach = 3.0f;       // world units looked along the shot's way (and down)
constexpr float kLift = 0.04f;       // a mark lies this far off its surface, so it never flickers into it
constexpr int kPictureSize = 128;

// A soft dark blot, darker at the middle, its edge ragged by a few waves
// round the circle; black, the blot in the alpha. The same every time.
ish::Bitmap scorch_picture() {
    ish::Bitmap b;
    b.width = b.height = kPictureSize;
    b.pixels.assign(static_cast<std::size_t>(kPictureSize * kPictureSize * 4), 0);
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kPictureSize * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / kPictureSize * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            const float a = std::atan2(v, u);
            const float edge = 0.78f + 0.08f * std::sin(a * 5.0f + 0.7f) + 0.05f * std::sin(a * 11.0f + 2.1f) +
                               0.03f * std::sin(a * 23.0f);
            const float t = std::clamp(1.0f - r / edge, 0.0f, 1.0f);
            const float alpha = std::pow(t, 0.7f) * (0.75f + 0.25f * t);
            // A little soot brown at the rim, black at the heart.
            const float warm = (1.0f - t) * 0.22f;
            b.set(x, y, glm::u8vec4(static_cast<uint8_t>(70 * warm), static_cast<uint8_t>(50 * warm),
                                    static_cast<uint8_t>(30 * warm), static_cast<uint8_t>(std::lround(alpha * 255.0f))));
        }
    }
    return b;
}

const bool kScorchPicture = [] {
    ish::register_picture_maker("scorch", scorch_picture);
    return true;
}();

std::optional<ScorchMark::Surface> solid_along(ish::PhysicsWorld& world, glm::vec3 from, glm::vec3 direction, float reach) {
    glm::vec3 origin = from;
    float left = reach;
    for (int tries = 0; tries < 4 && left > 0.0f; ++tries) {
        const std::optional<ish::RayHit> hit = world.raycast(origin, direction, left, ish::kAllLayers, false);
        if (!hit || hit->collider == nullptr) return std::nullopt;
        // A moving thing takes no mark; a static one does.
        if (hit->rigidbody == nullptr) return ScorchMark::Surface{hit->point, hit->normal};
        origin = hit->point + direction * 0.05f;
        left -= hit->distance + 0.05f;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ScorchMark::Surface> ScorchMark::find_surface(glm::vec3 from, glm::vec3 direction) {
    ish::PhysicsWorld* world = ish::Engine::current().get<ish::PhysicsWorld>();
    if (world == nullptr) return std::nullopt;
    // The rays only look: one sync of the world serves them all.
    ish::PhysicsWorld::SyncHold hold(*world);
    const float length = glm::length(direction);
    if (length > 1e-4f) {
        const glm::vec3 d = direction / length;
        if (auto s = solid_along(*world, from - d * kReach * 0.5f, d, kReach * 1.5f)) return s;
    }
    return solid_along(*world, from + glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), kReach);
}

void ScorchMark::start() {
    const std::optional<Surface> surface = find_surface(transform().position(), transform().forward());
    if (!surface) return;
    ish::Engine& engine = ish::Engine::current();
    // The marks lying in the scene, oldest laid first.
    std::vector<ScorchDecal*> laid;
    for (ish::Component* c : engine.components_of<ScorchDecal>()) {
        if (c == nullptr || !c->enabled() || !c->object().active_in_hierarchy() || c->object().destroy_pending()) continue;
        laid.push_back(static_cast<ScorchDecal*>(c));
    }
    if (static_cast<int>(laid.size()) >= kMaxMarks) {
        std::sort(laid.begin(), laid.end(), [](const ScorchDecal* a, const ScorchDecal* b) { return a->age() > b->age(); });
        for (std::size_t i = 0; i + kMaxMarks <= laid.size(); ++i) engine.destroy(laid[i]->object());
    }

    ish::SceneObject& mark = engine.create_object("ScorchMark");
    mark.transform().set_position(surface->point + surface->normal * kLift);
    // The quad faces its -Z: point +Z into the surface.
    const glm::vec3 up = std::abs(surface->normal.y) > 0.9f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    mark.transform().look_at(surface->point - surface->normal, up);
    // Turned round its middle by where it lies, so marks side by side differ
    // (and the game's own random draws are left alone).
    const float h = std::sin(glm::dot(surface->point, glm::vec3(12.9898f, 78.233f, 37.719f))) * 43758.5453f;
    const float spin = (h - std::floor(h)) * 360.0f;
    mark.transform().set_rotation(mark.transform().rotation() * glm::angleAxis(glm::radians(spin), glm::vec3(0, 0, 1)));
    mark.transform().set_local_scale(glm::vec3(size, size, 1.0f));
    auto& renderer = mark.add_component<ish::MeshRenderer>();
    renderer.mesh = "quad";
    renderer.cast_shadows = false;
    ish::Material m;
    m.name = "Scorch";
    m.picture = "scorch";
    m.colour = glm::vec4(1.0f, 1.0f, 1.0f, std::clamp(opacity, 0.0f, 0.999f));
    renderer.materials = {m};
    auto& decal = mark.add_component<ScorchDecal>();
    decal.hold = hold;
    decal.fade = fade;
    decal.opacity = opacity;
    mark_ = ish::Ref<ish::SceneObject>(&mark);
}

void ScorchDecal::update() {
    ish::Engine& engine = ish::Engine::current();
    age_ += engine.clock.delta;
    const double left = hold + fade - age_;
    if (left <= 0.0) {
        engine.destroy(object());
        return;
    }
    if (age_ <= hold) return;
    const float strength = fade > 0.0f ? static_cast<float>(left / fade) : 0.0f;
    if (auto* renderer = object().get_component<ish::MeshRenderer>(); renderer != nullptr && !renderer->materials.empty()) {
        renderer->materials.front().colour.a = std::clamp(opacity * strength, 0.0f, 0.999f);
    }
}
