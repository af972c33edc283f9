#pragma once
// Which object layers (0..31) collide with which. Symmetric; everything
// collides with everything unless switched off. Layer masks elsewhere use one
// bit per layer: bit n set means layer n is included (mask 9 = layers 0 and 3).
#include <array>
#include <cstdint>

namespace ish {

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xffffffffu;

class LayerMatrix {
public:
    // True when bodies on `a` and `b` touch, push and notify each other.
    // Layers outside 0..31 are treated as layer 0.
    [[nodiscard]] bool collides(int a, int b) const;
    void set_collides(int a, int b, bool on);
    // The layers that `layer` collides with, one bit per layer.
    [[nodiscard]] uint32_t mask_of(int layer) const;
    [[nodiscard]] bool operator==(const LayerMatrix& other) const = default;

    // A layer number brought into 0..31 (others become 0).
    [[nodiscard]] static int clamp_layer(int layer) { return layer >= 0 && layer < kLayerCount ? layer : 0; }

private:
    std::array<uint32_t, kLayerCount> rows_ = filled();
    static std::array<uint32_t, kLayerCount> filled() {
        std::array<uint32_t, kLayerCount> r{};
        r.fill(kAllLayers);
        return r;
    }
};

}  // namespace ish
