#pragma once
// Which large corner banner a LoadingAd or PanelAds asks for. Scene files
// name it ("TopLeft", "TopRight", any case) or give its number (0, 1); the
// form is in BannerPostionField.h.
#include "engine/core/FieldTraits.h"

enum class BannerPostion { TopLeft, TopRight };

template <>
struct ish::FieldTraits<BannerPostion>;

class VantiroAds;

// The top-right large banner for TopRight, the top-left one otherwise.
void show_big_banner(VantiroAds& ads, BannerPostion position);
