#pragma once
// A number over a particle's life: keys (t, value) with t the normalized age
// (0 at birth, 1 at death), linear between keys, held before the first and
// after the last. No keys means 1 everywhere.
//
// In effect files: a number (constant) or [[t, value], ...] with t increasing in 0..1.
#include <vector>

namespace ish {

class FloatCurve {
public:
    struct Key {
        float t = 0.0f;
        float value = 1.0f;
    };

    FloatCurve() = default;
    explicit FloatCurve(float constant) : keys_{{0.0f, constant}} {}
    explicit FloatCurve(std::vector<Key> keys) : keys_(std::move(keys)) {}

    [[nodiscard]] float evaluate(float t) const;
    [[nodiscard]] const std::vector<Key>& keys() const { return keys_; }
    // Multiplies every value (an effect's overall scale).
    void scale(float factor);

private:
    std::vector<Key> keys_;
};

}  // namespace ish
