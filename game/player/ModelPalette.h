#pragma once
// The colours the forms' models are built in (see RobotModel.cpp and
// VehicleModels.cpp). Paint is white: those pieces take the colour of the
// renderer's material, which the colour skin sets. Lamps carry a glow, added
// after lighting, so they read in shade and at phone size.
#include <glm/glm.hpp>

#include <string_view>

namespace player::models {

inline constexpr std::string_view kPaint = "#ffffff";
inline constexpr std::string_view kLightSteel = "#a7aeb8";
inline constexpr std::string_view kSteel = "#737b86";
inline constexpr std::string_view kDarkSteel = "#3b4048";
inline constexpr std::string_view kBlack = "#16181c";
inline constexpr std::string_view kRubber = "#1c1d20";
inline constexpr std::string_view kGold = "#e3b43a";
inline constexpr std::string_view kGlass = "#22384f";
inline constexpr glm::vec3 kGlassGlow{0.03f, 0.07f, 0.11f};
inline constexpr std::string_view kCoreLight = "#b8f7ff";
inline constexpr glm::vec3 kCoreGlow{0.25f, 0.85f, 1.0f};
inline constexpr std::string_view kThrust = "#ffd08a";
inline constexpr glm::vec3 kThrustGlow{1.0f, 0.55f, 0.12f};
inline constexpr std::string_view kRedLamp = "#ff6a5a";
inline constexpr glm::vec3 kRedGlow{0.95f, 0.12f, 0.08f};
inline constexpr std::string_view kGreenLamp = "#8aff9a";
inline constexpr glm::vec3 kGreenGlow{0.1f, 0.9f, 0.25f};
inline constexpr std::string_view kHeadLamp = "#fffbe8";
inline constexpr glm::vec3 kHeadGlow{1.0f, 0.95f, 0.75f};

}  // namespace player::models
