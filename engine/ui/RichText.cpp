/*
 * Turns markup into runs of text that each have one look. parse() scans for '<' and lets
 * read_tag() decide whether a known tag starts there. A tag that takes effect first flushes the
 * text before it in the old style, then changes the stack of open tags and the current style.
 * Whatever is not accepted as a tag stays in the output as ordinary text. plain() goes through the
 * same parser, so both agree on what counts as a tag.
 */
#include "engine/ui/RichText.h"

#include "engine/core/Fields.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace ish {
namespace {

enum class TagKind { Size, Colour, Bold, Italic };

// `size` and `colour` carry a value only for opening tags of the matching kind; closing tags leave
// them at their defaults.
struct Tag {
    TagKind kind;
    bool closing = false;
    float size = 0.0f;
    glm::vec4 colour{1.0f};
    std::size_t length = 0;  // characters the tag takes, brackets included
};

std::string lower(std::string_view s) {
    std::string out;
    for (char c : s) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

std::optional<glm::vec4> colour_value(std::string_view v) {
    // Strips one pair of matching quotes. The length check keeps a lone quote character from being
    // taken as both ends of a pair.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    glm::vec4 c;
    if (!v.empty() && v.front() == '#') {
        if (detail::parse_hex_colour(v, c)) return c;
        // A value starting with '#' that does not parse is refused here and never tried as a name.
        return std::nullopt;
    }
    const std::string name = lower(v);
    if (name == "white") return glm::vec4(1, 1, 1, 1);
    if (name == "black") return glm::vec4(0, 0, 0, 1);
    if (name == "red") return glm::vec4(1, 0, 0, 1);
    if (name == "green") return glm::vec4(0, 0.5f, 0, 1);
    if (name == "blue") return glm::vec4(0, 0, 1, 1);
    if (name == "yellow") return glm::vec4(1, 0.92f, 0.016f, 1);
    if (name == "orange") return glm::vec4(1, 0.65f, 0, 1);
    if (name == "grey" || name == "gray") return glm::vec4(0.5f, 0.5f, 0.5f, 1);
    return std::nullopt;
}

// The tag starting at text[at] (which is '<'), if it is one we know.
std::optional<Tag> read_tag(std::string_view text, std::size_t at) {
    // The first '>' ends the tag, even if another '<' comes before it; with no '>' left, the '<'
    // is plain text.
    const std::size_t close = text.find('>', at + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view body = text.substr(at + 1, close - at - 1);
    Tag tag{};
    tag.length = close - at + 1;
    if (!body.empty() && body.front() == '/') {
        tag.closing = true;
        body.remove_prefix(1);
    }
    std::string_view name = body;
    std::string_view value;
    if (const auto eq = body.find('='); eq != std::string_view::npos) {
        name = body.substr(0, eq);
        value = body.substr(eq + 1);
    }
    const std::string n = lower(name);
    if (n == "b" || n == "i") {
        // "<b=1>" is refused and stays as text, and so is a closing tag with a value.
        if (!value.empty()) return std::nullopt;
        tag.kind = n == "b" ? TagKind::Bold : TagKind::Italic;
        return tag;
    }
    if (n == "size") {
        tag.kind = TagKind::Size;
        if (tag.closing) return value.empty() ? std::optional<Tag>(tag) : std::nullopt;
        float v = 0.0f;
        const auto* end = value.data() + value.size();
        auto [ptr, ec] = std::from_chars(value.data(), end, v);
        // The number must use up the whole value, so "12px" is refused, as are zero, negative
        // sizes and NaN. Quotes are not stripped here, unlike for colours.
        if (ec != std::errc() || ptr != end || !(v > 0.0f)) return std::nullopt;
        tag.size = v;
        return tag;
    }
    if (n == "color" || n == "colour") {
        tag.kind = TagKind::Colour;
        if (tag.closing) return value.empty() ? std::optional<Tag>(tag) : std::nullopt;
        auto c = colour_value(value);
        if (!c) return std::nullopt;
        tag.colour = *c;
        return tag;
    }
    return std::nullopt;
}

struct Style {
    TagKind kind;
    TextRun look;  // the style in force inside this tag
};

// Leaves out the text, since it decides whether two neighbouring runs can be merged.
bool same_look(const TextRun& a, const TextRun& b) {
    return a.size == b.size && a.colour == b.colour && a.bold == b.bold && a.italic == b.italic;
}

}  // namespace

std::vector<TextRun> RichText::parse(std::string_view markup, float base_size, glm::vec4 base_colour) {
    std::vector<TextRun> runs;
    TextRun base;
    base.size = base_size;
    base.colour = base_colour;
    std::vector<Style> stack;
    TextRun current = base;

    // Appends to the last run when the look is unchanged: "a<b></b>c" gives the single run "ac",
    // because the empty bold piece is dropped.
    auto emit = [&](std::string_view piece) {
        if (piece.empty()) return;
        if (!runs.empty() && same_look(runs.back(), current)) {
            runs.back().text.append(piece);
            return;
        }
        TextRun r = current;
        r.text = std::string(piece);
        runs.push_back(std::move(r));
    };

    // `start` is the first character not yet emitted and `i` the scan position; refused tags lie
    // between them and go out with the next piece.
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] != '<') {
            ++i;
            continue;
        }
        auto tag = read_tag(markup, i);
        if (!tag) {
            // Moves on by one character only, so that in "a < b <b>c" the real tag is still found
            // after the stray '<'.
            ++i;
            continue;
        }
        if (tag->closing) {
            // Ends the innermost open tag of its kind; a stray closing tag is text.
            int found = -1;
            for (int k = static_cast<int>(stack.size()) - 1; k >= 0; --k) {
                if (stack[static_cast<std::size_t>(k)].kind == tag->kind) {
                    found = k;
                    break;
                }
            }
            if (found < 0) {
                ++i;
                continue;
            }
            // Must come before `current` changes, since the text ahead of the tag belongs to the
            // old style.
            emit(markup.substr(start, i - start));
            // Removes just this entry, so tags opened after it stay in force: in
            // "<b><i>x</b>y</i>" the y is still italic.
            stack.erase(stack.begin() + found);
            // Rebuilt from the base in opening order, so the innermost remaining size or colour
            // wins. In "<size=20>a<size=30>b</size>c" the c returns to 20.
            current = base;
            for (const Style& s : stack) {
                switch (s.kind) {
                    case TagKind::Size: current.size = s.look.size; break;
                    case TagKind::Colour: current.colour = s.look.colour; break;
                    case TagKind::Bold: current.bold = true; break;
                    case TagKind::Italic: current.italic = true; break;
                }
            }
        } else {
            emit(markup.substr(start, i - start));
            Style s{tag->kind, current};
            switch (tag->kind) {
                case TagKind::Size: current.size = s.look.size = tag->size; break;
                case TagKind::Colour: current.colour = s.look.colour = tag->colour; break;
                case TagKind::Bold: current.bold = true; break;
                case TagKind::Italic: current.italic = true; break;
            }
            stack.push_back(s);
        }
        i += tag->length;
        start = i;
    }
    // Emits the tail in whatever style is still open, so an unclosed tag lasts to the end of the
    // text.
    emit(markup.substr(start));
    return runs;
}

std::string RichText::plain(std::string_view markup) {
    std::string out;
    // The size passed here has no effect on the result, as only the text of the runs is kept.
    for (const TextRun& r : parse(markup, 1.0f)) out += r.text;
    return out;
}

}  // namespace ish
