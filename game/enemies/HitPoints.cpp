/*
 * Applies hits: sound first, then the subtraction, then Dead(), which the derived class supplies.
 * HP and checkonetime together decide whether a hit counts and whether it kills.
 */
#include "game/enemies/HitPoints.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClipField.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

#include <algorithm>
#include <limits>

ISH_REGISTER_BASE(HitPoints) {
    t.field("HitSound", &HitPoints::HitSound);
    t.field("Effect", &HitPoints::Effect);
    t.field("HP", &HitPoints::HP);
    t.field("checkonetime", &HitPoints::checkonetime);
    t.op("ApplyDamage", &HitPoints::ApplyDamage);
    t.op("Dead", &HitPoints::Dead);
}

void HitPoints::ApplyDamage(int damage) {
    if (HP < 0) return;
    if (!HitSound.empty()) {
        ish::Engine& engine = ish::Engine::current();
        // The index is drawn from the list's current size, hence the empty test above.
        const int pick = engine.random.range(0, static_cast<int>(HitSound.size()));
        ish::play_clip_at_point(HitSound[static_cast<std::size_t>(pick)], transform().position());
    }
    // Widened so that no hit (or negative hit) can wrap the hit points round.
    const long long left = static_cast<long long>(HP) - damage;
    // At HP 100, a damage of -2147483648 gives 2147483748, which is clamped to 2147483647.
    HP = static_cast<int>(std::clamp<long long>(left, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (HP <= 0 && checkonetime) Dead();
}
