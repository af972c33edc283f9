/*
 * Reads a whole text as one finite double through std::from_chars, which ignores the locale.
 */
#include "app/NumberText.h"

#include <cmath>

namespace ish {

bool parse_real(std::string_view text, double& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
    const auto [end, ec] = std::from_chars(first, last, out, std::chars_format::general);
    // from_chars also accepts "inf" and "nan"; isfinite refuses them.
    return ec == std::errc() && end == last && std::isfinite(out);
}

}  // namespace ish
