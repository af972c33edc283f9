/*
 * Turns script text into a list of commands and a list of problems, and runs nothing itself.
 * load() reads the file and passes its text to parse(), which cuts it into lines, skips blanks and
 * comments, and gives each other line to parse_line(). That picks the command by its first word
 * and decodes the arguments with the small helpers below. A bad line is recorded and parsing goes
 * on, so one pass reports every bad line; the caller must look at ok() before using the commands.
 */
#include "app/Script.h"

#include "app/NumberText.h"

#include "engine/files/Printable.h"
#include "engine/files/ReadFile.h"
#include "engine/input/KeyNames.h"

#include <fmt/format.h>

#include <system_error>

namespace ish {
namespace {

constexpr double kMaxWaitSeconds = 1e6;     // about eleven days of play
constexpr int64_t kMaxFrames = 1000000000;  // a bound that keeps frame counts exact

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Dropping '\r' as well as blanks makes a file with CRLF line ends parse like one with LF. The
// result is a view into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (is_blank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits off the first blank-separated word; `rest` is what follows the
// blanks after it (inner blanks kept).
std::string_view first_word(std::string_view s, std::string_view& rest) {
    // The text must not start with a blank, or the word comes out empty; callers pass trimmed text
    // or an earlier rest.
    std::size_t end = 0;
    while (end < s.size() && !is_blank(s[end])) ++end;
    std::size_t next = end;
    while (next < s.size() && is_blank(s[next])) ++next;
    // A start equal to the size is valid for substr and gives an empty view, so a lone word leaves
    // rest empty.
    rest = s.substr(next);
    return s.substr(0, end);
}

// A last argument: as written, or, when it opens with a double quote, what
// lies between that quote and the last one on the line, with \" \\ \n \t
// decoded (any other backslash stays as written).
bool take_value(std::string_view raw, std::string& out, std::string& problem) {
    if (raw.empty() || raw.front() != '"') {
        out = std::string(raw);
        return true;
    }
    // A single quote character is both the first and the last one, so the length has to be checked
    // too.
    if (raw.size() < 2 || raw.back() != '"') {
        problem = "the quoted text is not closed with a \" at the end of the line";
        return false;
    }
    // Only the last character closes the text, so quotes inside need no backslash: "a"b" gives
    // a"b, and "a\" gives a\.
    const std::string_view inner = raw.substr(1, raw.size() - 2);
    out.clear();
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        // A backslash that ends the inner text has nothing to escape and is kept as it is.
        if (c == '\\' && i + 1 < inner.size()) {
            const char n = inner[i + 1];
            if (n == '"' || n == '\\') {
                out.push_back(n);
                ++i;
                continue;
            }
            if (n == 'n' || n == 't') {
                out.push_back(n == 'n' ? '\n' : '\t');
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return true;
}

// A name argument: not empty.
bool take_name(std::string_view raw, std::string& out, std::string& problem, std::string_view usage) {
    if (!take_value(raw, out, problem)) return false;
    // Catches both a missing argument and an empty pair of quotes; blanks inside quotes still
    // count as a name.
    if (out.empty()) {
        problem = fmt::format("needs a name: {}", usage);
        return false;
    }
    return true;
}

}  // namespace

std::string ScriptProblem::text() const {
    // The message quotes the script's own text: escaped, so a line of the
    // script cannot send escape sequences to the terminal.
    if (line <= 0) return fmt::format("{}: {}", printable(file), printable(message, 400));
    return fmt::format("{}:{}: {}", printable(file), line, printable(message, 400));
}

// A non-empty problem is the only sign of failure. The command returned then is a default one,
// which looks like a valid "frames 0", so callers must test the problem first.
ScriptCommand Script::parse_line(std::string_view line_text, int line, std::string& problem) {
    ScriptCommand cmd;
    cmd.line = line;
    problem.clear();
    const std::string_view text = trim(line_text);
    std::string_view rest;
    const std::string_view word = first_word(text, rest);

    // Takes the message by value, so bad(problem) can pass the very string it then assigns to.
    auto bad = [&](std::string message) {
        problem = std::move(message);
        return ScriptCommand{};
    };
    // Adds the usage to the message take_value() left in problem, so it only makes sense right
    // after that call failed.
    auto with_usage = [&](std::string_view usage) {
        return bad(fmt::format("{} ({})", problem, usage));
    };

    if (word == "wait") {
        // parse_real() has already refused nan, which would slip through both range comparisons.
        if (!parse_real(rest, cmd.number) || cmd.number < 0.0 || cmd.number > kMaxWaitSeconds) {
            return bad(fmt::format("wait needs a number of seconds from 0 to {:g}, as in \"wait 1.5\"", kMaxWaitSeconds));
        }
        cmd.op = ScriptOp::Wait;
    } else if (word == "frames") {
        if (!parse_integer(rest, cmd.count) || cmd.count < 0 || cmd.count > kMaxFrames) {
            return bad(fmt::format("frames needs a whole number of frames from 0 to {}, as in \"frames 10\"", kMaxFrames));
        }
        cmd.op = ScriptOp::Frames;
    } else if (word == "click" || word == "probe" || word == "release") {
        cmd.op = word == "click" ? ScriptOp::Click : word == "probe" ? ScriptOp::Probe : ScriptOp::Release;
        if (!take_name(rest, cmd.name, problem, fmt::format("{} NAME", word))) return bad(problem);
    } else if (word == "screenshot") {
        cmd.op = ScriptOp::Screenshot;
        if (!take_name(rest, cmd.name, problem, "screenshot FILE")) return bad(problem);
    } else if (word == "key") {
        std::string_view key_rest;
        // Only the action is split off; the rest stays whole, so "key tap left shift" gives the
        // key "left shift".
        const std::string_view action = first_word(rest, key_rest);
        if (action == "down") cmd.op = ScriptOp::KeyDown;
        else if (action == "up") cmd.op = ScriptOp::KeyUp;
        else if (action == "tap") cmd.op = ScriptOp::KeyTap;
        else return bad(fmt::format("key needs down, up or tap, then a key name, as in \"key tap escape\""));
        std::string key;
        if (!take_value(key_rest, key, problem)) return bad(problem);
        // Trimmed for this test only, so a quoted key name made of blanks is refused as missing.
        if (trim(key).empty()) return bad(fmt::format("key {} needs a key name, as in \"key {} escape\"", action, action));
        if (!KeyNames::is_known(key)) {
            return bad(fmt::format("unknown key \"{}\" (names as in \"escape\", \"space\", \"a\", \"left shift\", \"f1\")", key));
        }
        cmd.name = KeyNames::normalise(key);
    } else if (word == "stick") {
        // NAME X Y: the two numbers are the last two words, the name is
        // everything before them.
        const std::size_t y_start = rest.find_last_of(" \t");
        // Works backwards from the end. For "my stick 0 1" y_start is 10, x_end is 9 (the last
        // character of X) and x_start is 8, which leaves "my stick" as the name. An npos is
        // carried along, so too few words all end at the one test below.
        const std::size_t x_end = y_start == std::string_view::npos ? y_start : rest.find_last_not_of(" \t", y_start);
        const std::size_t x_start = x_end == std::string_view::npos ? x_end : rest.find_last_of(" \t", x_end);
        if (x_start == std::string_view::npos) return bad("stick needs a name and two numbers, as in \"stick playerjoystick 0 1\"");
        const std::string_view y = rest.substr(y_start + 1);
        // x_start is the blank before X and x_end its last character, so their difference is the
        // length of X: 9 - 8 = 1 in the example above.
        const std::string_view x = rest.substr(x_start + 1, x_end - x_start);
        if (!parse_real(x, cmd.number) || !parse_real(y, cmd.number2) || cmd.number < -1.0 || cmd.number > 1.0 ||
            cmd.number2 < -1.0 || cmd.number2 > 1.0) {
            return bad(fmt::format("stick needs X and Y from -1 to 1 after the name, as in \"stick playerjoystick 0 1\" (got \"{}\" \"{}\")", x, y));
        }
        if (!take_name(trim(rest.substr(0, x_start)), cmd.name, problem, "stick NAME X Y")) return bad(problem);
        cmd.op = ScriptOp::Stick;
    } else if (word == "expect") {
        std::string_view arg;
        const std::string_view kind = first_word(rest, arg);
        if (kind == "scene" || kind == "active" || kind == "inactive") {
            cmd.op = kind == "scene" ? ScriptOp::ExpectScene : kind == "active" ? ScriptOp::ExpectActive : ScriptOp::ExpectInactive;
            if (!take_name(arg, cmd.name, problem, fmt::format("expect {} NAME", kind))) return bad(problem);
        } else if (kind == "text") {
            const std::size_t quote = arg.find('"');
            if (quote == std::string_view::npos) {
                return bad("expect text needs a name and a quoted text, as in: expect text LevelText \"Level 5\"");
            }
            // With nothing before the quote the name is empty, and take_name() refuses it.
            if (!take_name(trim(arg.substr(0, quote)), cmd.name, problem, "expect text NAME \"TEXT\"")) return bad(problem);
            if (!take_value(arg.substr(quote), cmd.text, problem)) return with_usage("expect text NAME \"TEXT\"");
            cmd.op = ScriptOp::ExpectText;
        } else if (kind == "saved") {
            std::string_view value;
            const std::string_view key = first_word(arg, value);
            // Tests the value before it is decoded: "" is two characters here, so it passes and
            // then decodes to the empty text to expect.
            if (key.empty() || value.empty()) {
                return bad("expect saved needs a key and a value, as in \"expect saved Tank1 2\" (\"\" for an empty text)");
            }
            cmd.name = std::string(key);
            if (!take_value(value, cmd.text, problem)) return with_usage("expect saved KEY VALUE");
            cmd.op = ScriptOp::ExpectSaved;
        } else if (kind == "event") {
            if (arg.empty()) return bad("expect event needs an event name, as in \"expect event Play _\"");
            if (!take_value(arg, cmd.name, problem)) return with_usage("expect event NAME");
            cmd.op = ScriptOp::ExpectEvent;
        } else if (kind == "log") {
            // Tested undecoded as well, so a bare "expect log" is refused while a pair of empty
            // quotes asks for an empty line.
            if (arg.empty()) return bad("expect log needs a line, as in: expect log \"misionsucess\"");
            if (!take_value(arg, cmd.text, problem)) return with_usage("expect log \"LINE\"");
            cmd.op = ScriptOp::ExpectLog;
        } else if (kind == "timescale") {
            if (!parse_real(arg, cmd.number)) return bad("expect timescale needs a number, as in \"expect timescale 0\"");
            cmd.op = ScriptOp::ExpectTimescale;
        } else if (kind.empty()) {
            return bad("expect needs what to check: scene, active, inactive, text, saved, event, log or timescale");
        } else {
            return bad(fmt::format("unknown expectation \"expect {}\" (expect scene, active, inactive, text, saved, event, log, timescale)", kind));
        }
    } else {
        return bad(fmt::format("unknown command \"{}\" (commands: wait, frames, click, key, stick, release, probe, expect)", word));
    }
    // Set last, so only a command that parsed in full carries its source.
    cmd.source = std::string(text);
    return cmd;
}

// Builds one word at a time; quoted and bare pieces that touch join up, so a'b c'd is the single
// word "ab cd". in_word records that a word has begun even if it has no characters, which is how
// '' yields an empty word. After a failure, words still holds those finished before it.
bool Script::split_words(std::string_view text, std::vector<std::string>& words, std::string& problem) {
    words.clear();
    std::string word;
    bool in_word = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (is_blank(c) || c == '\r' || c == '\n') {
            if (in_word) words.push_back(std::move(word));
            // A moved-from string has unspecified contents, so it is cleared before the next word
            // starts.
            word.clear();
            in_word = false;
        } else if (c == '\'') {
            // Nothing is escaped inside single quotes; the next one always closes.
            const std::size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos) {
                problem = "a ' quote is not closed";
                return false;
            }
            word.append(text.substr(i + 1, close - i - 1));
            in_word = true;
            i = close;
        } else if (c == '"') {
            in_word = true;
            std::size_t j = i + 1;
            for (; j < text.size() && text[j] != '"'; ++j) {
                // Inside double quotes a backslash escapes only \ " $ `.
                if (text[j] == '\\' && j + 1 < text.size() &&
                    (text[j + 1] == '"' || text[j + 1] == '\\' || text[j + 1] == '$' || text[j + 1] == '`')) {
                    // Steps onto the escaped character, so an escaped quote is copied and does not
                    // end the loop.
                    ++j;
                }
                word.push_back(text[j]);
            }
            if (j >= text.size()) {
                problem = "a \" quote is not closed";
                return false;
            }
            // Leaves i on the closing quote; the loop's own increment then moves past it.
            i = j;
        } else if (c == '\\') {
            if (i + 1 >= text.size()) {
                problem = "the line ends with a lone backslash";
                return false;
            }
            word.push_back(text[++i]);
            in_word = true;
        } else {
            word.push_back(c);
            in_word = true;
        }
    }
    // The last word usually has no blank after it to push it.
    if (in_word) words.push_back(std::move(word));
    return true;
}

Script Script::parse(std::string_view text, std::string file) {
    Script script;
    script.file = std::move(file);
    int line = 0;
    std::size_t pos = 0;
    // Uses <= so that what follows the last line break is visited too, even when empty. pos ends
    // up past the size, since it is set to end + 1, and that stops the loop.
    while (pos <= text.size()) {
        // On the last line find() returns npos, which min turns into the end of the text.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view raw = text.substr(pos, end - pos);
        ++line;
        pos = end + 1;
        const std::string_view body = trim(raw);
        if (body.empty()) continue;
        if (body.front() == '#') {
            constexpr std::string_view kArgs = "# args:";
            // Counts only on the very first line; the same text further down, or after a blank
            // line, is an ordinary comment.
            if (line == 1 && body.starts_with(kArgs)) {
                std::string problem;
                if (!split_words(body.substr(kArgs.size()), script.args, problem)) {
                    // Recorded like a bad command, so broken arguments also make ok() false.
                    script.problems.push_back({script.file, line, "# args: " + problem});
                }
            }
            continue;
        }
        std::string problem;
        ScriptCommand cmd = parse_line(body, line, problem);
        if (!problem.empty()) script.problems.push_back({script.file, line, problem});
        else script.commands.push_back(std::move(cmd));
    }
    return script;
}

Script Script::load(const std::filesystem::path& path) {
    std::string text;
    std::string problem;
    switch (read_regular_file(path, kMaxScriptBytes, text, problem)) {
        case ReadResult::ok: return parse(text, path.string());
        case ReadResult::missing: problem = "cannot read the script file: no such file"; break;
        case ReadResult::refused:
        case ReadResult::too_large: {
            // The problem reads "<file>: <why>"; the line names the file already.
            const std::string prefix = printable_path(path.string()) + ": ";
            problem = "cannot read the script file: " + (problem.starts_with(prefix) ? problem.substr(prefix.size()) : problem);
            break;
        }
    }
    // Only failures get here, since a file that was read has already returned through parse().
    Script script;
    script.file = path.string();
    script.problems.push_back({script.file, 0, problem});
    return script;
}

}  // namespace ish
