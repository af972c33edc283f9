#pragma once
// Which large corner banner a LoadingAd or PanelAds asks for. Scene files
// name it ("TopLeft", "TopRight", any case) or give its number (0, 1).
#include "engine/ui/NamedEnum.h"

#include <array>

enum class BannerPostion { TopLeft, TopRight };

inline constexpr std::array<ish::NamedValue<BannerPostion>, 2> kBannerPostionNames{{
    {"topleft", BannerPostion::TopLeft},
    {"topright", BannerPostion::TopRight},
}};

template <>
struct ish::FieldTraits<BannerPostion> : ish::NamedEnumTraits<BannerPostion, kBannerPostionNames> {};

class VantiroAds;

// The top-right large banner for TopRight, the top-left one otherwise.
void show_big_banner(VantiroAds& ads, BannerPostion position);
