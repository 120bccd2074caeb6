/*
 * Decides when a file must be overwritten instead of replaced by a rename, and overwrites it. The
 * file is opened through OpenGuarded, written at explicit offsets, cut to length and synced before
 * closing.
 */
#include "platform/InPlaceRewrite.h"

#include "platform/Error.h"
#include "platform/GuardedOpen.h"
#include "platform/ProgramPaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace barvik {

bool NeedsRewriteInPlace(const std::string& path)
{
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const std::string dir = ExtractFileDir(path);
    // A bare file name has no directory part, so the current directory is checked.
    return info.st_uid != geteuid() || access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) != 0;
}

void RewriteFileInPlace(const std::string& path, std::string_view bytes)
{
    const int fd = OpenGuarded(path, O_WRONLY);
    int error = 0;
    for (std::string_view rest = bytes; error == 0 && !rest.empty();) {
        // The offset equals the bytes already written, so after a short write or EINTR the loop
        // resumes where it stopped.
        const ssize_t written = pwrite(fd, rest.data(), rest.size(), static_cast<off_t>(bytes.size() - rest.size()));
        if (written < 0 && errno != EINTR)
            error = errno;
        else if (written > 0)
            rest.remove_prefix(static_cast<std::size_t>(written));
    }
    if (error == 0 && (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || fsync(fd) != 0))
        error = errno;
    close(fd);
    if (error != 0)
        throw FileError(path, error);
}

} // namespace barvik
