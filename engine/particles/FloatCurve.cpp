/*
 * Interpolates a value linearly between the keys around an age and can scale all values; evaluate
 * needs keys sorted by t.
 */
#include "engine/particles/FloatCurve.h"

#include <algorithm>

namespace ish {

float FloatCurve::evaluate(float t) const {
    if (keys_.empty()) return 1.0f;
    if (t <= keys_.front().t) return keys_.front().value;
    if (t >= keys_.back().t) return keys_.back().value;
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Key& k) { return x < k.t; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float u = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.0f;
    return a.value + (b.value - a.value) * u;
}

void FloatCurve::scale(float factor) {
    // With no keys nothing changes, and evaluate still returns 1.
    for (Key& k : keys_) k.value *= factor;
}

}  // namespace ish
