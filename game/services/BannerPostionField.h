#pragma once
// The scene-file form of BannerPostion fields, for the .cpp files that
// register them.
#include "engine/ui/NamedEnum.h"
#include "game/services/BannerPostion.h"

#include <array>

inline constexpr std::array<ish::NamedValue<BannerPostion>, 2> kBannerPostionNames{{
    {"topleft", BannerPostion::TopLeft},
    {"topright", BannerPostion::TopRight},
}};

template <>
struct ish::FieldTraits<BannerPostion> : ish::NamedEnumTraits<BannerPostion, kBannerPostionNames> {};
