#include "download/SerialPort.h"

#include "download/Csp2Driver.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace barvik {
namespace {

using namespace std::chrono;

// How long DTR stays low for a cradle that wakes its scanner on the line.
constexpr milliseconds kDtrPulse{175};

constexpr tcflag_t kParity = PARENB | PARODD;

std::int32_t OpenErrorCode(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return kPortAccessDenied;
    case EBUSY:
    case EWOULDBLOCK: return kPortBusy;
    case EISDIR: return kPortNotATerminal;
    default: return kPortNoSuchDevice;
    }
}

termios LineSettings(const termios& current)
{
    termios t = current;
    cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | CRTSCTS | CMSPAR);
    t.c_cflag |= CS8 | kParity | CLOCAL | CREAD;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    return t;
}

termios WithoutParity(termios t)
{
    t.c_cflag &= ~kParity;
    return t;
}

// Unix 98 pseudo-terminal slaves have the majors 136 to 143.
bool IsPseudoTerminal(int fd)
{
    struct stat info{};
    return fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
}

// Whether the device took the settings. A pseudo-terminal has no wire and drops parity; a real port
// that drops it could not talk to the scanner.
bool SettingsTaken(bool pseudoTerminal, const termios& applied, const termios& wanted)
{
    tcflag_t relevant = CSIZE | CSTOPB | kParity | CRTSCTS;
    if (pseudoTerminal)
        relevant &= ~kParity;
    return (applied.c_cflag & relevant) == (wanted.c_cflag & relevant) &&
           cfgetispeed(&applied) == cfgetispeed(&wanted) && cfgetospeed(&applied) == cfgetospeed(&wanted);
}

// Rounded up, so that a wait never ends just before its deadline and spins.
int RemainingMilliseconds(steady_clock::time_point deadline)
{
    const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

} // namespace

SerialPort::~SerialPort() { Close(); }

std::int32_t SerialPort::Open(const std::string& path)
{
    Close();
    // Opening may already do something (a FIFO's writer wakes, a device raises its lines), so
    // whatever a setting names is looked at first: only a character device is opened at all.
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
        return OpenErrorCode(errno);
    if (!S_ISCHR(info.st_mode))
        return kPortNotATerminal;
    // Non-blocking, so that opening never waits for modem lines.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpenErrorCode(errno);
    const auto fail = [fd](std::int32_t code) {
        close(fd);
        return code;
    };
    if (!isatty(fd))
        return fail(kPortNotATerminal);
    // Every Barvik process honours the lock; TIOCEXCL keeps other programs from opening the device.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(kPortBusy);
    const bool pseudoTerminal = IsPseudoTerminal(fd);
    termios saved{};
    if (tcgetattr(fd, &saved) != 0)
        return fail(kPortCannotConfigure);
    const termios wanted = LineSettings(saved);
    // Reset to the same settings without parity first. A run that was killed leaves its own settings
    // behind, and a pseudo-terminal, which cannot take parity, refuses a change in which nothing is
    // left that it can take.
    const termios reset = WithoutParity(wanted);
    tcsetattr(fd, TCSANOW, &reset);
    termios applied{};
    if (tcsetattr(fd, TCSANOW, &wanted) != 0 || tcgetattr(fd, &applied) != 0 ||
        !SettingsTaken(pseudoTerminal, applied, wanted)) {
        tcsetattr(fd, TCSANOW, &saved);
        return fail(kPortCannotConfigure);
    }
    // The exclusive-use flag keeps other programs from opening a real port; the kernel drops it with
    // the last close, also of a killed run. A pseudo-terminal keeps it for as long as its other side
    // is open, so a killed run would shut everyone but root out of it; there the lock alone serves.
    if (!pseudoTerminal)
        ioctl(fd, TIOCEXCL);
    // Cradles may take power or a wake signal from DTR and RTS; a device without modem lines refuses.
    const int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
    tcflush(fd, TCIOFLUSH);

    fd_ = fd;
    pseudoTerminal_ = pseudoTerminal;
    // A pseudo-terminal keeps no parity but remembers odd parity asked of it; left behind, it makes
    // the next program's request for the same settings fail. So it goes back without parity.
    savedSettings_ = pseudoTerminal ? WithoutParity(saved) : saved;
    return 0;
}

void SerialPort::Close()
{
    if (fd_ < 0)
        return;
    ioctl(fd_, TIOCNXCL);
    tcsetattr(fd_, TCSANOW, &savedSettings_); // may be refused (see Open); the next open resets
    close(fd_); // also releases the lock
    fd_ = -1;
}

std::int32_t SerialPort::Write(std::span<const std::uint8_t> bytes, TimePoint deadline)
{
    if (fd_ < 0)
        return kPortWriteFailed;
    while (!bytes.empty()) {
        const ssize_t written = write(fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            return kPortWriteFailed;
        pollfd p{fd_, POLLOUT, 0};
        const int ready = poll(&p, 1, RemainingMilliseconds(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return kPortWriteFailed;
    }
    return 0;
}

std::ptrdiff_t SerialPort::Read(std::span<std::uint8_t> buffer, TimePoint deadline)
{
    if (fd_ < 0)
        return -1;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, RemainingMilliseconds(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (steady_clock::now() < deadline)
                continue;
            return 0;
        }
        if (ready < 0)
            return -1;
        const ssize_t got = read(fd_, buffer.data(), buffer.size());
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        return got > 0 ? got : -1;
    }
}

void SerialPort::PulseDtr()
{
    if (fd_ < 0 || pseudoTerminal_)
        return;
    const int dtr = TIOCM_DTR;
    if (ioctl(fd_, TIOCMBIC, &dtr) != 0)
        return; // no modem lines
    std::this_thread::sleep_for(kDtrPulse);
    ioctl(fd_, TIOCMBIS, &dtr);
}

} // namespace barvik
