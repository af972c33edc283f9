#pragma once
// Input scripts: a run driven line by line, as a player would drive it.
//
// One command a line; blank lines and lines whose first non-blank character
// is '#' are comments. The first line may be "# args: ..." with the command
// line the script needs (split as a POSIX shell splits words: blanks
// separate, '...' and "..." quote, a backslash escapes the next character);
// the real command line overrides it.
//
// Commands (time passes only in those marked with frames):
//   wait SECONDS            frames until SECONDS of real time have run
//   frames N                N frames
//   click NAME              press, one frame, release, one frame, at the centre
//                           of the active object NAME's screen rectangle
//   key down|up|tap KEY     a key goes down / up (one frame), or down, one
//                           frame, up, one frame; key names are case-insensitive
//   stick NAME X Y          the virtual joystick NAME pushed to X, Y (each -1..1,
//                           +Y up) by a finger held on it (two frames the first
//                           time, one when it moves)
//   release NAME            the finger on joystick NAME lifts (one frame)
//   probe NAME              NAME's state goes to the report's "probes"
//   screenshot FILE         the last frame drawn goes to the PNG file FILE
//                           (folders made as needed; needs a window, which
//                           SDL_VIDEODRIVER=offscreen gives without a display)
//   expect scene NAME       the running scene is NAME
//   expect active NAME      NAME is active in the scene (it and its parents)
//   expect inactive NAME    NAME is not active in the scene
//   expect text NAME "TEXT" NAME's text is TEXT (as written or as shown)
//   expect saved KEY VALUE  the saved settings store holds VALUE under KEY
//                           (an absent key reads as 0 or "")
//   expect event NAME       an analytics event NAME was sent in this run
//   expect log "LINE"       a diagnostic line equal to LINE was written in this run
//   expect timescale X      the game clock's time scale is X
// A command's last argument is the rest of the line as written, inner blanks
// included ("expect scene The City 1", "expect event Play _"); a last
// argument may be put in double quotes to keep blanks at its ends, and inside
// quotes \" \\ \n \t stand for a quote, a backslash, a line break and a tab.
// In "expect text NAME "TEXT"" the name ends before the first quote. Names
// with blanks work everywhere ("click Main Camera", "stick my stick 0 1").
// A NAME with a slash is the path of names from a root object
// ("robot/Model/Head/King0"), for a part whose own name is not unique.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

enum class ScriptOp {
    Wait,
    Frames,
    Click,
    KeyDown,
    KeyUp,
    KeyTap,
    Stick,
    Release,
    Probe,
    Screenshot,
    ExpectScene,
    ExpectActive,
    ExpectInactive,
    ExpectText,
    ExpectSaved,
    ExpectEvent,
    ExpectLog,
    ExpectTimescale,
};

struct ScriptCommand {
    ScriptOp op = ScriptOp::Frames;
    int line = 0;         // 1-based line in the script file
    std::string name;     // object / scene / key / event name, KEY of expect saved
    std::string text;     // TEXT, LINE, VALUE of expect saved
    double number = 0.0;  // SECONDS, X of timescale, X of stick
    double number2 = 0.0; // Y of stick
    int64_t count = 0;    // N of frames
    std::string source;   // the line as written, for messages

    [[nodiscard]] bool is_expectation() const { return op >= ScriptOp::ExpectScene; }
};

// One bad line: "<file>:<line>: <message>".
struct ScriptProblem {
    std::string file;
    int line = 0;
    std::string message;
    [[nodiscard]] std::string text() const;
};

class Script {
public:
    std::string file;  // as named on the command line, for messages
    std::vector<ScriptCommand> commands;
    // The words of the "# args:" first line (empty when there is none).
    std::vector<std::string> args;
    // Every bad line; a script with problems is not run.
    std::vector<ScriptProblem> problems;

    [[nodiscard]] bool ok() const { return problems.empty(); }

    // Parses script text; `file` names it in messages.
    [[nodiscard]] static Script parse(std::string_view text, std::string file);
    // Scripts are a few kilobytes; a larger file is refused unread.
    static constexpr std::size_t kMaxScriptBytes = std::size_t{4} << 20;

    // Reads and parses a file; a file that cannot be read (missing, not a
    // regular file, larger than kMaxScriptBytes) is one problem at line 0.
    [[nodiscard]] static Script load(const std::filesystem::path& path);
    // Parses one command line (not a comment) at `line`: a command or a
    // problem message (the returned command's `source` is empty then).
    [[nodiscard]] static ScriptCommand parse_line(std::string_view line_text, int line, std::string& problem);

    // Splits an "# args:" text into words like a POSIX shell (no expansion).
    // False with `problem` set for an unclosed quote or a trailing backslash.
    [[nodiscard]] static bool split_words(std::string_view text, std::vector<std::string>& words, std::string& problem);
};

}  // namespace ish
