#include "platform/InPlaceRewrite.h"

#include "platform/Error.h"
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
    return info.st_uid != geteuid() || access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) != 0;
}

void RewriteFileInPlace(const std::string& path, std::string_view bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw FileError(path, errno);
    int error = 0;
    struct stat info{};
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = EINVAL;
    for (std::string_view rest = bytes; error == 0 && !rest.empty();) {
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
