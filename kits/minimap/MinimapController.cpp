/*
 * Late in each frame the radar is redrawn from one reading of the player's position and yaw.
 * late_update runs every tagged object it considers through place and gives those in range a child
 * image from a pool that grows on demand. Images are handed out by index, so a dot belongs to no
 * particular target, and those left over are hidden for later reuse. radar_point offers the same
 * projection to other code, with a fresh reading per call.
 */
#include "kits/minimap/MinimapController.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace ish {

ISH_REGISTER_TYPE(MinimapController) {
    t.field("player", &MinimapController::player);
    t.field("range", &MinimapController::range);
    t.field("target_tags", &MinimapController::target_tags);
    t.field("dot_size", &MinimapController::dot_size);
    t.field("player_colour", &MinimapController::player_colour);
    t.field("dot_colour", &MinimapController::dot_colour);
    t.field("max_dots", &MinimapController::max_dots);
}

// The centre anchor makes position an offset from the radar's middle, which is the form place
// returns.
SceneObject& MinimapController::make_image(const std::string& name, glm::vec2 size, glm::vec4 colour) {
    SceneObject& o = Engine::current().create_object(name, &object());
    auto& rect = o.add_component<RectTransform>();
    rect.set_anchor(glm::vec2(0.5f));
    rect.size = size;
    auto& image = o.add_component<Image>();
    image.colour = colour;
    image.raycast_target = false;  // the radar never takes presses
    return o;
}

void MinimapController::build() {
    // The arrow: a body with a nose ahead of it.
    arrow_ = Ref<SceneObject>(&make_image("MinimapPlayer", glm::vec2(dot_size * 1.4f), player_colour));
    nose_ = Ref<SceneObject>(&make_image("MinimapPlayerNose", glm::vec2(dot_size * 0.6f, dot_size), player_colour));
    // Canvas y grows downward, so the negative offset puts the nose above the body: 8.8 units up
    // for a dot_size of 8.
    nose_.get()->get_component<RectTransform>()->position = glm::vec2(0.0f, -dot_size * 1.1f);
}

MinimapController::Frame MinimapController::frame() const {
    Frame f;
    const SceneObject* p = player.get();
    const auto* rect = get_component<RectTransform>();
    // Refusing a range of zero or less here keeps place from dividing by it.
    if (p == nullptr || rect == nullptr || range <= 0.0f) return f;
    const Transform& t = p->transform();
    const float yaw = glm::radians(t.euler_angles().y);
    f.ok = true;
    f.origin = t.position();
    // Only yaw is used, so a pitched or rolled player does not tilt the map. Yaw 0 faces +Z with
    // +X on the right; yaw 90 faces +X with -Z on the right.
    f.forward = glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw));
    f.right = glm::vec3(std::cos(yaw), 0.0f, -std::sin(yaw));
    f.half = rect->size * 0.5f;
    f.range = range;
    return f;
}

// Height drops out because both axes are horizontal. With range 150 and half 75, a target 60 ahead
// and 30 to the right lands at (15, -30). On false, out is left untouched.
bool MinimapController::place(const Frame& f, const glm::vec3& world, glm::vec2& out) {
    if (!f.ok) return false;
    const glm::vec3 d = world - f.origin;
    const glm::vec2 local(glm::dot(d, f.right), glm::dot(d, f.forward));
    if (glm::length(local) > f.range) return false;
    // Ahead is up on the screen (canvas y grows downward).
    out = glm::vec2(local.x / f.range * f.half.x, -local.y / f.range * f.half.y);
    return true;
}

bool MinimapController::radar_point(const glm::vec3& world, glm::vec2& out) const { return place(frame(), world, out); }

void MinimapController::late_update() {
    if (arrow_.unset()) build();
    Engine& engine = Engine::current();
    shown_ = 0;
    if (player.get() != nullptr) {
        // The player and the radar stay put while the dots are placed.
        const Frame f = frame();
        for (const std::string& tag : target_tags) {
            engine.find_all_with_tag(tag, found_);
            for (SceneObject* target : found_) {
                // Ends only this tag's loop, but later tags stop here at once too. When dots run
                // out, tags listed earlier have had first claim.
                if (shown_ >= max_dots) break;
                glm::vec2 at;
                if (!place(f, target->transform().position(), at)) continue;
                if (static_cast<int>(dots_.size()) <= shown_) {
                    dots_.emplace_back(&make_image("MinimapDot", glm::vec2(dot_size), dot_colour));
                }
                SceneObject* dot = dots_[static_cast<std::size_t>(shown_)].get();
                if (dot == nullptr) continue;
                dot->get_component<RectTransform>()->position = at;
                dot->set_active(true);
                ++shown_;
            }
        }
    }
    // With no player shown_ is still 0, so this hides every dot.
    for (std::size_t i = static_cast<std::size_t>(shown_); i < dots_.size(); ++i) {
        if (SceneObject* dot = dots_[i].get()) dot->set_active(false);
    }
    const bool has_player = player.get() != nullptr;
    if (SceneObject* a = arrow_.get()) a->set_active(has_player);
    if (SceneObject* n = nose_.get()) n->set_active(has_player);
}

void MinimapController::on_destroy() { dots_.clear(); }

}  // namespace ish
