/*
 * Turns styled runs of text into placed pieces, each with one font and one colour. Runs are cut
 * into tokens, tokens are gathered into lines, lines are measured, and the pieces are placed last,
 * because alignment needs the total height and each line's width. Each token keeps its run's
 * index, which leads back to the font and colour. The overload for a Text only translates its
 * fields into runs and a box. Pieces hold plain TTF_Font pointers obtained from the FontLibrary,
 * so they are usable only while those fonts stay open.
 */
#include "engine/render/TextLayout.h"

#include "engine/render/FontLibrary.h"
#include "engine/ui/Text.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace ish {
namespace {

enum class TokenKind { Word, Blank, Break };

struct Token {
    TokenKind kind;
    std::string text;
    int run;
    float width;
};

// `width` must stay the sum of the token widths; wrapping and alignment both read it.
struct Line {
    std::vector<Token> tokens;
    float width = 0.0f;
};

// A missing font or a failed measurement gives width 0, so such text takes no room and layout goes
// on.
float measure(TTF_Font* font, const std::string& text) {
    if (font == nullptr || text.empty()) return 0.0f;
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0.0f;
    return static_cast<float>(w);
}

// Takes the blanks' width off as well, so that right-aligned and centred lines are placed by their
// visible end.
void trim_trailing_blanks(Line& line) {
    while (!line.tokens.empty() && line.tokens.back().kind == TokenKind::Blank) {
        line.width -= line.tokens.back().width;
        line.tokens.pop_back();
    }
}

}  // namespace

TextBlock TextLayout::lay_out(const std::vector<TextRun>& runs, FontLibrary& fonts, const TextBox& box) {
    TextBlock out;
    std::vector<TTF_Font*> run_fonts;
    run_fonts.reserve(runs.size());
    for (const TextRun& r : runs) {
        run_fonts.push_back(fonts.font(box.family, static_cast<int>(std::lround(r.size)), r.bold, r.italic));
    }

    // Words, blanks and breaks, each in its run's style.
    std::vector<Token> tokens;
    for (std::size_t ri = 0; ri < runs.size(); ++ri) {
        const std::string& text = runs[ri].text;
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '\n') {
                tokens.push_back({TokenKind::Break, "", static_cast<int>(ri), 0.0f});
                ++i;
                continue;
            }
            // Dropping the carriage return makes "\r\n" a single break.
            if (c == '\r') {
                ++i;
                continue;
            }
            // A token is the longest stretch of only blanks or only non-blanks, so "a  b" gives a
            // word, one blank two spaces wide, and a word. Comparing bytes is sound for UTF-8,
            // whose multi-byte characters contain no ASCII bytes. Tokens end with their run, so a
            // word styled in two parts can wrap between them.
            const bool blank = c == ' ' || c == '\t';
            std::size_t j = i;
            while (j < text.size() && text[j] != '\n' && text[j] != '\r' && ((text[j] == ' ' || text[j] == '\t') == blank)) ++j;
            std::string piece = text.substr(i, j - i);
            if (blank) std::replace(piece.begin(), piece.end(), '\t', ' ');
            const float w = measure(run_fonts[ri], piece);
            tokens.push_back({blank ? TokenKind::Blank : TokenKind::Word, std::move(piece), static_cast<int>(ri), w});
            i = j;
        }
    }

    // Lines.
    std::vector<Line> lines(1);
    std::vector<int> line_run(1, runs.empty() ? -1 : 0);  // the run a line's height comes from when it is empty
    for (Token& t : tokens) {
        Line& line = lines.back();
        if (t.kind == TokenKind::Break) {
            trim_trailing_blanks(line);
            lines.emplace_back();
            line_run.push_back(t.run);
            continue;
        }
        // Half a pixel of slack absorbs rounding: in a box 100 wide, a line of 60 takes a word of
        // 40.4 but not one of 40.6.
        if (t.kind == TokenKind::Word && box.wrap && line.width + t.width > box.width + 0.5f) {
            const bool has_word = std::any_of(line.tokens.begin(), line.tokens.end(),
                                              [](const Token& k) { return k.kind == TokenKind::Word; });
            // A word wider than the box stays on a line that has no word yet and sticks out;
            // wrapping it would only leave an empty line behind.
            if (has_word) {
                trim_trailing_blanks(line);
                lines.emplace_back();
                line_run.push_back(t.run);
            }
        }
        // Fetched again because emplace_back may have moved the lines, leaving `line` dangling,
        // and because the word belongs on the new line.
        Line& target = lines.back();
        // A wrapped line does not start with the blanks it was broken at.
        if (t.kind == TokenKind::Blank && target.tokens.empty() && lines.size() > 1 && box.wrap) continue;
        target.width += t.width;
        target.tokens.push_back(std::move(t));
    }
    trim_trailing_blanks(lines.back());

    // Heights, then placement.
    struct Metrics {
        float ascent = 0.0f;
        float advance = 0.0f;
    };
    std::vector<Metrics> metrics(lines.size());
    float total = 0.0f;
    float widest = 0.0f;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        Metrics m;
        auto take = [&](TTF_Font* f) {
            if (f == nullptr) return;
            m.ascent = std::max(m.ascent, static_cast<float>(TTF_FontAscent(f)));
            m.advance = std::max(m.advance, static_cast<float>(TTF_FontLineSkip(f)));
        };
        for (const Token& t : lines[li].tokens) take(run_fonts[static_cast<std::size_t>(t.run)]);
        // An empty line has no tokens to measure, so it takes its height from the run its break
        // came from: "a\n\nb" keeps a full middle line.
        if (lines[li].tokens.empty() && line_run[li] >= 0) take(run_fonts[static_cast<std::size_t>(line_run[li])]);
        m.advance *= std::max(box.line_spacing, 0.0f);
        metrics[li] = m;
        total += m.advance;
        widest = std::max(widest, lines[li].width);
    }
    if (widest <= 0.0f) total = lines.size() == 1 && lines[0].tokens.empty() ? 0.0f : total;

    // A factor of 0 puts the text at the top, 0.5 in the middle and 1 at the bottom: a height of
    // 40 in a box of 100 at 0.5 starts at 30. Text taller than the box gets a negative start at
    // 0.5 and sticks out on both sides.
    float y = std::round((box.height - total) * box.align.y);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        // All runs of a line share this baseline: where the tallest ascent is 20, a font with an
        // ascent of 12 starts 8 pixels lower.
        const float baseline = y + metrics[li].ascent;
        float x = std::round((box.width - line.width) * box.align.x);
        std::size_t k = 0;
        while (k < line.tokens.size()) {
            const int run = line.tokens[k].run;
            TTF_Font* font = run_fonts[static_cast<std::size_t>(run)];
            TextPiece piece;
            float advance = 0.0f;
            // Neighbouring tokens of one run join into one piece. The piece is measured as a whole
            // for its size, but x moves on by the sum of token widths, the figure the line was
            // wrapped and aligned with.
            while (k < line.tokens.size() && line.tokens[k].run == run) {
                piece.text += line.tokens[k].text;
                advance += line.tokens[k].width;
                ++k;
            }
            if (font != nullptr && !piece.text.empty()) {
                piece.font = font;
                piece.colour = runs[static_cast<std::size_t>(run)].colour;
                piece.line = static_cast<int>(li);
                piece.size = {measure(font, piece.text), static_cast<float>(TTF_FontHeight(font))};
                piece.position = {x, std::round(baseline - static_cast<float>(TTF_FontAscent(font)))};
                out.pieces.push_back(std::move(piece));
            }
            x += advance;
        }
        y += metrics[li].advance;
    }
    out.size = {widest, total};
    out.lines = total > 0.0f ? static_cast<int>(lines.size()) : 0;
    return out;
}

TextBlock TextLayout::lay_out(const Text& text, FontLibrary& fonts, glm::vec2 size, float scale) {
    std::vector<TextRun> runs;
    if (text.rich_text) {
        runs = RichText::parse(text.text, static_cast<float>(text.font_size), text.colour);
    } else if (!text.text.empty()) {
        TextRun run;
        run.text = text.text;
        run.size = static_cast<float>(text.font_size);
        run.colour = text.colour;
        runs.push_back(std::move(run));
    }
    // Only the font sizes are scaled; `size` goes into the box unchanged, so it must already be in
    // scaled units.
    for (TextRun& r : runs) r.size *= scale;
    TextBox box;
    box.width = size.x;
    box.height = size.y;
    box.wrap = text.wrap;
    box.align = text.alignment_factors();
    box.line_spacing = text.line_spacing;
    box.family = text.font;
    return lay_out(runs, fonts, box);
}

}  // namespace ish
