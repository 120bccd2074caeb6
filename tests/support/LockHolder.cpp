/*
 * Holds a lock from a separate forked process: the child takes an ExclusiveFile, an flock on a
 * serial device, or an lockf record lock on a file it creates if missing, then signals through one
 * pipe and blocks on another. The constructor returns only once the child reports the lock, and
 * throws if it does not; Release closes the second pipe and reaps the child.
 */
#include "support/LockHolder.h"

#include "platform/FileHelpers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <optional>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace barvik::test {

namespace {

// Returns only when the process is to let go.
void HoldLock(const std::string& path, LockHolder::Kind kind, int lockedPipe, int releasePipe)
{
    // The optional keeps the ExclusiveFile alive until HoldLock returns; the descriptors of the
    // other kinds stay open, and their locks held, until the child exits.
    std::optional<ExclusiveFile> file;
    if (kind == LockHolder::Kind::Barvik)
        file.emplace(path);
    else if (kind == LockHolder::Kind::SerialDevice) {
        // O_NONBLOCK keeps the open of a serial device from waiting on the line.
        if (const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(1);
    } else if (const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644); fd < 0 || lockf(fd, F_LOCK, 0) != 0)
        _exit(1);
    char byte = 1;
    if (write(lockedPipe, &byte, 1) != 1)
        _exit(1);
    // The read ends with 0 when the parent closes the write end, or when the parent dies.
    while (read(releasePipe, &byte, 1) > 0) {
    }
}

} // namespace

LockHolder::LockHolder(const std::string& path, Kind kind)
{
    int locked[2];
    int release[2];
    if (pipe(locked) != 0 || pipe(release) != 0)
        throw std::runtime_error("pipe failed");
    child_ = fork();
    if (child_ == 0) {
        // Each side closes the ends it does not use; if the child kept release[1] open, its read
        // would never see end-of-file.
        close(locked[0]);
        close(release[1]);
        HoldLock(path, kind, locked[1], release[0]);
        _exit(0);
    }
    close(locked[1]);
    close(release[0]);
    release_ = release[1];
    char byte = 0;
    // A child that exits before writing closes its end of the pipe, so the read returns 0 and the
    // constructor throws.
    const bool holding = read(locked[0], &byte, 1) == 1;
    close(locked[0]);
    if (!holding)
        throw std::runtime_error("the helper process could not lock " + path);
}

LockHolder::~LockHolder() { Release(); }

void LockHolder::Release()
{
    // After a Release, child_ is -1, so the destructor does not close or wait again.
    if (child_ < 0)
        return;
    close(release_);
    waitpid(child_, nullptr, 0);
    child_ = -1;
}

} // namespace barvik::test
