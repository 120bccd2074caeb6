/*
 * Builds and checks CS1504 frames and converts the scanner's record and time formats. BuildFrame
 * and Crc16 make outgoing frames. CheckAnswer and CheckCommand judge the bytes received so far as
 * whole, still growing or broken; for get-barcodes, a RecordWalk carries the record position from
 * call to call. FrameData, SplitRecords and the packed-time helpers then take a complete frame
 * apart, while EncodeRecord and ClockBytes build the data a scanner would send or take.
 */
#include "download/Cs1504Protocol.h"

#include "platform/Error.h"
#include "platform/TextUtils.h"

#include <algorithm>

namespace barvik::cs1504 {
namespace {

constexpr std::size_t kTrailerLength = 3; // 00 and two CRC bytes

// Lengths are header plus data plus trailer: interrogate 2 + 18 + 3 = 23, clear and power-down 2 +
// 0 + 3 = 5, set/get time 2 + 7 + 3 = 12. Get-barcodes and unknown commands give nullopt, so
// CheckAnswer handles them separately.
std::optional<std::size_t> FixedAnswerLength(std::uint8_t command)
{
    switch (command) {
    case kInterrogate: return 23;
    case kClearBarcodes:
    case kPowerDown: return 5;
    case kSetTime:
    case kGetTime: return 12;
    default: return std::nullopt;
    }
}

// Set time carries one leading byte plus the six clock bytes; every other command carries no data.
std::size_t CommandDataLength(std::uint8_t command) { return command == kSetTime ? 1 + kTimeLength : 0; }

// Checks the closing 00 and the CRC of a frame whose length is known.
FrameCheck CheckTrailer(std::span<const std::uint8_t> received, std::size_t length)
{
    // Too few bytes are not judged yet; the frame's full length is reported as still needed.
    if (received.size() < length)
        return {FrameState::Incomplete, length};
    if (received[length - 3] != 0x00)
        return {FrameState::Invalid, 0};
    // The CRC covers everything up to and including the closing 00, as BuildFrame computes it.
    const std::uint16_t crc = Crc16(received.first(length - 2));
    const bool valid = received[length - 2] == (crc >> 8) && received[length - 1] == (crc & 0xFF);
    return {valid ? FrameState::Complete : FrameState::WrongCrc, length};
}

} // namespace

// Reflected CRC-16 (polynomial 0xA001 shifted right), starting at 0xFFFF, with the result
// inverted; BuildFrame and CheckTrailer both rely on this exact form.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes)
{
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return static_cast<std::uint16_t>(~crc);
}

Bytes BuildFrame(std::uint8_t first, std::span<const std::uint8_t> data)
{
    Bytes frame;
    frame.reserve(kHeaderLength + data.size() + kTrailerLength);
    frame.push_back(first);
    frame.push_back(kStartOfText);
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(0x00);
    // Computed after the closing 00 is pushed, so the CRC covers first byte, 02, data and 00.
    const std::uint16_t crc = Crc16(frame);
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return frame;
}

RecordWalk::State RecordWalk::Advance(std::span<const std::uint8_t> received)
{
    // Device ID, then records until a length byte of 0, which is the closing 00.
    while (state_ == State::Incomplete && position_ < received.size()) {
        // A length byte counts the bytes after it. For example, a byte of 9 at position 10 moves
        // position_ to 20 and counts one record, even before those bytes arrive.
        const std::size_t rest = received[position_];
        if (rest == 0) {
            state_ = State::End;
        } else if (rest < kMinimumRecordRest) {
            state_ = State::Invalid;
        } else {
            position_ += 1 + rest;
            ++records_;
            // Checked on the length byte alone, so an answer that would grow past kMaxFrameLength
            // fails before its bytes come.
            if (position_ + kTrailerLength > kMaxFrameLength)
                state_ = State::Invalid;
        }
    }
    return state_;
}

std::size_t RecordWalk::WholeRecords(std::size_t received) const
{
    // position_ is where the last counted record ends. For example, records_ 2, position_ 30 and
    // received 25 means only 1 record is whole.
    const bool lastStillComing = records_ > 0 && position_ > received;
    return lastStillComing ? records_ - 1 : records_;
}

FrameCheck CheckAnswer(std::uint8_t command, std::span<const std::uint8_t> received)
{
    // A fresh walk starts after header and device ID, which suits a single check of a complete
    // buffer.
    RecordWalk records;
    return CheckAnswer(command, received, records);
}

FrameCheck CheckAnswer(std::uint8_t command, std::span<const std::uint8_t> received, RecordWalk& records)
{
    // Only the bytes present are checked, so a lone 06 still counts as incomplete. A refusal byte
    // counts as Invalid here.
    if ((received.size() > 0 && received[0] != kAcknowledge) || (received.size() > 1 && received[1] != kStartOfText))
        return {FrameState::Invalid, 0};
    if (const auto fixed = FixedAnswerLength(command))
        return CheckTrailer(received, *fixed);
    if (command != kGetBarcodes)
        return {FrameState::Invalid, 0};

    switch (records.Advance(received)) {
    // At End, Position is the closing 00, so the whole frame ends three bytes later. The
    // Incomplete length below grows as records are walked.
    case RecordWalk::State::End: return CheckTrailer(received, records.Position() + kTrailerLength);
    case RecordWalk::State::Invalid: return {FrameState::Invalid, 0};
    case RecordWalk::State::Incomplete: break;
    }
    return {FrameState::Incomplete, records.Position() + kTrailerLength};
}

FrameCheck CheckCommand(std::span<const std::uint8_t> received)
{
    // With nothing received, the least is the shortest command: header plus trailer, 5 bytes.
    if (received.empty())
        return {FrameState::Incomplete, kHeaderLength + kTrailerLength};
    if (received.size() > 1 && received[1] != kStartOfText)
        return {FrameState::Invalid, 0};
    // The first byte is taken as the command and decides the expected length; its value is not
    // otherwise checked.
    return CheckTrailer(received, kHeaderLength + CommandDataLength(received[0]) + kTrailerLength);
}

std::span<const std::uint8_t> FrameData(std::span<const std::uint8_t> frame)
{
    // Expects a frame at least header plus trailer long, as a Complete check guarantees.
    return frame.subspan(kHeaderLength, frame.size() - kHeaderLength - kTrailerLength);
}

std::optional<std::vector<Bytes>> SplitRecords(std::span<const std::uint8_t> records)
{
    std::vector<Bytes> result;
    std::size_t pos = 0;
    while (pos < records.size()) {
        const std::size_t rest = records[pos];
        // Empty input gives an empty vector, not nullopt.
        if (rest < kMinimumRecordRest || pos + 1 + rest > records.size())
            return std::nullopt;
        result.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(pos),
                            records.begin() + static_cast<std::ptrdiff_t>(pos + 1 + rest));
        pos += 1 + rest;
    }
    return result;
}

Bytes EncodeRecord(std::uint8_t symbology, const std::string& barcode, const DateTimeParts& time)
{
    if (barcode.size() > kMaxBarcodeLength)
        throw Error("Ein Barcode von " + std::to_string(barcode.size()) + " Zeichen passt in keinen Scan-Datensatz (höchstens " +
                    std::to_string(kMaxBarcodeLength) + ").");
    Bytes record;
    record.reserve(1 + kMinimumRecordRest + barcode.size());
    // For example, barcode "123" gets length byte 8: symbology, three characters and four time
    // bytes.
    record.push_back(static_cast<std::uint8_t>(kMinimumRecordRest + barcode.size()));
    record.push_back(symbology);
    record.insert(record.end(), barcode.begin(), barcode.end());
    std::uint8_t packed[kPackedTimeLength];
    PackedTimeToBytes(PackTime(time), packed);
    record.insert(record.end(), std::begin(packed), std::end(packed));
    return record;
}

std::uint32_t PackTime(const DateTimeParts& t)
{
    // Each field is masked to its bit width, so out-of-range values wrap; the year field holds
    // only 2000 to 2063.
    return static_cast<std::uint32_t>((t.year - 2000) & 0x3F) | static_cast<std::uint32_t>(t.month & 0x0F) << 6 |
           static_cast<std::uint32_t>(t.day & 0x1F) << 10 | static_cast<std::uint32_t>(t.hour & 0x1F) << 15 |
           static_cast<std::uint32_t>(t.minute & 0x3F) << 20 | static_cast<std::uint32_t>(t.second & 0x3F) << 26;
}

DateTimeParts UnpackTime(std::uint32_t packed)
{
    DateTimeParts t;
    // Fields are not validated: a month of 0 or 13 to 15 passes through, and a second of 63 is the
    // low-battery mark.
    t.year = 2000 + static_cast<int>(packed & 0x3F);
    t.month = static_cast<int>(packed >> 6 & 0x0F);
    t.day = static_cast<int>(packed >> 10 & 0x1F);
    t.hour = static_cast<int>(packed >> 15 & 0x1F);
    t.minute = static_cast<int>(packed >> 20 & 0x3F);
    t.second = static_cast<int>(packed >> 26 & 0x3F);
    return t;
}

std::uint32_t PackedTimeFromBytes(std::span<const std::uint8_t, kPackedTimeLength> b)
{
    // Most significant byte first.
    return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
           static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}

void PackedTimeToBytes(std::uint32_t packed, std::span<std::uint8_t, kPackedTimeLength> b)
{
    for (std::size_t i = 0; i < kPackedTimeLength; ++i)
        b[i] = static_cast<std::uint8_t>(packed >> (8 * (kPackedTimeLength - 1 - i)));
}

std::string HexText(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const std::uint8_t byte : bytes) {
        // Spaces go only between bytes, giving "06 02" rather than a trailing blank.
        if (!text.empty())
            text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::string ScannerTimeText(const DateTimeParts& t)
{
    // Hours beyond the clock's range stay as they are, so that they still read as invalid.
    int hour = t.hour;
    std::string marker = "AM";
    if (hour >= 0 && hour <= 23) {
        marker = hour >= 12 ? "PM" : "AM";
        // Hour 0 becomes 12 AM, 12 becomes 12 PM, 13 becomes 01 PM.
        hour = hour % 12 == 0 ? 12 : hour % 12;
    }
    return ZeroPad(hour, 2) + ":" + ZeroPad(t.minute, 2) + ":" + ZeroPad(t.second, 2) + " " + marker + " " +
           ZeroPad(t.month, 2) + "/" + ZeroPad(t.day, 2) + "/" + ZeroPad(t.year - 2000, 2);
}

bool ScanMarksBatteryLow(std::span<const std::uint8_t> record)
{
    // A record shorter than length byte plus minimum rest has no time to read.
    if (record.size() < 1 + kMinimumRecordRest)
        return false;
    return UnpackTime(PackedTimeFromBytes(record.last<kPackedTimeLength>())).second == kScanSecondBatteryLow;
}

void WriteTimeStampText(std::span<const std::uint8_t, kPackedTimeLength> packedTime, std::span<char> text)
{
    // An empty buffer receives nothing, not even a terminator.
    if (text.empty())
        return;
    DateTimeParts time = UnpackTime(PackedTimeFromBytes(packedTime));
    if (time.second == kScanSecondBatteryLow)
        time.second = 0;
    const std::string formatted = ScannerTimeText(time);
    // One character is kept for the terminator, so a 10-char buffer gets at most 9 characters.
    const std::size_t length = std::min(formatted.size(), text.size() - 1);
    std::copy_n(formatted.begin(), length, text.begin());
    text[length] = '\0';
}

std::array<std::uint8_t, kTimeLength> ClockBytes(const DateTimeParts& t)
{
    // Only the year is masked; other fields are narrowed to a byte as they are.
    return {static_cast<std::uint8_t>(t.second), static_cast<std::uint8_t>(t.minute),
            static_cast<std::uint8_t>(t.hour),   static_cast<std::uint8_t>(t.day),
            static_cast<std::uint8_t>(t.month),  static_cast<std::uint8_t>((t.year - 2000) & 0xFF)};
}

DateTimeParts ClockFromBytes(std::span<const std::uint8_t, kTimeLength> b)
{
    // Reverses ClockBytes' order; the last field is left 0.
    return {2000 + b[5], b[4], b[3], b[2], b[1], b[0], 0};
}

} // namespace barvik::cs1504
