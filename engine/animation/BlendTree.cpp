#include "engine/animation/BlendTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace ish {
namespace {

void weights_1d(const std::vector<BlendTree::Motion>& motions, float x, std::vector<float>& out) {
    // Thresholds need not be listed in order: walk the motions sorted.
    std::vector<std::size_t> order(motions.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return motions[a].threshold < motions[b].threshold; });
    if (x <= motions[order.front()].threshold) {
        out[order.front()] = 1.0f;
        return;
    }
    if (x >= motions[order.back()].threshold) {
        out[order.back()] = 1.0f;
        return;
    }
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        const float lo = motions[order[i]].threshold;
        const float hi = motions[order[i + 1]].threshold;
        if (x >= lo && x <= hi) {
            const float u = hi > lo ? (x - lo) / (hi - lo) : 0.0f;
            out[order[i]] = 1.0f - u;
            out[order[i + 1]] += u;
            return;
        }
    }
}

void weights_2d(const std::vector<BlendTree::Motion>& motions, glm::vec2 p, std::vector<float>& out) {
    float total = 0.0f;
    for (std::size_t i = 0; i < motions.size(); ++i) {
        const glm::vec2 pi = motions[i].position;
        float w = 1.0f;
        for (std::size_t j = 0; j < motions.size() && w > 0.0f; ++j) {
            if (j == i) continue;
            const glm::vec2 ij = motions[j].position - pi;
            const float len2 = glm::dot(ij, ij);
            if (len2 <= std::numeric_limits<float>::epsilon()) continue;  // coincident (refused at load)
            const float h = 1.0f - glm::dot(p - pi, ij) / len2;
            w = std::min(w, std::clamp(h, 0.0f, 1.0f));
        }
        out[i] = w;
        total += w;
    }
    if (total > 0.0f) {
        for (float& w : out) w /= total;
    } else {
        // Cannot happen with two or more distinct positions (the nearest motion
        // always keeps some weight); fall back to the nearest one.
        std::size_t best = 0;
        float best_d = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < motions.size(); ++i) {
            const glm::vec2 d = p - motions[i].position;
            if (glm::dot(d, d) < best_d) {
                best_d = glm::dot(d, d);
                best = i;
            }
        }
        out[best] = 1.0f;
    }
}

}  // namespace

void BlendTree::weights(float x, float y, std::vector<float>& out) const {
    out.assign(motions.size(), 0.0f);
    if (motions.empty()) return;
    if (motions.size() == 1) {
        out[0] = 1.0f;
        return;
    }
    // A parameter that is not a number (a stick read gone wrong) counts as 0:
    // without this no threshold interval matches and every weight stays 0,
    // which would sample the pose at scale 0 and make the model vanish.
    if (!std::isfinite(x)) x = 0.0f;
    if (!std::isfinite(y)) y = 0.0f;
    if (kind == Kind::OneD) weights_1d(motions, x, out);
    else weights_2d(motions, glm::vec2(x, y), out);
}

}  // namespace ish
