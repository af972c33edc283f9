/*
 * Blends linearly, alpha included, between the two keys around an age; the binary search needs
 * keys sorted by t.
 */
#include "engine/particles/ColourGradient.h"

#include <algorithm>

namespace ish {

glm::vec4 ColourGradient::evaluate(float t) const {
    if (keys_.empty()) return glm::vec4(1.0f);
    if (t <= keys_.front().t) return keys_.front().colour;
    if (t >= keys_.back().t) return keys_.back().colour;
    // The returns above keep next off both ends.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Key& k) { return x < k.t; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float u = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.0f;
    return glm::mix(a.colour, b.colour, u);
}

}  // namespace ish
