#pragma once

#include <string>
#include <sys/types.h>

namespace barvik::test {

// Another process that holds a lock on a file until Release() or destruction: the way a second
// Barvik run would, the record lock (lockf) that a program reading the file takes, or a program
// that holds a serial device.
class LockHolder {
public:
    enum class Kind { Barvik, RecordLock, SerialDevice };
    explicit LockHolder(const std::string& path, Kind kind = Kind::Barvik);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    void Release();

private:
    pid_t child_ = -1;
    int release_ = -1; // closing it lets the child go
};

} // namespace barvik::test
