#pragma once

#include <string>
#include <sys/types.h>

namespace barvik::test {

// Another process that holds the exclusive lock of a file until Release() or destruction, the way a
// second Barvik (or a payroll program honouring the lock) would.
class LockHolder {
public:
    explicit LockHolder(const std::string& path);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    void Release();

private:
    pid_t child_ = -1;
    int release_ = -1; // closing it lets the child go
};

} // namespace barvik::test
