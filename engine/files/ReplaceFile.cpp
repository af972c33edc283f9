/*
 * Replaces a file by building the new one beside it and renaming it into place. The folder and the
 * old entry are examined first, then the temporary file is written, given its permissions, flushed
 * and closed, and only then renamed. A failure before the rename takes effect removes the
 * temporary file and leaves the old one as it was.
 */
#include "engine/files/ReplaceFile.h"

#include "engine/files/Printable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ish {
namespace {

// Makes a rename into `folder` survive a power cut.
void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Nothing is reported: the rename has already happened, so the new contents are in place
    // either way.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// One write may take only part of the bytes, so the rest is offered again until none is left. On
// false, errno still holds the cause for the caller.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool replace_file(const std::filesystem::path& file, std::string_view contents, std::string& problem) {
    if (file.empty() || !file.has_filename()) {
        problem = "not a file name";
        return false;
    }
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    struct stat folder_info {};
    if (::stat(folder.c_str(), &folder_info) != 0) {
        problem = "cannot write it: the folder " + printable_path(folder.string()) + " does not exist";
        return false;
    }
    if (!S_ISDIR(folder_info.st_mode)) {
        problem = "cannot write it: " + printable_path(folder.string()) + " is not a folder";
        return false;
    }
    mode_t mode = 0644;
    // lstat looks at a link itself, so a link's target lends neither its permissions nor its type,
    // and the default mode stays.
    struct stat old {};
    if (::lstat(file.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            problem = "cannot write it: it is a folder";
            return false;
        }
        if (S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
    }

    std::string temp = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    // mkostemp overwrites the X's in temp with the name it chose; the later unlink and rename
    // depend on that.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        problem = "cannot create a file in " + printable_path(folder.string()) + ": " + std::strerror(errno);
        return false;
    }
    const auto fail = [&](const std::string& what) {
        problem = what;
        ::unlink(temp.c_str());
        return false;
    };
    // The order matters: the data must be on the disk before the rename makes it visible. The mode
    // is set explicitly because mkostemp creates the file for its owner alone.
    if (!write_all(fd, contents) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        // Kept before close, which may change errno.
        const int error = errno;
        ::close(fd);
        return fail(std::string("cannot write it: ") + std::strerror(error));
    }
    // Some file systems report a failed write only at close, so this is checked before the old
    // file is given up.
    if (::close(fd) != 0) return fail(std::string("cannot write it: ") + std::strerror(errno));
    if (::rename(temp.c_str(), file.c_str()) != 0) return fail(std::string("cannot replace it: ") + std::strerror(errno));
    sync_folder(folder);
    return true;
}

}  // namespace ish
