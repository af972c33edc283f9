/*
 * Evaluates keyframe clips: clip_time() maps normalized play time to a time in the clip, sample()
 * interpolates one channel of a track at such a time, and sample_pose() lays the tracks' channels
 * over a base pose. The clip itself is only read; the poses belong to the caller.
 */
#include "engine/animation/AnimationClip.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace ish {

float AnimationClip::clip_time(double normalized) const {
    if (normalized <= 0.0) return 0.0f;
    if (!loop) return normalized >= 1.0 ? length : static_cast<float>(normalized * length);
    // A loop keeps only the fraction: 2.25 in a clip of length 2 gives 0.5, and exactly 1.0 gives
    // 0, the start.
    const double fraction = normalized - std::floor(normalized);
    return static_cast<float>(fraction * length);
}

glm::vec3 AnimationClip::sample(const Track& track, AnimationChannel c, float t) const {
    const std::vector<AnimationKey>& keys = track.channel(c);
    if (keys.empty()) return glm::vec3(0.0f);
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // First key after t; keys are few (a handful per channel), a binary
    // search keeps long hand-made clips cheap all the same.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float time, const AnimationKey& k) { return time < k.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    const float span = b.time - a.time;
    float u = span > 0.0f ? (t - a.time) / span : 1.0f;
    switch (interpolation) {
        case KeyInterpolation::Step: u = 0.0f; break;
        // Eases in and out: u = 0.25 becomes 0.0625 * 2.5 = 0.15625, while 0, 0.5 and 1 stay as
        // they are.
        case KeyInterpolation::Smooth: u = u * u * (3.0f - 2.0f * u); break;
        case KeyInterpolation::Linear: break;
    }
    return a.value + (b.value - a.value) * u;
}

void AnimationClip::sample_pose(float t, const AnimationPose& rest, const AnimationPose& base,
                                AnimationPose& out) const {
    // Channels a track lacks keep the base value. Bindings are checked against the size of base
    // only, so with relative_position rest must be at least as long, and must not be the same
    // object as out.
    out = base;
    for (const Track& track : tracks) {
        if (track.binding < 0 || static_cast<std::size_t>(track.binding) >= out.size()) continue;
        TransformPose& p = out[static_cast<std::size_t>(track.binding)];
        if (track.has(AnimationChannel::Position)) {
            const glm::vec3 v = sample(track, AnimationChannel::Position, t);
            p.position = relative_position ? rest[static_cast<std::size_t>(track.binding)].position + v : v;
        }
        if (track.has(AnimationChannel::Rotation)) {
            // Euler angles are interpolated per component before conversion, so the turn follows
            // the numbers rather than the shortest arc.
            p.rotation = quat_from_euler(sample(track, AnimationChannel::Rotation, t));
        }
        if (track.has(AnimationChannel::Scale)) p.scale = sample(track, AnimationChannel::Scale, t);
    }
}

const AnimationClip::Track* AnimationClip::track_for(int binding) const {
    if (binding < 0 || static_cast<std::size_t>(binding) >= track_of_binding.size()) return nullptr;
    // A negative entry marks a binding without a track.
    const int index = track_of_binding[static_cast<std::size_t>(binding)];
    return index < 0 ? nullptr : &tracks[static_cast<std::size_t>(index)];
}

}  // namespace ish
