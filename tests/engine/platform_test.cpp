// The platform layer: where the user's data goes, which web addresses may be
// opened, and how they are opened (logged only when headless; otherwise
// xdg-open started directly, with the address as its one argument).
#include "engine/log/Log.h"
#include "engine/platform/FloatChars.h"
#include "engine/platform/Platform.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using ish::LogCapture;
using ish::Platform;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // Runs on every way out of a test, also when a failed ASSERT returns early, so one test's PATH
    // or HOME does not leak into the next.
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            // A variable that did not exist before is removed again rather than set to an empty
            // text; the two states differ for code that reads it.
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    // Passing nullopt removes the variable for the test, while an empty string sets it to nothing.
    // The old value is recorded first, so the destructor can restore it.
    void set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        // The text is copied into a std::string before the change below, because the pointer from
        // getenv may stop being valid once the environment is modified.
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

private:
    // Name and previous value for each call to set(); nullopt means the variable was absent.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Asks the user database rather than the environment, so the answer stays the same while a test
// changes or removes HOME. Gives an empty string when there is no entry or no folder in it.
std::string account_home() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

TEST(Platform, DefaultDataDirFollowsTheXdgRules) {
    // One row of inputs and the expected folder. In both optional fields nullopt means unset,
    // which is a different case from an empty string.
    struct Case {
        const char* name;
        std::optional<std::string> xdg_data_home;
        std::optional<std::string> home;
        std::string expected;  // "<account>" stands for the account's home folder
    };
    const std::vector<Case> table = {
        {"XDG_DATA_HOME set", "/srv/data", "/home/pat", "/srv/data/ironshift"},
        {"XDG_DATA_HOME with a trailing slash", "/srv/data/", "/home/pat", "/srv/data/ironshift"},
        {"XDG_DATA_HOME unset", std::nullopt, "/home/pat", "/home/pat/.local/share/ironshift"},
        {"XDG_DATA_HOME empty", "", "/home/pat", "/home/pat/.local/share/ironshift"},
        {"XDG_DATA_HOME relative is ignored", "data/here", "/home/pat", "/home/pat/.local/share/ironshift"},
        {"XDG_DATA_HOME dot-relative is ignored", "./data", "/home/pat", "/home/pat/.local/share/ironshift"},
        {"no HOME: the account's home", std::nullopt, std::nullopt, "<account>/.local/share/ironshift"},
        {"relative HOME: the account's home", std::nullopt, "pat", "<account>/.local/share/ironshift"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        // Created inside the loop, so each row's variables are put back before the next row
        // starts, also when the row is left by continue.
        EnvGuard env;
        env.set("XDG_DATA_HOME", c.xdg_data_home);
        env.set("HOME", c.home);
        std::string expected = c.expected;
        // With a start position of 0, rfind can only match at the very beginning, which makes this
        // a "starts with" test.
        if (expected.rfind("<account>", 0) == 0) {
            const std::string home = account_home();
            if (home.empty() || home[0] != '/') continue;  // no account entry on this machine
            // The slash after the marker is cut off too. Joining a path with an absolute
            // right-hand side would throw the home folder away; with home "/home/pat" the relative
            // rest gives "/home/pat/.local/share/ironshift".
            expected = (fs::path(home) / expected.substr(std::string("<account>/").size())).string();
        }
        // Both sides are normalised as text only, without touching the disk, so a doubled slash as
        // in "/srv/data//ironshift" does not count as a difference.
        EXPECT_EQ(fs::path(Platform::default_data_dir()).lexically_normal(), fs::path(expected).lexically_normal());
    }
}

TEST(Platform, WebAddressesAreHttpOrHttpsWithAHostAndCleanCharacters) {
    // Covers the forms that must stay allowed: upper-case schemes, ports, a user part, a bracketed
    // IPv6 host, percent escapes, and shell characters such as $ ; and &.
    const std::vector<std::string> accepted = {
        "http://example.com",
        "https://example.com/",
        "https://example.com/path/page.html?q=1&r=two#part",
        "HTTPS://Example.COM/Mixed",
        "https://example.com:8080/",
        "http://192.168.0.1/",
        "http://[::1]:8080/",
        "https://user@example.com/",
        "https://example.com/a%20b",
        "https://store.example/apps/details?id=com.example.game",
        "https://example.com/$(id)/a;b&c",  // harmless as one argument to a program
        "https://sub-domain.example_host.com/~user/",
    };
    // Each entry breaks the address in its own way: wrong scheme, missing host (also behind a user
    // part or before a port), forbidden characters, or broken escapes. The entry with a NUL byte
    // passes its length, 20 characters plus NUL plus x, because a plain literal would end at the
    // NUL and turn into an acceptable address.
    const std::vector<std::string> refused = {
        "",
        "example.com",
        "ftp://example.com/",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "mailto:someone@example.com",
        "data:text/html,hello",
        "httpx://example.com",
        "https//example.com",
        "http:/example.com",
        "http://",
        "https:///path",
        "https://:80/",
        "https://user@/",
        "https://exa mple.com/",
        "https://example.com/a b",
        " https://example.com/",
        "-https://example.com/",
        "https://example.com/\n",
        "https://example.com\r\nX-Header: y",
        "https://example.com/\t",
        "https://example.com/\x7f",
        std::string("https://example.com/\0x", 22),
        "https://example.com/\"quoted\"",
        "https://example.com/`id`",
        "https://example.com/<script>",
        "https://example.com/a|b",
        "https://example.com/{x}",
        "https://example.com/back\\slash",
        "https://example.com/%zz",
        "https://example.com/%2",
        "https://example.com:80a/",
        "https://exa!mple.com/",
        "https://[::1/",
        "https://[]/",
        "https://example.com/\xc3\xa9",  // raw non-ASCII: a well-formed address escapes it
    };
    for (const auto& url : accepted) EXPECT_TRUE(ish::is_web_address(url)) << url;
    for (const auto& url : refused) EXPECT_FALSE(ish::is_web_address(url)) << url;
}

TEST(Platform, HeadlessOpenUrlOnlyLogsAndRecords) {
    Platform platform;
    platform.headless = true;
    LogCapture log;
    EXPECT_TRUE(platform.open_url("https://example.com/game"));
    EXPECT_TRUE(platform.open_url("http://example.com/maker?id=1"));
    // Addresses are recorded unchanged and in the order of the calls.
    EXPECT_EQ(platform.opened_urls, (std::vector<std::string>{"https://example.com/game", "http://example.com/maker?id=1"}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"open url: https://example.com/game",
                                                      "open url: http://example.com/maker?id=1"}));
    // Nothing was started.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    // ECHILD means there is no child process at all. A child that was still running would have
    // made waitpid return 0 with WNOHANG instead of -1.
    EXPECT_EQ(errno, ECHILD);
}

TEST(Platform, OtherAddressesAreRefusedWithOneLogLine) {
    const std::vector<std::string> table = {
        "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "https://example.com/a b",
        "https://example.com/\nopen url: https://forged.example/",
    };
    // The refusal must be the same in both modes, so it cannot depend on the headless setting.
    for (const bool headless : {true, false}) {
        for (const auto& url : table) {
            SCOPED_TRACE(url);
            Platform platform;
            platform.headless = headless;
            // A fresh capture for each row keeps the count of exactly one line meaningful.
            LogCapture log;
            EXPECT_FALSE(platform.open_url(url));
            EXPECT_TRUE(platform.opened_urls.empty());
            // This is an ASSERT because the checks below index the first line, which must exist.
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0].rfind("open url: refused ", 0), 0u) << log.lines()[0];
            // Control characters are shown escaped, so no second line can be forged.
            EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos);
        }
    }
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

using TempDir = ish::testing::TempDir;

// Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Platform, OpenUrlStartsXdgOpenWithTheAddressAsItsOnlyArgument) {
    // A stand-in xdg-open first on PATH records the arguments it was given.
    TempDir dir{"ish-platform"};
    const fs::path record = dir.path() / "args";
    const fs::path script = dir.path() / "xdg-open";
    {
        // The inner block closes the stream before the script is used: the text must be flushed,
        // and Linux refuses to execute a file that is still open for writing.
        std::ofstream out(script);
        // The script writes the argument count and the first argument to a temporary name, then
        // renames it. Once "args" exists it is therefore complete, and the polling loop below
        // cannot read half a record.
        out << "#!/bin/sh\n"
            << "printf '%s\\n' \"$#\" \"$1\" > '" << (dir.path() / "args.tmp").string() << "'\n"
            << "mv '" << (dir.path() / "args.tmp").string() << "' '" << record.string() << "'\n";
    }
    // A newly created file has no execute permission, and without it the script could not be
    // started.
    fs::permissions(script, fs::perms::owner_all);
    EnvGuard env;
    env.set("PATH", dir.path().string() + ":/usr/bin:/bin");

    // Through a shell, $(id) would be replaced and ';' and '&' would start
    // further commands.
    const std::string safe_url = "https://example.com/$(id)/a;b&c";
    Platform platform;
    LogCapture log;
    ASSERT_TRUE(platform.open_url(safe_url));
    EXPECT_EQ(platform.opened_urls, std::vector<std::string>{safe_url});
    EXPECT_TRUE(log.contains("open url: " + safe_url));
    // The launcher is not our child: nothing is left to reap, now or later.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    // The launched program is not a child, so the test cannot wait for it and polls for its record
    // instead: up to 500 times 10 ms, about five seconds.
    for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(record)) << "xdg-open was not started";
    // One argument, byte for byte: no shell split or expanded it.
    EXPECT_EQ(read_file(record), "1\n" + safe_url + "\n");
}

TEST(Platform, OpenUrlWithoutXdgOpenFailsWithALogLine) {
    TempDir empty;
    EnvGuard env;
    // PATH holds nothing but an empty folder, so the search for xdg-open must fail even on a
    // machine that has it installed.
    env.set("PATH", empty.path().string());
    Platform platform;
    LogCapture log;
    EXPECT_FALSE(platform.open_url("https://example.com/"));
    EXPECT_TRUE(platform.opened_urls.empty());
    // The reason is the system's text for ENOENT, so the failed start has to be reported back to
    // the caller of open_url.
    EXPECT_TRUE(log.contains("open url: cannot start xdg-open: No such file or directory")) << log.lines().back();
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace

// The floating-point text conversion the web build's C++ library lacks, held
// against this C++ library's own std::from_chars / std::to_chars: the same
// value, the same end, the same error, for every format.
TEST(FloatChars, ReadsAsTheStandardLibraryDoes) {
    // Many texts are only partly numbers, or mean something else in another format. "12abc" reads
    // as 12 and stops at offset 2 in general format, but is 76476 in hex; "1e5" is 1 in fixed
    // format, and "1" alone is an error in scientific.
    const std::vector<std::string> texts = {
        "0", "-0", "1", "3.25", "-7.5e3", "1e5", "1E-5", ".5", "5.", "-.5e+2", "12abc", "1e", "1e+", "1.5e-x",
        "  1", "+1", "-", ".", "e5", "", "inf", "-Infinity", "infinit", "nan", "NaN(abc_1)", "nan(", "0x1p3",
        "1e400", "-1e400", "1e-400", "4.9e-324", "2.2250738585072014e-308", "123456789012345678901234567890",
        "0.1000000000000000055511151231257827", "1p3", "ff.8p-1", "1.0e0000000000000000010"};
    const std::chars_format formats[] = {std::chars_format::general, std::chars_format::fixed,
                                         std::chars_format::scientific, std::chars_format::hex};
    for (const std::string& text : texts) {
        for (const std::chars_format fmt : formats) {
            SCOPED_TRACE("\"" + text + "\" format " + std::to_string(static_cast<int>(fmt)));
            const char* first = text.data();
            const char* last = first + text.size();
            // Both results start from the same value, which none of the texts produces. When a
            // conversion fails and leaves its output alone, the comparison below also shows that
            // the other one did so.
            double want = -99.0;
            double got = -99.0;
            const auto w = std::from_chars(first, last, want, fmt);
            const auto g = ish::float_from_chars(first, last, got, fmt);
            EXPECT_EQ(g.ec, w.ec);
            EXPECT_EQ(g.ptr - first, w.ptr - first);
            // NaN never equals itself, so it needs its own check.
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got));
            } else {
                EXPECT_EQ(got, want);
                // Needed for "-0": 0.0 and -0.0 compare equal, and only the sign bit tells them
                // apart.
                EXPECT_EQ(std::signbit(got), std::signbit(want));
            }
            // float is checked separately because it rounds and overflows at other limits:
            // "4.9e-324" fits a double but is too small for a float.
            float want_f = -99.0f;
            float got_f = -99.0f;
            const auto wf = std::from_chars(first, last, want_f, fmt);
            const auto gf = ish::float_from_chars(first, last, got_f, fmt);
            EXPECT_EQ(gf.ec, wf.ec);
            EXPECT_EQ(gf.ptr - first, wf.ptr - first);
            if (!std::isnan(want_f)) {
                EXPECT_EQ(got_f, want_f);
            }
        }
    }
}

TEST(FloatChars, WritesTheShortestTextThatReadsBack) {
    const std::vector<double> values = {0.0, -0.0, 1.0, -2.5, 0.1, 1.0 / 3.0, 100.0, 1e10, 1.5e-7, 123456.789,
                                        1e21, 1e22, 5e-324, std::numeric_limits<double>::max(), 0.0001, 0.00001,
                                        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const double v : values) {
        // Mode -1 is the plain call that picks the shortest text; 0, 1 and 2 are fixed, scientific
        // and general with a precision of 6.
        for (const int mode : {-1, 0, 1, 2}) {
            SCOPED_TRACE(std::to_string(v) + " mode " + std::to_string(mode));
            // Large enough for the longest case: the biggest double in fixed format takes 309
            // digits, a point and 6 decimals, 316 characters.
            char want[512];
            char got[512];
            std::to_chars_result w{};
            std::to_chars_result g{};
            if (mode < 0) {
                w = std::to_chars(want, want + sizeof want, v);
                g = ish::float_to_chars(got, got + sizeof got, v);
            } else {
                const std::chars_format fmt = mode == 0   ? std::chars_format::fixed
                                              : mode == 1 ? std::chars_format::scientific
                                                          : std::chars_format::general;
                w = std::to_chars(want, want + sizeof want, v, fmt, 6);
                g = ish::float_to_chars(got, got + sizeof got, v, fmt, 6);
            }
            // Checked with ASSERT first, since the buffer contents are not specified after an
            // error and must not be compared.
            ASSERT_EQ(g.ec, w.ec);
            EXPECT_EQ(std::string(got, g.ptr), std::string(want, w.ptr));
        }
        // Three characters with no terminator written: "100" just fits, while "-2.5" must report
        // the same error as the standard library.
        char small[3];
        EXPECT_EQ(ish::float_to_chars(small, small + sizeof small, v).ec,
                  std::to_chars(small, small + sizeof small, v).ec);
    }
    // A float needs its own shortest form. Widened to double, 0.1f would print as
    // 0.10000000149011612 instead of 0.1.
    const float f = 0.1f;
    char want[64];
    char got[64];
    const auto w = std::to_chars(want, want + sizeof want, f);
    const auto g = ish::float_to_chars(got, got + sizeof got, f);
    EXPECT_EQ(std::string(got, g.ptr), std::string(want, w.ptr));
}
