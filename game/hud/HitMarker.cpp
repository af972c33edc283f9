/*
 * Finds hits by comparing each target's hit points with those noted in the previous late_update.
 * The visit reads the old list, seen_, while filling next_, and the two are swapped afterwards. A
 * loss records the target, the point and the real time, from which the rest of the method places,
 * sizes and hides the marker.
 */
#include "game/hud/HitMarker.h"

#include "engine/audio/AudioClipField.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/ui/RectTransform.h"
#include "game/enemies/DamageManager.h"
#include "game/hud/TargetWatch.h"
#include "kits/weapons/WeaponLockDisplay.h"

#include <algorithm>
#include <string_view>

ISH_REGISTER_TYPE(HitMarker) {
    t.field("Marker", &HitMarker::Marker);
    t.field("tick", &HitMarker::tick);
    t.field("show_seconds", &HitMarker::show_seconds);
}

namespace {
constexpr float kPop = 1.5f;  // the marker's size at first, shrinking to 1 as it shows
}  // namespace

void HitMarker::start() {
    if (ish::SceneObject* marker = Marker.get()) {
        // The scene's own size is kept because late_update overwrites rect->size while the marker
        // shows.
        if (const auto* rect = marker->get_component<ish::RectTransform>()) size_ = rect->size;
        marker->set_active(false);
    }
}

void HitMarker::late_update() {
    ish::Engine& engine = ish::Engine::current();
    const double now = engine.clock.real_time;

    // Hit points of every target in the scene, against what they were.
    next_.clear();
    hud::visit_targets(engine, seen_, [&](ish::SceneObject& o, DamageManager& hp, const Seen* before) {
        const ish::Ref<ish::SceneObject> ref(&o);
        // A target seen for the first time has no earlier reading, so it cannot count as hit.
        if (before != nullptr && hp.HP < before->hp) {
            last_hit_ = ref;
            last_point_ = ish::WeaponLockDisplay::aim_point(o);
            // A new hit restarts the display time. If several targets lose points in one frame,
            // each counts and the last one visited gets the marker.
            shown_at_ = now;
            ++hits_;
            auto* source = object().get_component<ish::AudioSource>();
            if (tick != nullptr && source != nullptr && source->is_active_and_enabled()) source->play_one_shot(tick);
        }
        next_.push_back({ref, ish::Ref<DamageManager>(&hp), hp.HP});
    });
    seen_.swap(next_);

    ish::SceneObject* marker = Marker.get();
    if (marker == nullptr) return;
    const double age = now - shown_at_;
    // shown_at_ is negative until the first hit.
    const bool show = shown_at_ >= 0.0 && age < show_seconds;
    if (show) {
        // On the target while it is there, else where it was hit.
        if (const ish::SceneObject* target = last_hit_.get()) last_point_ = ish::WeaponLockDisplay::aim_point(*target);
        // A failed placement hides the marker for this frame only; the next one tries again while
        // time remains.
        if (!ish::WeaponLockDisplay::place_on_screen(*marker, last_point_)) {
            if (marker->active_self()) marker->set_active(false);
            return;
        }
        if (auto* rect = marker->get_component<ish::RectTransform>()) {
            const float t = show_seconds > 0.0f ? static_cast<float>(age) / show_seconds : 1.0f;
            // Shrinks over the first half of the display: with 0.3 s it is 1.5 times the size at
            // first, 1.25 at 0.075 s and 1 from 0.15 s.
            rect->size = size_ * (kPop + (1.0f - kPop) * std::min(t * 2.0f, 1.0f));
        }
    }
    if (marker->active_self() != show) marker->set_active(show);
}
