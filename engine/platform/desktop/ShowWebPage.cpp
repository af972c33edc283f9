#include "engine/platform/ShowWebPage.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace ish {

// The desktop opens pages through xdg-open, started by fork/exec (never a
// shell), so the address reaches it as one argument whatever it holds.
bool show_web_page(const std::string& address, std::string& problem) {
    // Everything the children need is made before fork: after it only
    // async-signal-safe calls are allowed (the game may have threads).
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    int report[2];  // the grandchild writes errno here when exec fails
    if (::pipe2(report, O_CLOEXEC) != 0) {
        problem = fmt::format("cannot start xdg-open: {}", std::strerror(errno));
        return false;
    }

    // Double fork: the browser launcher becomes a child of init, which reaps
    // it, and the short-lived middle child is reaped here at once, so the
    // frame never waits on the browser and no zombie is left behind.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(report[0]);
        const pid_t launcher = ::fork();
        if (launcher == 0) {
            const int null_in = ::open("/dev/null", O_RDONLY);
            if (null_in >= 0) {
                ::dup2(null_in, STDIN_FILENO);
                if (null_in != STDIN_FILENO) ::close(null_in);
            }
            ::setsid();
            ::execvp(argv[0], argv);
            const int error = errno;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        if (launcher < 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    if (middle < 0) {
        const int error = errno;
        ::close(report[0]);
        problem = fmt::format("cannot start xdg-open: {}", std::strerror(error));
        return false;
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // Returns at once when exec succeeded (the pipe closes on exec) or failed.
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        problem = fmt::format("cannot start xdg-open: {}", std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace ish
