/*
 * Tests the CS1504 scanner protocol helpers against fixed bytes. Frames are built with their
 * CRC-16, answers and commands are checked frame by frame, and a RecordWalk lets a check resume as
 * bytes arrive. Times are packed into 32 bits, laid out as clock bytes, and written and read as
 * the scanner's 12-hour text. Barcode records are encoded and split. Most tests are tables of
 * cases, with each failure message naming its case.
 */
#include "download/Cs1504Protocol.h"
#include "download/ScannerTime.h"
#include "platform/Error.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace barvik::cs1504 {
namespace {

// The test vector, and frames that other programs for this scanner build, CRC included.
TEST(Cs1504Protocol, FramesAndTheirCrc)
{
    const Bytes bytes{0x01, 0x02, 0x00};
    // The CRC of 01 02 00 is 0x9FDE, and it closes the interrogate frame high byte first, as the
    // first row below shows.
    EXPECT_EQ(Crc16(bytes), 0x9FDE);
    struct Case { std::uint8_t first; Bytes data; const char* frame; };
    // Each frame is the first byte, 0x02, the data, a closing 0x00 and the two CRC bytes; with no
    // data that makes five bytes.
    const Case cases[] = {
        {kInterrogate, {}, "01 02 00 9F DE"},
        {kClearBarcodes, {}, "02 02 00 9F 2E"},
        {kGetTime, {}, "0A 02 00 5D AF"},
        {0x04, {0x01, 0x01}, "04 02 01 01 00 D7 7B"}, // set defaults, with one data byte in their reading
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexText(BuildFrame(c.first, c.data)), c.frame);
}

TEST(Cs1504Protocol, PackedTimeOverItsWholeRange)
{
    const DateTimeParts base{2024, 3, 7, 14, 5, 9, 0};
    const auto roundTrip = [](const DateTimeParts& t) {
        std::uint8_t bytes[4];
        PackedTimeToBytes(PackTime(t), bytes);
        const DateTimeParts back = UnpackTime(PackedTimeFromBytes(bytes));
        return back.year == t.year && back.month == t.month && back.day == t.day && back.hour == t.hour &&
               back.minute == t.minute && back.second == t.second;
    };
    // Each loop runs one field over its whole range with the others fixed, so every value in each
    // field's bits is round-tripped at least once.
    for (int year = 2000; year <= 2063; ++year)
        EXPECT_TRUE(roundTrip({year, 12, 31, 23, 59, 59, 0})) << year;
    for (int month = 1; month <= 12; ++month)
        EXPECT_TRUE(roundTrip({2063, month, base.day, base.hour, base.minute, base.second, 0})) << month;
    for (int day = 1; day <= 31; ++day)
        EXPECT_TRUE(roundTrip({2000, 1, day, 0, 0, 0, 0})) << day;
    for (int hour = 0; hour <= 23; ++hour)
        EXPECT_TRUE(roundTrip({2031, 6, 15, hour, 30, 30, 0})) << hour;
    for (int minute = 0; minute <= 59; ++minute)
        EXPECT_TRUE(roundTrip({2031, 6, 15, 12, minute, minute, 0})) << minute;
    // Bit layout from the lowest bit up: year, month, day, hour, minute, second.
    EXPECT_EQ(PackTime({2001, 1, 1, 1, 1, 1, 0}), 1u | 1u << 6 | 1u << 10 | 1u << 15 | 1u << 20 | 1u << 26);
}

TEST(Cs1504Protocol, ScannerTimeTextReadsBackAsTheSameTime)
{
    struct Case { DateTimeParts time; const char* text; };
    const Case cases[] = {
        {{2024, 3, 7, 14, 5, 9, 0}, "02:05:09 PM 03/07/24"},
        {{2000, 1, 1, 0, 30, 0, 0}, "12:30:00 AM 01/01/00"},
        {{2063, 12, 31, 12, 0, 0, 0}, "12:00:00 PM 12/31/63"},
        {{2010, 6, 5, 23, 59, 59, 0}, "11:59:59 PM 06/05/10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScannerTimeText(c.time), c.text);
        EXPECT_EQ(TimeStampToDateTime(c.text), EncodeDateTime(c.time)) << c.text;
    }
    // Month 13 and hour 25 give text that reads back as 0, not as some other time.
    EXPECT_EQ(TimeStampToDateTime(ScannerTimeText({2024, 13, 7, 25, 0, 0, 0})), 0); // stays invalid
}

// A scan second of 63 marks a low battery: the scan's time text takes second 0, never an impossible time.
TEST(Cs1504Protocol, LowBatteryMarkInAScanTime)
{
    struct Case { int second; bool marked; const char* text; };
    const Case cases[] = {
        {59, false, "02:05:59 PM 03/07/24"},
        {kScanSecondBatteryLow, true, "02:05:00 PM 03/07/24"},
    };
    for (const Case& c : cases) {
        // A record is a length byte, the 0x16 byte, the barcode and the four packed time bytes, so
        // the time is the last four bytes, which the span below picks out.
        const Bytes record = EncodeRecord(0x16, "42", {2024, 3, 7, 14, 5, c.second, 0});
        EXPECT_EQ(ScanMarksBatteryLow(record), c.marked) << c.second;
        char text[32];
        WriteTimeStampText(std::span<const std::uint8_t, kPackedTimeLength>(record.data() + record.size() - 4, 4), text);
        EXPECT_STREQ(text, c.text);
        EXPECT_NE(TimeStampToDateTime(text), 0);
    }
}

// An acknowledge frame with the given data, the shape of a scanner's answer.
Bytes Answer(std::initializer_list<std::uint8_t> data) { return BuildFrame(kAcknowledge, Bytes(data)); }

TEST(Cs1504Protocol, AnswersAreCheckedByTheirStructure)
{
    const Bytes id(8, 0x11);
    Bytes barcodes = id;
    barcodes.insert(barcodes.end(), {7, 0x16, '4', '2', 1, 2, 3, 4});
    const Bytes goodBarcodes = BuildFrame(kAcknowledge, barcodes);
    Bytes wrongCrc = goodBarcodes;
    wrongCrc.back() ^= 1;
    Bytes noClosingZero = Answer({});
    // Byte 2 of an empty answer is its closing 0x00.
    noClosingZero[2] = 0x01;
    Bytes shortRecord = id;
    shortRecord.insert(shortRecord.end(), {4, 0x16, 1, 2, 3});

    Bytes clearWrongCrc = Answer({});
    clearWrongCrc.back() ^= 1;
    const auto prefix = [&](std::size_t n) { return Bytes(goodBarcodes.begin(), goodBarcodes.begin() + static_cast<std::ptrdiff_t>(n)); };

    // length: the whole frame's when complete, the least it can still have when incomplete.
    struct Case { const char* name; std::uint8_t command; Bytes bytes; FrameState state; std::size_t length; };
    const Case cases[] = {
        {"clear acknowledged", kClearBarcodes, Answer({}), FrameState::Complete, 5},
        {"half an answer", kClearBarcodes, {0x06, 0x02, 0x00}, FrameState::Incomplete, 5},
        {"nothing yet", kInterrogate, {}, FrameState::Incomplete, 23},
        {"wrong first byte", kInterrogate, {0x15}, FrameState::Invalid, 0},
        {"wrong second byte", kInterrogate, {0x06, 0x03}, FrameState::Invalid, 0},
        {"missing closing 00", kClearBarcodes, noClosingZero, FrameState::Invalid, 0},
        {"clear with wrong CRC", kClearBarcodes, clearWrongCrc, FrameState::WrongCrc, 5},
        {"barcodes", kGetBarcodes, goodBarcodes, FrameState::Complete, goodBarcodes.size()},
        {"barcodes, device ID only", kGetBarcodes, prefix(10), FrameState::Incomplete, 13},
        {"barcodes, a record begun", kGetBarcodes, prefix(11), FrameState::Incomplete, 21},
        {"barcodes without CRC yet", kGetBarcodes, prefix(goodBarcodes.size() - 2), FrameState::Incomplete,
         goodBarcodes.size()},
        {"barcodes with wrong CRC", kGetBarcodes, wrongCrc, FrameState::WrongCrc, goodBarcodes.size()},
        {"record shorter than 5 bytes", kGetBarcodes, BuildFrame(kAcknowledge, shortRecord), FrameState::Invalid, 0},
        {"unknown command", 0x42, Answer({}), FrameState::Invalid, 0},
    };
    for (const Case& c : cases) {
        const FrameCheck check = CheckAnswer(c.command, c.bytes);
        EXPECT_EQ(check.state, c.state) << c.name;
        if (c.state != FrameState::Invalid) {
            EXPECT_EQ(check.length, c.length) << c.name;
        }
    }

    Bytes endless{0x06, 0x02};
    // Filling to past kMaxFrameLength with 0xFF must fail as invalid rather than stay incomplete.
    endless.resize(kMaxFrameLength + 10, 0xFF);
    EXPECT_EQ(CheckAnswer(kGetBarcodes, endless).state, FrameState::Invalid);
}

// A get-barcodes answer checked piece by piece with one walk gives what a check of all bytes so far
// gives, and counts the records that have come whole: records of 8, 256 and 6 bytes end at the
// bytes 18, 274 and 280 of the frame.
TEST(Cs1504Protocol, ResumedWalkAgreesWithAFreshCheckAndCountsWholeRecords)
{
    Bytes data(8, 0x11);
    for (const std::string& barcode : {std::string("42"), std::string(kMaxBarcodeLength, '7'), std::string()}) {
        const Bytes record = EncodeRecord(0x16, barcode, {2024, 3, 7, 14, 5, 9, 0});
        data.insert(data.end(), record.begin(), record.end());
    }
    const Bytes sound = BuildFrame(kAcknowledge, data);
    // 283 = 2 header + 8 ID + 8 + 256 + 6 record bytes + 0x00 + 2 CRC; the record ends 18, 274 and
    // 280 follow from this.
    ASSERT_EQ(sound.size(), 283u);
    Bytes wrongCrc = sound;
    wrongCrc.back() ^= 1;
    Bytes brokenLength = sound;
    // Byte 274 is where the third record begins, so only two whole records are ever seen.
    brokenLength[274] = 4; // the third record's length byte: shorter than any record
    const std::size_t recordEnds[] = {18, 274, 280};
    const auto wholeAt = [&recordEnds](std::size_t received) {
        return static_cast<std::size_t>(std::count_if(std::begin(recordEnds), std::end(recordEnds),
                                                      [received](std::size_t end) { return end <= received; }));
    };

    struct Case { const char* name; const Bytes& frame; std::size_t lastWhole; FrameState last; };
    const Case cases[] = {
        {"sound", sound, 3, FrameState::Complete},
        {"wrong CRC", wrongCrc, 3, FrameState::WrongCrc},
        {"broken length byte", brokenLength, 2, FrameState::Invalid},
    };
    for (const Case& c : cases) {
        // Pieces from one byte up to the whole frame at once, so the walk resumes from many
        // different cut points.
        for (const std::size_t pieceSize : {1u, 7u, 100u, 283u}) {
            RecordWalk walk;
            FrameCheck check{FrameState::Incomplete, 0};
            // Feeds ever longer prefixes of the frame until the check leaves Incomplete, and
            // compares each resumed result with a fresh check of the same prefix.
            for (std::size_t received = 0; check.state == FrameState::Incomplete;) {
                received = std::min(c.frame.size(), received + pieceSize);
                const std::span<const std::uint8_t> prefix(c.frame.data(), received);
                check = CheckAnswer(kGetBarcodes, prefix, walk);
                const FrameCheck fresh = CheckAnswer(kGetBarcodes, prefix);
                const std::string where = std::string(c.name) + ", " + std::to_string(pieceSize) + " at a time, " +
                                          std::to_string(received) + " bytes";
                ASSERT_EQ(check.state, fresh.state) << where;
                if (check.state != FrameState::Invalid) {
                    EXPECT_EQ(check.length, fresh.length) << where;
                    EXPECT_EQ(walk.WholeRecords(received), wholeAt(received)) << where;
                }
            }
            EXPECT_EQ(check.state, c.last) << c.name << ", " << pieceSize << " at a time";
            EXPECT_EQ(walk.WholeRecords(c.frame.size()), c.lastWhole) << c.name << ", " << pieceSize << " at a time";
        }
    }
}

TEST(Cs1504Protocol, CommandsAreCheckedByTheirStructure)
{
    // Data is 0x06 then second, minute, hour, day, month and the two-digit year, so the frame is 2
    // + 7 + 1 + 2 = 12 bytes.
    const Bytes setTime = BuildFrame(kSetTime, Bytes{0x06, 9, 5, 14, 7, 3, 24});
    EXPECT_EQ(CheckCommand(setTime).state, FrameState::Complete);
    EXPECT_EQ(CheckCommand(setTime).length, 12u);
    EXPECT_EQ(CheckCommand(Bytes(setTime.begin(), setTime.begin() + 8)).state, FrameState::Incomplete);
    EXPECT_EQ(CheckCommand(BuildFrame(kInterrogate, {})).state, FrameState::Complete);
    // A second byte of 0x07 instead of 0x02 makes the command invalid at once.
    EXPECT_EQ(CheckCommand(Bytes{0x01, 0x07}).state, FrameState::Invalid);
}

TEST(Cs1504Protocol, ClockBytesCarryTheYearsUpTo2255)
{
    const auto bytes = ClockBytes({2255, 12, 31, 23, 59, 58, 0});
    // The bytes run second, minute, hour, day, month, then the year minus 2000, which fits one
    // byte up to 2255.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), (Bytes{58, 59, 23, 31, 12, 255}));
    const DateTimeParts back = ClockFromBytes(bytes);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", back), "2255-12-31 23:59:58");
    // 2256 gives 256, which one byte cannot hold, so the year byte wraps to 0.
    EXPECT_EQ(ClockBytes({2256, 1, 1, 0, 0, 0, 0})[5], 0); // wraps round
}

TEST(Cs1504Protocol, RecordsCarryBarcodesUpToTheLengthByte)
{
    const Bytes longest = EncodeRecord(0x16, std::string(kMaxBarcodeLength, 'x'), {2024, 3, 7, 14, 5, 9, 0});
    // 256 bytes = length byte + 0x16 + barcode + 4 time bytes, so a barcode of kMaxBarcodeLength
    // (250) bytes gives a length byte of 255, the largest one byte can hold.
    EXPECT_EQ(longest.size(), 256u);
    EXPECT_EQ(longest[0], 255);
    // One more barcode byte would need a length byte of 256, so EncodeRecord throws Error.
    EXPECT_THROW(EncodeRecord(0x16, std::string(kMaxBarcodeLength + 1, 'x'), {2024, 3, 7, 14, 5, 9, 0}), Error);
    EXPECT_EQ(HexText(Bytes{0x06, 0x02, 0x00, 0xAB}), "06 02 00 AB");
}

TEST(Cs1504Protocol, RecordsAreSplitWholeOrNotAtAll)
{
    // The length byte counts the bytes after itself: 6 covers 0x16, 'A' and four time bytes,
    // making a 7-byte record. The second record's 5 covers 0x16 and the time only, an empty
    // barcode.
    const Bytes two{6, 0x16, 'A', 1, 2, 3, 4, 5, 0x16, 9, 9, 9, 9};
    const auto records = SplitRecords(two);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0], (Bytes{6, 0x16, 'A', 1, 2, 3, 4}));
    // A length of 9 asks for more bytes than follow, so no records are returned at all, not even
    // partial ones.
    EXPECT_FALSE(SplitRecords(Bytes{9, 0x16, 'A', 1, 2})); // runs past the data
    EXPECT_FALSE(SplitRecords(Bytes{3, 0x16, 1, 2}));      // shorter than its minimum
    // Empty data splits into an empty list, not a failure.
    EXPECT_TRUE(SplitRecords(Bytes{})->empty());
}

} // namespace
} // namespace barvik::cs1504
