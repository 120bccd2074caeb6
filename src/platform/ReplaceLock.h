#pragma once

#include <string>

namespace barvik {

// Serialises the read-change-replace cycles of one file across processes: an exclusive advisory
// lock (flock) on the file, waited for while another process holds it. The holder replaces the file
// by renaming a new one over it, so once the lock is held the path must still name the locked file;
// otherwise the lock is taken again on the file that now stands there. A missing file is not
// locked: there is nothing to lose, and the first replace creates it. Throws FileError naming the
// file when it cannot be opened or the lock does not come free within a few seconds.
class ReplaceLock {
public:
    explicit ReplaceLock(const std::string& path);
    ~ReplaceLock();
    ReplaceLock(const ReplaceLock&) = delete;
    ReplaceLock& operator=(const ReplaceLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace barvik
