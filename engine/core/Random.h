#pragma once
// The game's random numbers: one generator per engine, seeded from --seed, so
// a run with the same seed and inputs repeats exactly.
#include <cstdint>
#include <cmath>
#include <random>

namespace ish {

class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void seed(uint64_t s) { engine_.seed(s); }
    // A float in [min, max] (both ends possible).
    float range(float min, float max) {
        if (max <= min) return min;
        return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.0f))(engine_);
    }
    // An int in [min, max) (the upper end excluded), min when the range is empty.
    int range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(engine_);
    }
    // A float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine_;
};

}  // namespace ish
