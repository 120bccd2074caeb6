#pragma once

#include "download/Cs1504Protocol.h"
#include "platform/DateTime.h"

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace barvik {

struct EmulatedScan {
    std::string barcode;
    std::uint8_t symbology = 0x16; // which kind of barcode; the program does not read it
    DateTimeParts time;
};

// Ways the emulated scanner can misbehave, for tests. Endless: the answer's start, then well-formed
// records one after another, never the end. The battery marks are what a scanner with a low battery
// may send: ClockBatteryMark the clock's second as 0xFF in the set-time and get-time answers,
// ScanBatteryMark every scan's second as 63. Refusal: the command is refused as one the scanner does
// not know, and not carried out.
enum class EmulatorFault {
    None,
    NoAnswer,
    LateAnswer,
    WrongCrc,
    Truncated,
    Garbage,
    Endless,
    ClockBatteryMark,
    ScanBatteryMark,
    Refusal
};

struct EmulatorConfig {
    std::array<std::uint8_t, cs1504::kDeviceIdLength> deviceId{0x00, 0x00, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B};
    std::uint8_t status = cs1504::kStatusNormal;
    std::string softwareVersion = "EMU 1.0 "; // 8 ASCII characters
    std::uint8_t protocolVersion = 1;
    std::optional<DateTimeParts> clock;     // the scanner's clock at start; default: the PC's time
    std::vector<EmulatedScan> scans;
    bool paced = false;                     // answer at the real wire speed
    std::size_t pieceSize = 0;              // answer in pieces of this many bytes (0: whole) ...
    std::chrono::milliseconds pieceGap{0};  // ... this long apart, as a slow adapter hands them on
    EmulatorFault fault = EmulatorFault::None;
    std::optional<std::uint8_t> faultOnlyFor; // the command the fault applies to; default: every one
    std::chrono::milliseconds lateBy{3000};
    std::chrono::milliseconds endlessRecordGap{20}; // pause between the records of an endless answer
    int sleepThroughInterrogates = 0;         // asleep at start, ignoring this many interrogates
    int interrogatesToWakeAfterPowerDown = 2; // ignored after a power down before it answers again
    std::string linkPath;                     // a symbolic link to the device, made and removed
};

// One CS1504 behind a pseudo-terminal: a program that opens DevicePath() talks to it exactly as to a
// scanner in its cradle. It answers on a thread of its own until it is destroyed.
class Cs1504Emulator {
public:
    explicit Cs1504Emulator(EmulatorConfig config);
    ~Cs1504Emulator();
    Cs1504Emulator(const Cs1504Emulator&) = delete;
    Cs1504Emulator& operator=(const Cs1504Emulator&) = delete;

    // The link when one was asked for, else the pseudo-terminal itself.
    const std::string& DevicePath() const;
    const std::string& TerminalPath() const { return terminalPath_; }

    // Called on the emulator's thread with a line for every command received.
    void SetReporter(std::function<void(const std::string&)> reporter);

    std::vector<std::uint8_t> ReceivedCommands() const;
    std::size_t RemainingScans() const;
    DateTimeParts ScannerClock() const;
    bool Asleep() const;
    std::size_t BytesReceived() const;
    std::size_t BytesSent() const;
    // Bytes sent that wait on the program's side, not yet read.
    std::size_t BytesWaitingForHost() const;

private:
    void Run();
    void Handle(const cs1504::Bytes& command);
    EmulatorFault FaultFor(std::uint8_t command) const;
    // The answer to send; none while asleep.
    std::optional<cs1504::Bytes> AnswerFrame(const cs1504::Bytes& command);
    void Send(cs1504::Bytes frame, std::uint8_t command);
    void WriteInPieces(const cs1504::Bytes& bytes);
    void Write(const cs1504::Bytes& bytes);
    void SendEndlessly(const cs1504::Bytes& frame);
    void SetClock(const DateTimeParts& time);
    DateTimeParts ClockNowLocked() const;
    std::string StateText() const;

    EmulatorConfig config_;
    int master_ = -1;
    int slave_ = -1; // held open, so the pseudo-terminal survives the program closing its side
    std::string terminalPath_;

    mutable std::mutex mutex_;
    std::vector<std::uint8_t> received_;
    TDateTime clockBase_ = 0;
    std::chrono::steady_clock::time_point clockSetAt_;
    bool asleep_ = false;
    int interrogatesToIgnore_ = 0;
    std::size_t bytesReceived_ = 0;
    std::size_t bytesSent_ = 0;
    std::function<void(const std::string&)> reporter_;

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace barvik
