#pragma once
// A keyframe clip. For each animated transform (a path of child names below
// the animator's object such as "LeftArm" or "Body/Head"; "" is the object
// itself) it lists position, rotation and scale keys. Rotation keys are Euler
// angles in degrees (the Transform convention), interpolated as angles, so a
// key pair 0 → 360 spins a full turn. Positions are local positions, or
// offsets from the transform's rest position when `relative_position` is set.
//
// Between two keys a channel is interpolated (linear, smooth-step, or held
// until the next key); before its first key a channel holds the first value,
// after its last key the last value. A looping clip wraps at `length`; a
// clip that does not loop holds its last frame.
//
// Clips are read from controller files (see AnimatorController.h) and are
// immutable once loaded; one clip may serve many animators.
#include "engine/animation/AnimationPose.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ish {

enum class AnimationChannel : uint8_t { Position = 0, Rotation = 1, Scale = 2 };
inline constexpr int kAnimationChannelCount = 3;
[[nodiscard]] constexpr uint8_t channel_bit(AnimationChannel c) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(c));
}

enum class KeyInterpolation { Linear, Smooth, Step };

struct AnimationKey {
    float time = 0.0f;  // seconds from the clip's start, increasing within a channel
    glm::vec3 value{0.0f};
};

class AnimationClip {
public:
    struct Track {
        std::string path;  // child path below the animator's object
        int binding = -1;  // index into the controller's bindings
        std::array<std::vector<AnimationKey>, kAnimationChannelCount> keys;

        [[nodiscard]] bool has(AnimationChannel c) const { return !keys[static_cast<int>(c)].empty(); }
        [[nodiscard]] const std::vector<AnimationKey>& channel(AnimationChannel c) const {
            return keys[static_cast<int>(c)];
        }
    };

    std::string name;
    float length = 1.0f;  // seconds of one run through the clip; > 0
    bool loop = true;
    bool relative_position = false;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<Track> tracks;
    // Binding index → index into `tracks`, or -1 (filled by the controller).
    std::vector<int> track_of_binding;

    // Clip time in seconds, within [0, length], at `normalized` runs through
    // the clip (0.5 is half-way; 1.5 is half-way through the second loop, or
    // the last frame of a clip that does not loop).
    [[nodiscard]] float clip_time(double normalized) const;
    // One channel of one track at clip time `t` (seconds). An empty channel
    // gives zero.
    [[nodiscard]] glm::vec3 sample(const Track& track, AnimationChannel c, float t) const;
    // The pose at clip time `t`: `out` becomes `base` with every channel this
    // clip animates replaced. Relative positions are added to `rest`. All
    // three poses have one entry per binding.
    void sample_pose(float t, const AnimationPose& rest, const AnimationPose& base, AnimationPose& out) const;
    // The track animating `binding`, or nullptr.
    [[nodiscard]] const Track* track_for(int binding) const;
};

}  // namespace ish
