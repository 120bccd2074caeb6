#include "platform/GuardedOpen.h"

#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace barvik {
namespace {

// A file replaced by a link (or the other way round) between looking and opening is looked at again,
// a few times only: someone who keeps swapping it gets a refusal, not a hang.
constexpr int kOpenAttempts = 8;

[[noreturn]] void Refuse(const std::string& path, int errorNumber) { throw FileError(path, errorNumber); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The owner of a shared directory is just whoever made it first: only the runner's own links and
// root's are followed.
bool MayFollow(const struct stat& link) { return link.st_uid == geteuid() || link.st_uid == 0; }

// Refused before opening: opening a device may already do something (a serial line raises DTR).
void CheckKind(const std::string& path, const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        Refuse(path, EISDIR);
    if (!S_ISREG(info.st_mode))
        Refuse(path, kErrorNotRegularFile);
}

} // namespace

mode_t DefaultFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return kNewFileMode & ~mask;
}

void CheckLinkMayBeFollowed(const std::string& path, LinkRule links)
{
    struct stat link{};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return;
    if (links == LinkRule::Never)
        Refuse(path, kErrorLinkNotFollowed);
    if (!MayFollow(link))
        Refuse(path, kErrorForeignLink);
}

int OpenGuarded(const std::string& path, int flags, mode_t mode, LinkRule links)
{
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        struct stat link{};
        const bool exists = lstat(path.c_str(), &link) == 0;
        const bool isLink = exists && S_ISLNK(link.st_mode);
        if (isLink) {
            CheckLinkMayBeFollowed(path, links);
            struct stat target{};
            if (stat(path.c_str(), &target) == 0)
                CheckKind(path, target);
        } else if (exists) {
            CheckKind(path, link);
        }
        // Without a link the name is opened without following one, so that a link put there in the
        // meantime is noticed; O_NONBLOCK keeps a FIFO put there from holding the open.
        const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (isLink ? 0 : O_NOFOLLOW), mode);
        if (fd < 0) {
            if (errno == ELOOP && !isLink)
                continue;
            Refuse(path, errno);
        }
        struct stat opened{};
        struct stat again{};
        const bool swapped = isLink && (lstat(path.c_str(), &again) != 0 || !SameFile(again, link));
        if (fstat(fd, &opened) != 0 || swapped || !S_ISREG(opened.st_mode)) {
            const int error = errno;
            close(fd);
            if (swapped)
                continue;
            if (opened.st_mode == 0)
                Refuse(path, error);
            CheckKind(path, opened);
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    Refuse(path, ELOOP);
}

void ForceRealDirectory(const std::string& path)
{
    std::string dir = path;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    struct stat info{};
    if (lstat(dir.c_str(), &info) != 0) {
        const std::string parent = ExtractFileDir(dir);
        if (!parent.empty() && parent != dir) {
            struct stat parentInfo{};
            if (stat(parent.c_str(), &parentInfo) != 0)
                ForceRealDirectory(parent);
        }
        if (mkdir(dir.c_str(), kNewDirectoryMode) != 0 && errno != EEXIST)
            Refuse(dir, errno);
        SyncDirectoryOf(dir); // files about to be written in it must not lose their directory
        if (lstat(dir.c_str(), &info) != 0)
            Refuse(dir, errno);
    }
    if (S_ISLNK(info.st_mode))
        Refuse(dir, kErrorLinkedDirectory);
    if (!S_ISDIR(info.st_mode))
        Refuse(dir, ENOTDIR);
}

} // namespace barvik
