#pragma once
// Watches, frame by frame, what a player sees of the form they drive: for the
// run's report (the "camera" object of --report). Counted are the frames of
// a gameplay scene in which the follow camera on the object tagged
// "MainCamera" follows something (not the briefing's overview, where it rests
// on its own anchor), and of those:
//   blocked_frames       the segment from the camera to the centre of what it
//                        shows (the current form, or the transformation model
//                        while a robot-to-form sequence plays it in the
//                        form's place) passes through a static collider, or
//                        the camera stands inside one;
//   form_in_wall_frames  the current form's collider overlaps a static
//                        collider by more than kWallDepth (more than resting
//                        on it).
// A static collider is one no rigid body moves (buildings, the ground, props;
// not enemies or shots), the watched thing's own left out. The first few
// frames of each kind are kept as examples, with what was where.
// It looks at the end of every frame, once the late frame hooks (the follow
// camera) are done and before the frame is drawn.
#include "engine/core/Engine.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace ish {

class CameraWatch final : public EngineSystem {
public:
    static constexpr float kWallDepth = 0.1f;  // world units
    static constexpr std::size_t kExamples = 8;

    explicit CameraWatch(Engine&) {}
    [[nodiscard]] int order() const override { return 90; }  // before the renderer draws
    void end_frame(Engine& engine) override;

    [[nodiscard]] uint64_t frames() const { return frames_; }
    [[nodiscard]] uint64_t blocked_frames() const { return blocked_; }
    [[nodiscard]] uint64_t form_in_wall_frames() const { return in_wall_; }
    // {"frames": N, "blocked_frames": B, "form_in_wall_frames": W, "examples": [...]}
    [[nodiscard]] nlohmann::ordered_json report() const;

private:
    uint64_t frames_ = 0, blocked_ = 0, in_wall_ = 0;
    nlohmann::ordered_json examples_ = nlohmann::ordered_json::array();
};

}  // namespace ish
