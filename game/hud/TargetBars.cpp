/*
 * Each late frame this rebuilds the list of targets with their current and highest seen hit
 * points, then hands out pooled bars to those recently hurt or locked. The list is carried over
 * between frames, because a hit is noticed only as a drop against the previous entry. Bars belong
 * to a place in the pool and not to a target, so each bar in use is placed and filled again every
 * frame, and the leftover ones are hidden.
 */
#include "game/hud/TargetBars.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/enemies/DamageManager.h"
#include "game/hud/TargetWatch.h"
#include "kits/weapons/WeaponLauncher.h"
#include "kits/weapons/WeaponLockDisplay.h"

#include <algorithm>
#include <string_view>

ISH_REGISTER_TYPE(TargetBars) {
    t.field("Template", &TargetBars::Template);
    t.field("max_distance", &TargetBars::max_distance);
    t.field("show_seconds", &TargetBars::show_seconds);
    t.field("lift", &TargetBars::lift);
}

namespace {

ish::SceneObject* fill_of(ish::SceneObject& bar) {
    for (ish::Transform* child : bar.transform().children()) {
        if (child->object().name == "Fill") return &child->object();
    }
    return nullptr;
}

}  // namespace

ish::SceneObject* TargetBars::locked_target(ish::Engine& engine) {
    // The engine's own list of the launchers: no search over the scene.
    for (ish::Component* c : engine.components_of<ish::WeaponLauncher>()) {
        const auto* launcher = static_cast<const ish::WeaponLauncher*>(c);
        if (launcher == nullptr || !launcher->Seeker || !launcher->enabled() || !launcher->object().active_in_hierarchy()) {
            continue;
        }
        // A launcher without a lock does not end the search; the next one is asked.
        if (ish::SceneObject* t = launcher->locked_target().get()) return t;
    }
    return nullptr;
}

void TargetBars::start() {
    if (ish::SceneObject* t = Template.get()) t->set_active(false);
}

void TargetBars::late_update() {
    ish::Engine& engine = ish::Engine::current();
    const double now = engine.clock.real_time;

    // Every target's hit points, against what they were.
    next_.clear();
    hud::visit_targets(engine, tracked_, [&](ish::SceneObject& o, DamageManager& hp, const Tracked* before) {
        // A target seen for the first time counts its present points as full and gets a hit time
        // far in the past, so it shows no bar until it is hurt or locked.
        Tracked t{ish::Ref<ish::SceneObject>(&o), ish::Ref<DamageManager>(&hp), hp.HP, hp.HP, -1e9};
        if (before != nullptr) {
            // Full only ever rises: points of 80, then 100, then 50 leave it at 100, and the bar
            // half filled.
            t.full = std::max(before->full, hp.HP);
            t.hit_at = hp.HP < before->hp ? now : before->hit_at;
        }
        next_.push_back(t);
    });
    // The swap waits until the visit is over, since the visit reads tracked_ as last frame's list.
    tracked_.swap(next_);

    const ish::SceneObject* locked = locked_target(engine);
    const ish::Camera* camera = ish::Camera::main();
    ish::SceneObject* tmpl = Template.get();
    shown_ = 0;
    if (tmpl != nullptr && camera != nullptr) {
        const glm::vec3 eye = camera->transform().position();
        for (const Tracked& t : tracked_) {
            ish::SceneObject* target = t.target.get();
            if (target == nullptr || t.hp <= 0 || t.full <= 0) continue;
            const bool wanted = target == locked || now - t.hit_at < show_seconds;
            if (!wanted) continue;
            const glm::vec3 at = ish::WeaponLockDisplay::aim_point(*target);
            if (glm::length(at - eye) > max_distance) continue;
            // Besides growing the pool, this refills a slot whose reference has gone empty, in
            // place, so shown_ stays a valid index below.
            if (static_cast<std::size_t>(shown_) >= bars_.size() || bars_[static_cast<std::size_t>(shown_)].empty()) {
                ish::SceneObject* parent = tmpl->transform().parent() != nullptr ? &tmpl->transform().parent()->object() : nullptr;
                ish::SceneObject& bar = engine.instantiate(*tmpl, std::nullopt, std::nullopt, parent);
                bar.name = "TargetBar";
                if (static_cast<std::size_t>(shown_) < bars_.size()) bars_[static_cast<std::size_t>(shown_)] = ish::Ref<ish::SceneObject>(&bar);
                else bars_.emplace_back(&bar);
            }
            ish::SceneObject& bar = *bars_[static_cast<std::size_t>(shown_)].get();
            // A target that cannot be placed leaves shown_ alone, so the next target gets the same
            // bar.
            if (!ish::WeaponLockDisplay::place_on_screen(bar, at)) continue;
            if (auto* rect = bar.get_component<ish::RectTransform>()) rect->position.y -= lift;
            if (ish::SceneObject* fill = fill_of(bar)) {
                if (auto* image = fill->get_component<ish::Image>()) {
                    // The casts keep the fraction: 30 of 120 gives 0.25, where whole-number
                    // division would give 0. The check above has ruled out a full of 0.
                    image->set_fill_amount(static_cast<float>(t.hp) / static_cast<float>(t.full));
                }
            }
            if (!bar.active_self()) bar.set_active(true);
            ++shown_;
        }
    }
    for (std::size_t i = static_cast<std::size_t>(shown_); i < bars_.size(); ++i) {
        if (ish::SceneObject* bar = bars_[i].get(); bar != nullptr && bar->active_self()) bar->set_active(false);
    }
}
