#pragma once

#include "platform/DateTime.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The CS1504's serial protocol, shared by the driver (host side) and the emulator (scanner side).
// Host to scanner: command, 02, data, 00, CRC (high byte first). Scanner to host: 06, 02, data,
// 00, CRC. Frames are recognised by their structure, so a reader knows when the last byte is in.
namespace barvik::cs1504 {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kInterrogate = 0x01;
inline constexpr std::uint8_t kClearBarcodes = 0x02;
inline constexpr std::uint8_t kPowerDown = 0x05;
inline constexpr std::uint8_t kGetBarcodes = 0x07;
inline constexpr std::uint8_t kSetTime = 0x09;
inline constexpr std::uint8_t kGetTime = 0x0A;

inline constexpr std::uint8_t kAcknowledge = 0x06;
// Where an answer should start: the scanner does not take the command (NAK).
inline constexpr std::uint8_t kRefusal = 0x15;
inline constexpr std::uint8_t kStartOfText = 0x02;
inline constexpr std::uint8_t kStatusNormal = 0;
inline constexpr std::uint8_t kStatusBatteryLow = 22;

// A scanner with a low battery may say so in its time bytes: its clock's second as 0xFF (the clock
// may be impaired), a scan's second as 63. Neither is a time.
inline constexpr std::uint8_t kClockSecondBatteryLow = 0xFF;
inline constexpr int kScanSecondBatteryLow = 63;

inline constexpr std::size_t kHeaderLength = 2; // the first byte and 02
inline constexpr std::size_t kDeviceIdLength = 8;
inline constexpr std::size_t kSoftwareVersionLength = 8;
inline constexpr std::size_t kTimeLength = 6; // second, minute, hour, day, month, year - 2000
inline constexpr std::size_t kPackedTimeLength = 4;
// The smallest record: length byte, symbology, no barcode, packed time.
inline constexpr std::size_t kMinimumRecordRest = 5;
// The length byte counts at most 255 bytes after it.
inline constexpr std::size_t kMaxBarcodeLength = 255 - kMinimumRecordRest;
// A full scanner holds a few hundred scans, a get-barcodes answer of a few kilobytes; a longer
// answer is taken as broken. This also bounds how long an answer may stream: about 19 s on the wire.
inline constexpr std::size_t kMaxFrameLength = 16 * 1024;

// Wire speed: 9600 baud, 11 bits a byte (start, 8 data, odd parity, stop).
inline constexpr double kSecondsPerByte = 11.0 / 9600.0;

std::uint16_t Crc16(std::span<const std::uint8_t> bytes);

// first, 02, data, 00, CRC.
Bytes BuildFrame(std::uint8_t first, std::span<const std::uint8_t> data);

enum class FrameState { Incomplete, Complete, Invalid, WrongCrc };
struct FrameCheck {
    FrameState state;
    // Complete: the length of the whole frame. Incomplete: the least length the frame can still have,
    // as far as the bytes so far tell (a get-barcodes answer grows record by record).
    std::size_t length;
};

// Walks the records of a get-barcodes answer while its bytes arrive. Each call is handed the bytes
// of the same answer received so far and goes on from the record where the last call stopped, so
// however the answer comes in pieces, each length byte is read once.
class RecordWalk {
public:
    enum class State { Incomplete, End, Invalid };

    // End at the closing 00; Invalid at a length no record can have or past the longest answer.
    State Advance(std::span<const std::uint8_t> received);
    // Where the next record's length byte is due; at the end, where the closing 00 is.
    std::size_t Position() const { return position_; }
    // How many records have all their bytes among the first received bytes.
    std::size_t WholeRecords(std::size_t received) const;

private:
    std::size_t position_ = kHeaderLength + kDeviceIdLength;
    std::size_t records_ = 0; // whose length byte was read
    State state_ = State::Incomplete;
};

// Whether the bytes received so far hold a whole, valid answer to the command. Invalid as soon as a
// byte shows the answer cannot be right (wrong start, bad record length, longer than any answer,
// missing 00); WrongCrc for a frame that is whole but whose CRC does not match.
FrameCheck CheckAnswer(std::uint8_t command, std::span<const std::uint8_t> received);
// The same, going on with the walk of a get-barcodes answer's records from the last call for this
// answer; the walk then also tells how many scans have come whole.
FrameCheck CheckAnswer(std::uint8_t command, std::span<const std::uint8_t> received, RecordWalk& records);
// The same for a command as the scanner receives it.
FrameCheck CheckCommand(std::span<const std::uint8_t> received);
// The data of a complete frame: between the two start bytes and the closing 00.
std::span<const std::uint8_t> FrameData(std::span<const std::uint8_t> frame);

// The stored scans of a get-barcodes answer's data (after the device ID), each record whole,
// length byte first; nullopt when a record is shorter than its minimum or runs past the data.
std::optional<std::vector<Bytes>> SplitRecords(std::span<const std::uint8_t> records);

// One stored scan as the scanner sends it: length of the rest, symbology, barcode, packed time.
// Throws Error for a barcode longer than kMaxBarcodeLength.
Bytes EncodeRecord(std::uint8_t symbology, const std::string& barcode, const DateTimeParts& time);

// Packed scan time: one 32-bit number, most significant byte first; from the lowest bit up:
// 6 bits year - 2000, 4 month, 5 day, 5 hour, 6 minute, 6 second.
std::uint32_t PackTime(const DateTimeParts& time);
DateTimeParts UnpackTime(std::uint32_t packed);
std::uint32_t PackedTimeFromBytes(std::span<const std::uint8_t, kPackedTimeLength> bytes);
void PackedTimeToBytes(std::uint32_t packed, std::span<std::uint8_t, kPackedTimeLength> bytes);

// "06 02 00 ..": the bytes as two-digit upper-case hexadecimal numbers, for the wire trace.
std::string HexText(std::span<const std::uint8_t> bytes);

// The driver's time text: "hh:mm:ss AM mm/dd/yy", 12-hour clock, year counted from 2000.
std::string ScannerTimeText(const DateTimeParts& time);
// Whether a stored scan (length byte first) carries the low-battery mark in its time.
bool ScanMarksBatteryLow(std::span<const std::uint8_t> record);
// csp2TimeStamp2Str: the time text of a packed scan time into text, cut to fit and zero-terminated;
// a second marking a low battery reads as 00.
void WriteTimeStampText(std::span<const std::uint8_t, kPackedTimeLength> packedTime, std::span<char> text);

// The clock as csp2SetTime and the set-time command carry it: second, minute, hour, day, month,
// year - 2000 (low 8 bits, so the years 2000 to 2255).
std::array<std::uint8_t, kTimeLength> ClockBytes(const DateTimeParts& time);
DateTimeParts ClockFromBytes(std::span<const std::uint8_t, kTimeLength> bytes);

} // namespace barvik::cs1504
