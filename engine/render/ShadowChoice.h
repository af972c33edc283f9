#pragma once
// Chooses, once per run, whether scenes that ask for the sun's shadow map get
// it, or blob shadows instead, from what draws the frames: a hardware GPU
// gets the map at once; a software rasteriser draws the first frames with
// blob shadows, and gets the map only when those frames came at least 10%
// faster than 60 a second (the map's sampling and its depth pass, redrawn as
// the camera travels, cost about that much more). Frames held to the
// display's refresh (vsync) show no such room, so they stay with blobs. The
// choice is made from the figures given, never from a clock of its own, so
// it can be tested.
#include "engine/render/RenderSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

class ShadowChoice {
public:
    // On a software rasteriser: the first frames, which load the scene's
    // meshes and build its shaders, are not counted; then kSampleFrames
    // frames are, and the map comes in when their median time from one
    // frame to the next is at most kMapBudgetMs.
    static constexpr int kWarmUpFrames = 10;
    static constexpr int kSampleFrames = 60;
    static constexpr double kMapBudgetMs = 1000.0 / 60.0 * 0.9;

    // True for GL renderer strings of the software rasterisers.
    [[nodiscard]] static bool software_renderer(std::string_view gl_renderer);

    // `gl_renderer`: GL_RENDERER of the context the frames are drawn with.
    explicit ShadowChoice(std::string gl_renderer);

    // Tells the time (ms) from the last frame to this one, both drawn with
    // blob shadows in a scene that asks for the map. Ignored once decided.
    void add_frame(double frame_ms);

    // The choice, once made (at once on a GPU, after kSampleFrames frames on
    // a software rasteriser).
    [[nodiscard]] std::optional<ShadowMode> decided() const { return decided_; }
    // What a scene asking for the map is drawn with now: blob until decided.
    [[nodiscard]] ShadowMode for_map_scene() const { return decided_.value_or(ShadowMode::Blob); }
    // One line saying what was chosen and why (empty until decided).
    [[nodiscard]] const std::string& reason() const { return reason_; }

private:
    std::string renderer_;
    int warm_up_left_ = kWarmUpFrames;
    std::vector<double> samples_;
    std::optional<ShadowMode> decided_;
    std::string reason_;
};

}  // namespace ish
