/*
 * Loads a file into a string through one descriptor: the path is opened first, and type and size
 * are then taken from that descriptor with fstat, so the checks apply to the very file that is
 * read. The size found only sets the buffer's first length; the read loop decides where the file
 * ends. Results other than ok leave the text empty, and each return after a successful open closes
 * the descriptor.
 */
#include "engine/files/ReadFile.h"

#include "engine/files/Printable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ish {

std::string size_text(std::size_t bytes) {
    // A larger unit is used only when it divides evenly, so no digit is lost: 262144 gives "256
    // KB", 1572864 gives "1536 KB" and 1500 stays "1500 bytes".
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

ReadResult read_regular_file(const std::filesystem::path& file, std::size_t max_bytes, std::string& text,
                             std::string& problem) {
    text.clear();
    const std::string name = printable_path(file.string());
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return ReadResult::missing;
        problem = name + ": cannot be read: " + std::strerror(error);
        return ReadResult::refused;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        problem = name + ": cannot be read: " + std::strerror(errno);
        ::close(fd);
        return ReadResult::refused;
    }
    if (S_ISDIR(info.st_mode)) {
        problem = name + ": is a folder, not a file";
        ::close(fd);
        return ReadResult::refused;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = name + ": is not a regular file (a device, a pipe or a socket); it is not read";
        ::close(fd);
        return ReadResult::refused;
    }
    // Closes the descriptor itself, so a caller must return its result at once.
    const auto too_large = [&] {
        problem = name + ": is larger than the " + size_text(max_bytes) + " a file of its kind may hold";
        text.clear();
        ::close(fd);
        return ReadResult::too_large;
    };
    // The negative test comes first, since the cast would turn such a size into a huge one.
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > max_bytes) return too_large();
    // Back to blocking reads: a regular file never waits, and some file
    // systems answer EAGAIN to non-blocking reads.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    char probe = 0;
    for (;;) {
        // The file may have grown since fstat: read one byte past the cap at
        // most, to tell "exactly the cap" from "more".
        char* into = got < text.size() ? text.data() + got : &probe;
        const std::size_t room = got < text.size() ? text.size() - got : 1;
        const ssize_t n = ::read(fd, into, room);
        if (n < 0) {
            if (errno == EINTR) continue;
            problem = name + ": cannot be read: " + std::strerror(errno);
            text.clear();
            ::close(fd);
            return ReadResult::refused;
        }
        if (n == 0) break;
        // Reached only when the buffer is full and one more byte came. At the cap that byte proves
        // the file too large; below it, the byte is kept and the buffer grows: 100 bytes become
        // 101, then 4298 or the cap.
        if (into == &probe) {
            if (text.size() >= max_bytes) return too_large();
            text.push_back(probe);
            text.resize(std::min(max_bytes, text.size() * 2 + 4096));
        }
        got += static_cast<std::size_t>(n);
    }
    // Drops the unfilled tail left by that growth, or by a file that shrank after fstat.
    text.resize(got);
    ::close(fd);
    return ReadResult::ok;
}

}  // namespace ish
