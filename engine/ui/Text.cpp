/*
 * Registers a text element's scene fields, including its alignment names, and derives its tag-free
 * text and its placement factors from them.
 */
#include "engine/ui/Text.h"

#include "engine/core/AssetPathField.h"
#include "engine/core/Registry.h"
#include "engine/ui/NamedEnum.h"
#include "engine/ui/RichText.h"

namespace ish {

// The names scene files write for the enumerations of this file.
inline constexpr std::array<NamedValue<TextAlignment>, 9> kTextAlignmentNames{{
    {"top_left", TextAlignment::TopLeft},
    {"top", TextAlignment::Top},
    {"top_right", TextAlignment::TopRight},
    {"left", TextAlignment::Left},
    {"centre", TextAlignment::Centre},
    {"right", TextAlignment::Right},
    {"bottom_left", TextAlignment::BottomLeft},
    {"bottom", TextAlignment::Bottom},
    {"bottom_right", TextAlignment::BottomRight},
}};
template <>
struct FieldTraits<TextAlignment> : NamedEnumTraits<TextAlignment, kTextAlignmentNames> {};

ISH_REGISTER_TYPE(Text) {
    t.field("text", &Text::text);
    t.field("font_size", &Text::font_size);
    t.field("colour", &Text::colour);
    t.field("alignment", &Text::alignment);
    t.field("wrap", &Text::wrap);
    t.field("rich_text", &Text::rich_text);
    t.field("line_spacing", &Text::line_spacing);
    t.field("font", &Text::font);
    t.field("raycast_target", &Text::raycast_target);
    t.field("fit_height", &Text::fit_height);
}

std::string Text::plain_text() const { return rich_text ? RichText::plain(text) : text; }

// Relies on the enumeration's order, three columns per row from the top left: Left is 3, giving
// column 0 and row 1, so (0, 0.5); BottomRight is 8, giving (1, 1). Reordering the enumerators
// would misplace text without any error.
glm::vec2 Text::alignment_factors() const {
    const int i = static_cast<int>(alignment);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

}  // namespace ish
