#pragma once
// What an enemy sees of target entries 0, 1 and 2 of a target list: which
// are there, which are live (active in the scene) and how far away they are.
// An entry that is not there at all (the list is shorter, the slot is empty,
// or its object was destroyed) counts as not live.
//
// An enemy's gun and its shooter behaviour usually read the same list from
// the same object in one frame; a SightMemo lets the second reuse what the
// first worked out while nothing has moved, come or gone in between.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/WorldChanges.h"
#include "game/enemies/Distance.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace enemies {

struct Sight {
    std::array<bool, 3> live{};
    // Squared distance; infinite unless live.
    std::array<float, 3> distance2{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::infinity()};
    [[nodiscard]] bool live_closer(std::size_t i, float limit) const {
        return live[i] && closer_than(distance2[i], limit);
    }
    [[nodiscard]] bool live_farther(std::size_t i, float limit) const {
        return live[i] && farther_than(distance2[i], limit);
    }
};

// The sight of entries 0..2 of `list` from `self`.
[[nodiscard]] inline Sight look(const std::vector<ish::Ref<ish::SceneObject>>& list, const ish::Transform& self) {
    Sight s;
    // Read once: the stores into `s` below could otherwise make every
    // iteration read the list and the table again.
    const ish::ObjectTable::View table = ish::ObjectTable::instance().view();
    const std::size_t n = list.size() < 3 ? list.size() : 3;
    const ish::Ref<ish::SceneObject>* entries = list.data();
    for (std::size_t i = 0; i < n; ++i) {
        const ish::SceneObject* o = resolve(table, entries[i]);
        // Every rule reads the distance of live entries only.
        if (o == nullptr || !o->active_in_hierarchy()) continue;
        s.live[i] = true;
        s.distance2[i] = distance_squared(self, o->transform());
    }
    return s;
}

// One object's last sight of one list: the entries it was worked out for and
// the world change count it holds for (WorldChanges). The object is the
// owner's: every caller of get() passes the same `self`.
class SightMemo {
public:
    // The sight of entries 0..2 of `list` from `self`, the kept one when it
    // is of the same entries and nothing has changed since.
    const Sight& get(const std::vector<ish::Ref<ish::SceneObject>>& list, const ish::Transform& self) {
        const std::size_t n = list.size() < 3 ? list.size() : 3;
        if (changes_ != ish::WorldChanges::count() || !same_entries(list, n)) {
            sight_ = look(list, self);
            count_ = static_cast<uint8_t>(n);
            for (std::size_t i = 0; i < n; ++i) entries_[i] = list[i];
            changes_ = ish::WorldChanges::count();
        }
        return sight_;
    }

private:
    [[nodiscard]] bool same_entries(const std::vector<ish::Ref<ish::SceneObject>>& list, std::size_t n) const {
        if (n != count_) return false;
        const ish::Ref<ish::SceneObject>* e = list.data();
        for (std::size_t i = 0; i < n; ++i) {
            if (!(e[i] == entries_[i])) return false;
        }
        return true;
    }

    uint64_t changes_ = ~uint64_t{0};  // no sight yet
    uint8_t count_ = 0;
    Sight sight_;
    std::array<ish::Ref<ish::SceneObject>, 3> entries_{};
};

}  // namespace enemies
