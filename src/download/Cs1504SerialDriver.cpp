#include "download/Cs1504SerialDriver.h"

#include "platform/DiagnosticLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace barvik {
namespace {

using namespace std::chrono;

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
    t.c_cflag |= CS8 | PARENB | PARODD | CLOCAL | CREAD;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    return t;
}

// Unix 98 pseudo-terminal slaves have the majors 136 to 143.
bool IsPseudoTerminal(int fd)
{
    struct stat info{};
    return fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
}

// Whether the device took the settings. A pseudo-terminal has no wire and always drops parity;
// a real port that drops it could not talk to the scanner.
bool SettingsTaken(int fd, const termios& applied, const termios& wanted)
{
    tcflag_t relevant = CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS;
    if (IsPseudoTerminal(fd))
        relevant &= ~static_cast<tcflag_t>(PARENB | PARODD);
    return (applied.c_cflag & relevant) == (wanted.c_cflag & relevant) &&
           cfgetispeed(&applied) == cfgetispeed(&wanted) && cfgetospeed(&applied) == cfgetospeed(&wanted);
}

// Rounded up, so that a wait never ends just before its deadline and spins.
int RemainingMilliseconds(steady_clock::time_point deadline)
{
    const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

steady_clock::duration WireTime(std::size_t bytes)
{
    return duration_cast<steady_clock::duration>(duration<double>(static_cast<double>(bytes) * cs1504::kSecondsPerByte));
}

} // namespace

Cs1504SerialDriver::Cs1504SerialDriver(PortPathResolver resolver, Cs1504Timing timing)
    : resolver_(std::move(resolver)), timing_(timing)
{
}

Cs1504SerialDriver::~Cs1504SerialDriver() { ReleaseDevice(); }

std::int32_t Cs1504SerialDriver::csp2Init(std::int32_t port)
{
    ReleaseDevice();
    port_ = port;
    const std::string path = resolver_ ? resolver_(port) : "";
    return path.empty() ? kPortNoSuchDevice : OpenDevice(path);
}

std::int32_t Cs1504SerialDriver::OpenDevice(const std::string& path)
{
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
    termios saved{};
    if (tcgetattr(fd, &saved) != 0)
        return fail(kPortCannotConfigure);
    const termios wanted = LineSettings(saved);
    // Reset to the same settings without parity first. A run that was killed leaves its own settings
    // behind, and a pseudo-terminal, which cannot take parity, refuses a change in which nothing is
    // left that it can take.
    termios reset = wanted;
    reset.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    tcsetattr(fd, TCSANOW, &reset);
    termios applied{};
    if (tcsetattr(fd, TCSANOW, &wanted) != 0 || tcgetattr(fd, &applied) != 0 || !SettingsTaken(fd, applied, wanted)) {
        tcsetattr(fd, TCSANOW, &saved);
        return fail(kPortCannotConfigure);
    }
    // The exclusive-use flag keeps other programs from opening a real port; the kernel drops it with
    // the last close, also of a killed run. A pseudo-terminal keeps it for as long as its other side
    // is open, so a killed run would shut everyone but root out of it; there the lock alone serves.
    if (!IsPseudoTerminal(fd))
        ioctl(fd, TIOCEXCL);
    // Cradles may take power or a wake signal from DTR and RTS; a device without modem lines refuses.
    const int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
    tcflush(fd, TCIOFLUSH);

    fd_ = fd;
    savedSettings_ = saved;
    return 0;
}

void Cs1504SerialDriver::ReleaseDevice()
{
    if (fd_ < 0)
        return;
    ioctl(fd_, TIOCNXCL);
    tcsetattr(fd_, TCSANOW, &savedSettings_); // may be refused (see OpenDevice); the next open resets
    close(fd_); // also releases the lock
    fd_ = -1;
    wakeUp_.reset();
    status_ = cs1504::kStatusNormal;
    deviceId_.reset();
    records_.reset();
}

std::int32_t Cs1504SerialDriver::WriteAll(std::span<const std::uint8_t> bytes, Clock::time_point deadline)
{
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

Cs1504SerialDriver::Answer Cs1504SerialDriver::Exchange(std::uint8_t command, std::span<const std::uint8_t> data,
                                                        milliseconds wait)
{
    if (fd_ < 0)
        return {kPortNotOpen, {}};
    const auto requested = Clock::now();
    tcflush(fd_, TCIFLUSH); // what came late for an earlier command must not start this answer
    const cs1504::Bytes request = cs1504::BuildFrame(command, data);
    if (const std::int32_t result = WriteAll(request, requested + wait + WireTime(request.size())); result != 0)
        return {result, {}};
    Trace("gesendet", request);

    Answer answer;
    answer.result = ReceiveAnswer(command, requested + WireTime(request.size()), wait, answer.frame);
    if (!answer.frame.empty())
        Trace("empfangen", answer.frame);
    if (answer.result != 0)
        answer.frame.clear();
    return answer;
}

// Reads until the bytes hold a whole answer, show that they cannot be one, or the answer's deadline
// passes. The deadline is fixed by the request and the answer's length as far as it is known, never
// by the time of the last byte, so that no stream of bytes holds the port for longer.
std::int32_t Cs1504SerialDriver::ReceiveAnswer(std::uint8_t command, Clock::time_point requested, milliseconds wait,
                                               cs1504::Bytes& received)
{
    std::uint8_t buffer[4096];
    for (;;) {
        const cs1504::FrameCheck check = cs1504::CheckAnswer(command, received);
        switch (check.state) {
        case cs1504::FrameState::Complete: received.resize(check.length); return 0;
        case cs1504::FrameState::Invalid: return kScannerBadAnswer;
        case cs1504::FrameState::WrongCrc: return kScannerWrongChecksum;
        case cs1504::FrameState::Incomplete: break;
        }
        const auto deadline = requested + wait + WireTime(check.length);
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, RemainingMilliseconds(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0 && Clock::now() < deadline)
            continue;
        if (ready <= 0)
            return received.empty() ? kScannerNoAnswer : kScannerAnswerCut;
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            return received.empty() ? kScannerNoAnswer : kScannerAnswerCut;
        received.insert(received.end(), buffer, buffer + got);
    }
}

// The wire trace: with the diagnostic log switched on, one line per frame, so that a user can send
// us what a cradle said.
void Cs1504SerialDriver::Trace(const char* direction, std::span<const std::uint8_t> bytes) const
{
    CodeSite().SendNamedValue("Port_" + std::to_string(port_) + "_" + direction, cs1504::HexText(bytes));
}

std::int32_t Cs1504SerialDriver::EnsureAwake()
{
    if (fd_ < 0)
        return kPortNotOpen;
    // Once waking has run out on this opening, every later call fails at once instead of waiting again.
    if (wakeUp_)
        return *wakeUp_;
    std::int32_t result = kScannerNoAnswer;
    for (int attempt = 0; attempt < timing_.wakeUpAttempts && result != 0; ++attempt) {
        const Answer answer = Exchange(cs1504::kInterrogate, {}, timing_.wakeUpAnswerWait);
        result = answer.result;
        if (result == 0) {
            // Version, status, device ID, software version.
            const auto data = cs1504::FrameData(answer.frame);
            status_ = data[1];
            deviceId_.emplace();
            std::copy_n(data.begin() + 2, cs1504::kDeviceIdLength, deviceId_->begin());
        } else if (result == kPortWriteFailed) {
            break;
        }
    }
    wakeUp_ = result;
    return result;
}

std::int32_t Cs1504SerialDriver::FetchBarcodes()
{
    if (records_)
        return 0;
    if (const std::int32_t result = EnsureAwake(); result != 0)
        return result;
    const Answer answer = Exchange(cs1504::kGetBarcodes, {}, timing_.answerTimeout);
    if (answer.result != 0)
        return answer.result;
    const auto data = cs1504::FrameData(answer.frame);
    auto records = cs1504::SplitRecords(data.subspan(cs1504::kDeviceIdLength));
    if (!records)
        return kScannerBadAnswer;
    deviceId_.emplace();
    std::copy_n(data.begin(), cs1504::kDeviceIdLength, deviceId_->begin());
    records_ = std::move(*records);
    return 0;
}

std::int32_t Cs1504SerialDriver::csp2WakeUp() { return EnsureAwake(); }

std::int32_t Cs1504SerialDriver::csp2DataAvailable()
{
    const std::int32_t result = FetchBarcodes();
    return result != 0 ? result : static_cast<std::int32_t>(records_->size());
}

std::int32_t Cs1504SerialDriver::csp2ReadData() { return csp2DataAvailable(); }

std::int32_t Cs1504SerialDriver::csp2GetDeviceId(std::span<std::uint8_t> buffer)
{
    if (!deviceId_)
        if (const std::int32_t result = EnsureAwake(); result != 0)
            return result;
    std::fill(buffer.begin(), buffer.end(), 0);
    std::copy_n(deviceId_->begin(), std::min(buffer.size(), cs1504::kDeviceIdLength), buffer.begin());
    return 0;
}

std::int32_t Cs1504SerialDriver::csp2GetPacket(std::span<std::uint8_t> buffer, std::int32_t index)
{
    if (!records_ || index < 0 || static_cast<std::size_t>(index) >= records_->size())
        return kNoSuchPacket;
    const cs1504::Bytes& record = (*records_)[static_cast<std::size_t>(index)];
    if (record.size() > buffer.size())
        return kNoSuchPacket;
    std::copy(record.begin(), record.end(), buffer.begin());
    return static_cast<std::int32_t>(record.size());
}

std::int32_t Cs1504SerialDriver::csp2TimeStamp2Str(std::span<const std::uint8_t, 4> packedTime, std::span<char> text)
{
    cs1504::WriteTimeStampText(packedTime, text);
    return 0;
}

std::int32_t Cs1504SerialDriver::csp2ClearData()
{
    if (const std::int32_t result = EnsureAwake(); result != 0)
        return result;
    const Answer answer = Exchange(cs1504::kClearBarcodes, {}, timing_.answerTimeout);
    if (answer.result == 0)
        records_.reset();
    return answer.result;
}

std::int32_t Cs1504SerialDriver::csp2SetTime(std::span<const std::uint8_t, 6> time)
{
    if (const std::int32_t result = EnsureAwake(); result != 0)
        return result;
    std::uint8_t data[1 + cs1504::kTimeLength] = {cs1504::kAcknowledge};
    std::copy(time.begin(), time.end(), data + 1);
    const Answer answer = Exchange(cs1504::kSetTime, data, timing_.answerTimeout);
    if (answer.result != 0)
        return answer.result;
    // The scanner answers with the time as it is now set.
    const auto echoed = cs1504::FrameData(answer.frame);
    return std::equal(std::begin(data), std::end(data), echoed.begin()) ? 0 : kScannerBadAnswer;
}

std::int32_t Cs1504SerialDriver::csp2Restore()
{
    if (fd_ < 0)
        return kPortNotOpen;
    if (wakeUp_ == 0)
        Exchange(cs1504::kPowerDown, {}, timing_.wakeUpAnswerWait);
    ReleaseDevice();
    return 0;
}

std::int32_t Cs1504SerialDriver::csp2GetStatus()
{
    const std::int32_t result = EnsureAwake();
    return result != 0 ? result : status_;
}

std::int32_t Cs1504SerialDriver::csp2GetTime(std::span<std::uint8_t, 6> time)
{
    if (const std::int32_t result = EnsureAwake(); result != 0)
        return result;
    const Answer answer = Exchange(cs1504::kGetTime, {}, timing_.answerTimeout);
    if (answer.result != 0)
        return answer.result;
    // 06, then the six clock bytes.
    const auto data = cs1504::FrameData(answer.frame);
    if (data.size() != 1 + cs1504::kTimeLength || data[0] != cs1504::kAcknowledge)
        return kScannerBadAnswer;
    std::copy(data.begin() + 1, data.end(), time.begin());
    return 0;
}

std::unique_ptr<Csp2Driver> Cs1504SerialDriver::NewConnection() const
{
    return std::make_unique<Cs1504SerialDriver>(resolver_, timing_);
}

} // namespace barvik
