/*
 * Goes from undecided to decided once. The constructor settles the choice when the renderer string
 * names no known software rasteriser; otherwise add_frame() counts down the warm-up, gathers
 * samples and settles it by their median. Mode and reason are set together.
 */
#include "engine/render/ShadowChoice.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace ish {

bool ShadowChoice::software_renderer(std::string_view gl_renderer) {
    std::string lower(gl_renderer);
    // The cast to unsigned char matters: std::tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 6> kSoftware = {"llvmpipe", "softpipe", "swiftshader",
                                                           "swrast",   "software", "lavapipe"};
    return std::any_of(kSoftware.begin(), kSoftware.end(),
                       [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

ShadowChoice::ShadowChoice(std::string gl_renderer) : renderer_(std::move(gl_renderer)) {
    if (!software_renderer(renderer_)) {
        decided_ = ShadowMode::Map;
        reason_ = fmt::format("shadow map (GPU renderer \"{}\")", renderer_);
    }
}

void ShadowChoice::add_frame(double frame_ms) {
    // Written as a negation so that NaN is refused along with negative times.
    if (decided_ || !(frame_ms >= 0.0)) return;
    if (warm_up_left_ > 0) {
        --warm_up_left_;
        return;
    }
    samples_.push_back(frame_ms);
    if (static_cast<int>(samples_.size()) < kSampleFrames) return;
    // The median: a frame that waited for the system (a page fault, another
    // program) does not decide.
    std::vector<double> sorted = samples_;
    // Only the middle element has to be in its sorted place. With 60 samples that is index 30, the
    // upper of the two middle values; the budget works out at 15 ms, so 14.2 brings the map and
    // 16.7 keeps blobs.
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const bool map = median <= kMapBudgetMs;
    decided_ = map ? ShadowMode::Map : ShadowMode::Blob;
    reason_ = fmt::format("{} (software renderer \"{}\": frames with blob shadows every {:.1f} ms, {} {:.1f} ms)",
                          map ? "shadow map" : "blob shadows", renderer_, median, map ? "within" : "over",
                          kMapBudgetMs);
    samples_.clear();
}

}  // namespace ish
