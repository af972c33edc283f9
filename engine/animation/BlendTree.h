#pragma once
// A blend of several clips driven by one or two float parameters.
//
// 1D: each motion has a threshold on one parameter. The value picks the two
// neighbouring thresholds and mixes them linearly; beyond the ends the end
// motion plays alone.
// 2D: each motion has a position on two parameters (for the walk: "horizontal"
// on x, "vertical" on y; idle at the centre, forward at (0, 1), back at
// (0, -1), strafes at (±1, 0)). Weights come from gradient bands: a motion's
// influence falls from 1 at its own position to 0 at each other motion's
// position, measured along the line between them; the weights are then scaled
// to sum to 1. Exactly on a motion's position that motion plays alone.
//
// Motions of a blend tree play in step: they share one normalized time, and
// the state's length is the weighted mean of the motions' lengths.
#include <glm/glm.hpp>

#include <vector>

namespace ish {

class BlendTree {
public:
    enum class Kind { OneD, TwoD };
    struct Motion {
        int clip = -1;          // index into the controller's clips
        float threshold = 0.0f; // 1D
        glm::vec2 position{0.0f};  // 2D
    };

    Kind kind = Kind::OneD;
    int parameter_x = -1;  // controller parameter indices (floats)
    int parameter_y = -1;  // 2D only
    std::vector<Motion> motions;

    // Weights of `motions`, in their order, at parameter values (x, y); y is
    // ignored in 1D; a value that is not finite counts as 0. They are >= 0
    // and sum to 1 (all 0 for an empty tree).
    void weights(float x, float y, std::vector<float>& out) const;
};

}  // namespace ish
