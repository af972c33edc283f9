#include "engine/ui/Text.h"

#include "engine/ui/RichText.h"

namespace ish {

ISH_REGISTER_TYPE(Text) { Text::describe(t); }

std::string Text::plain_text() const { return rich_text ? RichText::plain(text) : text; }

glm::vec2 Text::alignment_factors() const {
    const int i = static_cast<int>(alignment);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

}  // namespace ish
