#pragma once
// A colour over a particle's life: keys (t, rgba) with t the normalized age
// (0 at birth, 1 at death), linear between keys, held before the first and
// after the last. No keys means opaque white. Components are 0..1; alpha 0
// is fully transparent.
//
// In effect files: one colour, or [[t, colour], ...] with t increasing in
// 0..1; a colour is "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a].
#include <glm/glm.hpp>

#include <vector>

namespace ish {

class ColourGradient {
public:
    struct Key {
        float t = 0.0f;
        glm::vec4 colour{1.0f};
    };

    ColourGradient() = default;
    explicit ColourGradient(const glm::vec4& constant) : keys_{{0.0f, constant}} {}
    explicit ColourGradient(std::vector<Key> keys) : keys_(std::move(keys)) {}

    [[nodiscard]] glm::vec4 evaluate(float t) const;
    [[nodiscard]] const std::vector<Key>& keys() const { return keys_; }

private:
    std::vector<Key> keys_;
};

}  // namespace ish
