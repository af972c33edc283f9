/*
 * Keeps one 32-bit row per layer and writes every change from both sides, so a lookup needs to
 * read just one row.
 */
#include "engine/physics/LayerMatrix.h"

namespace ish {

bool LayerMatrix::collides(int a, int b) const {
    return (rows_[static_cast<std::size_t>(clamp_layer(a))] >> clamp_layer(b) & 1u) != 0;
}

void LayerMatrix::set_collides(int a, int b, bool on) {
    const int la = clamp_layer(a);
    const int lb = clamp_layer(b);
    const uint32_t bit_a = 1u << la;
    const uint32_t bit_b = 1u << lb;
    // For layers 2 and 5, row 2 changes bit 5 and row 5 changes bit 2.
    if (on) {
        rows_[static_cast<std::size_t>(la)] |= bit_b;
        rows_[static_cast<std::size_t>(lb)] |= bit_a;
    } else {
        rows_[static_cast<std::size_t>(la)] &= ~bit_b;
        rows_[static_cast<std::size_t>(lb)] &= ~bit_a;
    }
}

uint32_t LayerMatrix::mask_of(int layer) const { return rows_[static_cast<std::size_t>(clamp_layer(layer))]; }

}  // namespace ish
