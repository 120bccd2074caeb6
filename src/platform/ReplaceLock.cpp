#include "platform/ReplaceLock.h"

#include "platform/Error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace barvik {
namespace {

// Other holders keep the lock for one reread and one replace; a holder that keeps it far longer
// has hung, and waiting for it would hang this program too.
constexpr std::chrono::seconds kLockWait{10};

bool SameFile(int fd, const std::string& path)
{
    struct stat held{};
    struct stat named{};
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

ReplaceLock::ReplaceLock(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0 && errno == ENOENT)
            return;
        if (fd_ < 0)
            throw FileError(path, errno);
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            if (SameFile(fd_, path))
                return;
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            const int error = errno;
            close(fd_);
            throw FileError(path, error);
        }
        close(fd_);
        fd_ = -1;
        if (std::chrono::steady_clock::now() >= deadline)
            throw FileError(path, EWOULDBLOCK);
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
}

ReplaceLock::~ReplaceLock()
{
    if (fd_ >= 0)
        close(fd_);
}

} // namespace barvik
