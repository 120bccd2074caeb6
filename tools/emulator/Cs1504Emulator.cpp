/*
 * Plays a scanner on the master side of a pseudo-terminal, while the program under test opens the
 * slave side (or a symbolic link to it) as if it were the serial port. The constructor sets up the
 * terminal pair and starts a thread. That thread reads bytes, cuts them into command frames and
 * passes each through Handle, AnswerFrame, Send and Write. The recorded command codes, the clock,
 * the sleep state, the byte counters and the reporter are shared with the public getters under
 * mutex_. stop_ is atomic so the destructor can end every loop of the thread before it closes the
 * descriptors.
 */
#include "emulator/Cs1504Emulator.h"

#include "platform/Error.h"
#include "platform/TextUtils.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace barvik {
namespace {

using namespace std::chrono;

// Labels a command code for the report line; a code outside the known six gets its decimal value,
// so 200 becomes "unbekannter Befehl 200".
std::string CommandName(std::uint8_t command)
{
    switch (command) {
    case cs1504::kInterrogate: return "Interrogate";
    case cs1504::kClearBarcodes: return "Barcodes löschen";
    case cs1504::kPowerDown: return "Ausschalten";
    case cs1504::kGetBarcodes: return "Barcodes lesen";
    case cs1504::kSetTime: return "Zeit setzen";
    case cs1504::kGetTime: return "Zeit lesen";
    default: return "unbekannter Befehl " + std::to_string(command);
    }
}

void MakeRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        // Raw mode stops the line discipline from buffering, echoing or translating bytes, since
        // frames are binary; if tcgetattr fails the settings stay as they are.
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
}

// A pseudo-terminal keeps no parity but remembers odd parity asked of it, and then refuses the same
// request from the next program that opens it. Forgotten whenever the line is idle, so that any
// program can open the scanner again and again.
void ForgetParity(int fd)
{
    termios t{};
    // tcsetattr is only called when a parity flag is actually set, so the idle poll every 20 ms
    // does not rewrite the settings each time.
    if (tcgetattr(fd, &t) == 0 && (t.c_cflag & (PARENB | PARODD)) != 0) {
        t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
        tcsetattr(fd, TCSANOW, &t);
    }
}

// A command the scanner does not know is refused; what a real scanner sends then is not known. This
// one sends a refusal (NAK) where the acknowledgement would be, with the error status 5
// (unsupported) that one public reader lists, in an otherwise well-formed frame.
cs1504::Bytes Refused()
{
    constexpr std::uint8_t kStatusUnsupported = 5;
    // The frame is built with kRefusal in place of kAcknowledge, and this one status byte is its
    // data.
    return cs1504::BuildFrame(cs1504::kRefusal, std::vector<std::uint8_t>{kStatusUnsupported});
}

} // namespace

Cs1504Emulator::Cs1504Emulator(EmulatorConfig config) : config_(std::move(config))
{
    // grantpt and unlockpt must both succeed before the slave side can be opened; errno then
    // describes whichever of the three calls failed.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw Error("Das Pseudo-Terminal des Emulators kann nicht angelegt werden: " + SystemErrorText(errno));
    char name[PATH_MAX];
    if (ptsname_r(master_, name, sizeof name) != 0)
        throw Error("Das Pseudo-Terminal des Emulators hat keinen Namen: " + SystemErrorText(errno));
    terminalPath_ = name;
    // The slave takes the raw settings here, so a program that opens the device without changing
    // them sees bytes unaltered.
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        throw Error("Das Pseudo-Terminal " + terminalPath_ + " kann nicht geöffnet werden: " + SystemErrorText(errno));
    MakeRaw(slave_);
    // With a non-blocking master, a full buffer makes write return at once, so Write can wait with
    // poll and still notice stop_.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    if (!config_.linkPath.empty()) {
        struct stat info{};
        // Only an existing symbolic link is replaced; a regular file at that path stays, and
        // symlink then fails with an Error.
        if (lstat(config_.linkPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            unlink(config_.linkPath.c_str());
        if (symlink(terminalPath_.c_str(), config_.linkPath.c_str()) != 0)
            throw Error("Der Verweis " + config_.linkPath + " kann nicht angelegt werden: " + SystemErrorText(errno));
    }

    // The clock and the sleep state are set before the thread starts, so the thread sees them
    // without taking the lock.
    SetClock(config_.clock.value_or(NowParts()));
    asleep_ = config_.sleepThroughInterrogates > 0;
    interrogatesToIgnore_ = config_.sleepThroughInterrogates;
    // The thread is started last because Run uses every member set above.
    thread_ = std::thread([this] { Run(); });
}

Cs1504Emulator::~Cs1504Emulator()
{
    // Run checks stop_ after each poll of at most 20 ms, and the write loops check it too, but a
    // LateAnswer sleep runs to its end, so join can wait up to lateBy.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (!config_.linkPath.empty())
        unlink(config_.linkPath.c_str());
    if (slave_ >= 0)
        close(slave_);
    if (master_ >= 0)
        close(master_);
}

const std::string& Cs1504Emulator::DevicePath() const
{
    // The reference points into the emulator and is valid only while it exists.
    return config_.linkPath.empty() ? terminalPath_ : config_.linkPath;
}

void Cs1504Emulator::SetReporter(std::function<void(const std::string&)> reporter)
{
    // Handle copies the reporter under this lock and calls the copy outside it, so a reporter may
    // call the getters without deadlock.
    const std::lock_guard lock(mutex_);
    reporter_ = std::move(reporter);
}

std::vector<std::uint8_t> Cs1504Emulator::ReceivedCommands() const
{
    const std::lock_guard lock(mutex_);
    return received_;
}

std::size_t Cs1504Emulator::RemainingScans() const
{
    const std::lock_guard lock(mutex_);
    return config_.scans.size();
}

DateTimeParts Cs1504Emulator::ScannerClock() const
{
    const std::lock_guard lock(mutex_);
    return ClockNowLocked();
}

DateTimeParts Cs1504Emulator::ClockNowLocked() const
{
    // Adds the milliseconds since SetClock to the encoded base, so the clock runs on the monotonic
    // clock and ignores changes to the PC's time; the caller must hold mutex_.
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - clockSetAt_).count();
    return DecodeDateTime(clockBase_ + elapsed);
}

bool Cs1504Emulator::Asleep() const
{
    const std::lock_guard lock(mutex_);
    return asleep_;
}

std::size_t Cs1504Emulator::BytesReceived() const
{
    const std::lock_guard lock(mutex_);
    return bytesReceived_;
}

std::size_t Cs1504Emulator::BytesSent() const
{
    const std::lock_guard lock(mutex_);
    return bytesSent_;
}

std::size_t Cs1504Emulator::BytesWaitingForHost() const
{
    int waiting = 0;
    // FIONREAD on the slave counts the bytes queued for the program to read; if the ioctl fails
    // this reports 0.
    return ioctl(slave_, FIONREAD, &waiting) == 0 ? static_cast<std::size_t>(waiting) : 0;
}

// Takes no lock: it is called from the constructor before the thread exists and from AnswerFrame,
// which holds the lock.
void Cs1504Emulator::SetClock(const DateTimeParts& time)
{
    clockBase_ = EncodeDateTimeOrZero(time);
    clockSetAt_ = steady_clock::now();
}

void Cs1504Emulator::Run()
{
    // pending outlives each read, so a command split across two reads is joined before it is
    // checked.
    cs1504::Bytes pending;
    std::uint8_t buffer[4096];
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        // A timeout or poll error counts as an idle line, so parity is forgotten and stop_ checked
        // again.
        if (poll(&p, 1, 20) <= 0) {
            ForgetParity(slave_);
            continue;
        }
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got <= 0) {
            // A read of 0 bytes or an error would otherwise spin at full speed, so it pauses
            // briefly.
            std::this_thread::sleep_for(milliseconds(5));
            continue;
        }
        pending.insert(pending.end(), buffer, buffer + got);
        {
            const std::lock_guard lock(mutex_);
            bytesReceived_ += static_cast<std::size_t>(got);
        }
        // One read may carry several commands, so frames are taken off the front until only an
        // incomplete one is left.
        for (;;) {
            const cs1504::FrameCheck check = cs1504::CheckCommand(pending);
            if (check.state == cs1504::FrameState::Incomplete)
                break;
            if (check.state != cs1504::FrameState::Complete) {
                pending.erase(pending.begin()); // resynchronise on the next byte
                continue;
            }
            // The command is copied out before the erase, which invalidates iterators into
            // pending.
            const cs1504::Bytes command(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(check.length));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(check.length));
            Handle(command);
        }
    }
}

void Cs1504Emulator::Handle(const cs1504::Bytes& command)
{
    if (config_.paced) // the command's own time on the wire
        std::this_thread::sleep_for(duration<double>(static_cast<double>(command.size()) * cs1504::kSecondsPerByte));
    // AnswerFrame takes mutex_ itself, and std::mutex is not recursive, so it runs before the lock
    // below is taken.
    const std::optional<cs1504::Bytes> frame = AnswerFrame(command);
    std::function<void(const std::string&)> reporter;
    std::string report;
    {
        const std::lock_guard lock(mutex_);
        reporter = reporter_;
        // No frame means asleep; a frame starting with kRefusal means refused.
        const char* const answer = !frame ? " (keine Antwort)" : frame->front() == cs1504::kRefusal ? " (abgelehnt)" : "";
        report = CommandName(command[0]) + answer + "; " + StateText();
    }
    // The report goes out before the answer is sent, outside the lock, on this thread.
    if (reporter)
        reporter(report);
    if (frame)
        Send(*frame, command[0]);
}

std::optional<cs1504::Bytes> Cs1504Emulator::AnswerFrame(const cs1504::Bytes& command)
{
    const std::lock_guard lock(mutex_);
    const std::uint8_t code = command[0];
    // Every command is recorded, including those ignored while asleep and those refused.
    received_.push_back(code);
    if (asleep_) {
        // The decrement is postfix: with interrogatesToIgnore_ at 2, the first two interrogates
        // are ignored (2 to 1, 1 to 0) and the third wakes the scanner (0 is not above 0, leaving
        // -1). Other commands while asleep are ignored without using up the count.
        if (code != cs1504::kInterrogate || interrogatesToIgnore_-- > 0)
            return std::nullopt;
        asleep_ = false;
    }
    // The refusal comes after waking, so a refused interrogate still wakes the scanner and no
    // command is carried out.
    if (FaultFor(code) == EmulatorFault::Refusal)
        return Refused();
    cs1504::Bytes data;
    switch (code) {
    case cs1504::kInterrogate:
        data.push_back(config_.protocolVersion);
        data.push_back(config_.status);
        data.insert(data.end(), config_.deviceId.begin(), config_.deviceId.end());
        for (std::size_t i = 0; i < cs1504::kSoftwareVersionLength; ++i)
            data.push_back(i < config_.softwareVersion.size() ? static_cast<std::uint8_t>(config_.softwareVersion[i]) : ' ');
        break;
    case cs1504::kClearBarcodes:
        config_.scans.clear();
        break;
    case cs1504::kPowerDown:
        // The power-down is still acknowledged below; only later commands find the scanner asleep.
        asleep_ = true;
        interrogatesToIgnore_ = config_.interrogatesToWakeAfterPowerDown;
        break;
    case cs1504::kGetBarcodes:
        // Reading the scans leaves them stored; only kClearBarcodes removes them, which
        // RemainingScans shows.
        data.insert(data.end(), config_.deviceId.begin(), config_.deviceId.end());
        for (const EmulatedScan& scan : config_.scans) {
            DateTimeParts time = scan.time;
            if (FaultFor(code) == EmulatorFault::ScanBatteryMark)
                time.second = cs1504::kScanSecondBatteryLow;
            const cs1504::Bytes record = cs1504::EncodeRecord(scan.symbology, scan.barcode, time);
            data.insert(data.end(), record.begin(), record.end());
        }
        break;
    case cs1504::kSetTime: {
        const auto t = cs1504::FrameData(command);
        // The clock is taken from the data after its first byte, and the answer echoes the
        // received data.
        SetClock(cs1504::ClockFromBytes(t.subspan(1).first<cs1504::kTimeLength>()));
        data.assign(t.begin(), t.end());
        if (FaultFor(code) == EmulatorFault::ClockBatteryMark)
            data[1] = cs1504::kClockSecondBatteryLow;
        break;
    }
    case cs1504::kGetTime: {
        // A leading acknowledge byte puts the clock bytes from data[1] on, where the set-time
        // branch marks them too.
        data.push_back(cs1504::kAcknowledge);
        const auto time = cs1504::ClockBytes(ClockNowLocked());
        data.insert(data.end(), time.begin(), time.end());
        if (FaultFor(code) == EmulatorFault::ClockBatteryMark)
            data[1] = cs1504::kClockSecondBatteryLow;
        break;
    }
    // Unknown codes are refused here even with no fault configured.
    default: return Refused();
    }
    // Clear and power down answer with an acknowledge frame and empty data.
    return cs1504::BuildFrame(cs1504::kAcknowledge, data);
}

EmulatorFault Cs1504Emulator::FaultFor(std::uint8_t command) const
{
    // With faultOnlyFor empty the fault applies to every command; with faultOnlyFor set to
    // kGetTime and fault WrongCrc, only get-time answers are changed.
    return !config_.faultOnlyFor || *config_.faultOnlyFor == command ? config_.fault : EmulatorFault::None;
}

void Cs1504Emulator::Send(cs1504::Bytes frame, std::uint8_t command)
{
    switch (FaultFor(command)) {
    case EmulatorFault::None:
    case EmulatorFault::ClockBatteryMark:
    case EmulatorFault::ScanBatteryMark:
    // These faults were already applied in AnswerFrame, so their frames go out unchanged.
    case EmulatorFault::Refusal: break;
    case EmulatorFault::NoAnswer: return;
    case EmulatorFault::LateAnswer: std::this_thread::sleep_for(config_.lateBy); break;
    // Inverts every bit of the frame's last byte.
    case EmulatorFault::WrongCrc: frame.back() ^= 0xFF; break;
    // Keeps the first half, rounded down: a 9-byte frame sends 4 bytes.
    case EmulatorFault::Truncated: frame.resize(frame.size() / 2); break;
    case EmulatorFault::Garbage:
        // The pattern depends only on the position, so the same frame length always gives the same
        // garbage.
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 37));
        break;
    // Returns only once stop_ is set.
    case EmulatorFault::Endless: SendEndlessly(frame); return;
    }
    WriteInPieces(frame);
}

void Cs1504Emulator::WriteInPieces(const cs1504::Bytes& bytes)
{
    if (config_.pieceSize == 0) {
        Write(bytes);
        return;
    }
    // 10 bytes with pieceSize 4 go as 4, 4 and 2 bytes, with pieceGap before the second and third;
    // stop_ ends it between pieces.
    for (std::size_t at = 0; at < bytes.size() && !stop_; at += config_.pieceSize) {
        if (at > 0)
            std::this_thread::sleep_for(config_.pieceGap);
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        Write(cs1504::Bytes(first, first + static_cast<std::ptrdiff_t>(std::min(config_.pieceSize, bytes.size() - at))));
    }
}

// The frame without its end, then one record after another until the emulator stops.
void Cs1504Emulator::SendEndlessly(const cs1504::Bytes& frame)
{
    // Sends 2 + kDeviceIdLength bytes of the frame's start, or the whole frame if it is shorter.
    Write(cs1504::Bytes(frame.begin(), frame.begin() + std::min<std::ptrdiff_t>(2 + cs1504::kDeviceIdLength,
                                                                                   static_cast<std::ptrdiff_t>(frame.size()))));
    // The same fixed record is repeated each time.
    const cs1504::Bytes record = cs1504::EncodeRecord(0x16, "4001234", {2024, 3, 7, 14, 5, 9, 0});
    while (!stop_) {
        Write(record);
        std::this_thread::sleep_for(config_.endlessRecordGap);
    }
}

void Cs1504Emulator::Write(const cs1504::Bytes& bytes)
{
    // Pacing is timed from the start of this call, so each piece of WriteInPieces starts its own
    // schedule.
    const auto start = steady_clock::now();
    std::size_t sent = 0;
    while (sent < bytes.size() && !stop_) {
        std::size_t due = bytes.size();
        if (config_.paced) {
            // Byte i leaves the scanner i byte times after the first.
            const double elapsed = duration<double>(steady_clock::now() - start).count();
            // After 2.5 byte times due is 3, so bytes 0 to 2 may be out; when none is due yet, the
            // loop sleeps until byte sent's slot, start plus sent byte times.
            due = std::min(bytes.size(), static_cast<std::size_t>(elapsed / cs1504::kSecondsPerByte) + 1);
            if (due <= sent) {
                std::this_thread::sleep_until(start + duration_cast<steady_clock::duration>(
                                                          duration<double>(static_cast<double>(sent) * cs1504::kSecondsPerByte)));
                continue;
            }
        }
        // The master is non-blocking, so a partial write is counted and the rest tried again.
        const ssize_t written = write(master_, bytes.data() + sent, due - sent);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
            const std::lock_guard lock(mutex_);
            bytesSent_ += static_cast<std::size_t>(written);
        } else {
            pollfd p{master_, POLLOUT, 0};
            // Nothing was written, so this waits up to 20 ms for room before checking stop_ again.
            poll(&p, 1, 20);
        }
    }
}

std::string Cs1504Emulator::StateText() const
{
    // Reads asleep_ and the clock, so the caller must hold mutex_, as Handle does.
    return std::to_string(config_.scans.size()) + " Scans gespeichert; Uhr " +
           FormatDateTime("dd.mm.yyyy hh:nn:ss", ClockNowLocked()) + (asleep_ ? "; schläft" : "");
}

} // namespace barvik
