#include "download/Cs1504Protocol.h"
#include "download/ScannerTime.h"

#include <gtest/gtest.h>

namespace barvik::cs1504 {
namespace {

TEST(Cs1504Protocol, CrcTestVectorAndInterrogateFrame)
{
    const Bytes bytes{0x01, 0x02, 0x00};
    EXPECT_EQ(Crc16(bytes), 0x9FDE);
    EXPECT_EQ(BuildFrame(kInterrogate, {}), (Bytes{0x01, 0x02, 0x00, 0x9F, 0xDE}));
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
    EXPECT_EQ(TimeStampToDateTime(ScannerTimeText({2024, 13, 7, 25, 0, 0, 0})), 0); // stays invalid
}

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
    noClosingZero[2] = 0x01;
    Bytes shortRecord = id;
    shortRecord.insert(shortRecord.end(), {4, 0x16, 1, 2, 3});

    struct Case { const char* name; std::uint8_t command; Bytes bytes; FrameState state; };
    const Case cases[] = {
        {"clear acknowledged", kClearBarcodes, Answer({}), FrameState::Complete},
        {"half an answer", kClearBarcodes, {0x06, 0x02, 0x00}, FrameState::Incomplete},
        {"nothing yet", kInterrogate, {}, FrameState::Incomplete},
        {"wrong first byte", kInterrogate, {0x15}, FrameState::Invalid},
        {"wrong second byte", kInterrogate, {0x06, 0x03}, FrameState::Invalid},
        {"missing closing 00", kClearBarcodes, noClosingZero, FrameState::Invalid},
        {"barcodes", kGetBarcodes, goodBarcodes, FrameState::Complete},
        {"barcodes without CRC yet", kGetBarcodes, Bytes(goodBarcodes.begin(), goodBarcodes.end() - 2),
         FrameState::Incomplete},
        {"barcodes with wrong CRC", kGetBarcodes, wrongCrc, FrameState::Invalid},
        {"record shorter than 5 bytes", kGetBarcodes, BuildFrame(kAcknowledge, shortRecord), FrameState::Invalid},
        {"unknown command", 0x42, Answer({}), FrameState::Invalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAnswer(c.command, c.bytes).state, c.state) << c.name;
    EXPECT_EQ(CheckAnswer(kGetBarcodes, goodBarcodes).length, goodBarcodes.size());

    Bytes endless{0x06, 0x02};
    endless.resize(kMaxFrameLength + 10, 0xFF);
    EXPECT_EQ(CheckAnswer(kGetBarcodes, endless).state, FrameState::Invalid);
}

TEST(Cs1504Protocol, CommandsAreCheckedByTheirStructure)
{
    const Bytes setTime = BuildFrame(kSetTime, Bytes{0x06, 9, 5, 14, 7, 3, 24});
    EXPECT_EQ(CheckCommand(setTime).state, FrameState::Complete);
    EXPECT_EQ(CheckCommand(setTime).length, 12u);
    EXPECT_EQ(CheckCommand(Bytes(setTime.begin(), setTime.begin() + 8)).state, FrameState::Incomplete);
    EXPECT_EQ(CheckCommand(BuildFrame(kInterrogate, {})).state, FrameState::Complete);
    EXPECT_EQ(CheckCommand(Bytes{0x01, 0x07}).state, FrameState::Invalid);
}

TEST(Cs1504Protocol, RecordsAreSplitWholeOrNotAtAll)
{
    const Bytes two{6, 0x16, 'A', 1, 2, 3, 4, 5, 0x16, 9, 9, 9, 9};
    const auto records = SplitRecords(two);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0], (Bytes{6, 0x16, 'A', 1, 2, 3, 4}));
    EXPECT_FALSE(SplitRecords(Bytes{9, 0x16, 'A', 1, 2})); // runs past the data
    EXPECT_FALSE(SplitRecords(Bytes{3, 0x16, 1, 2}));      // shorter than its minimum
    EXPECT_TRUE(SplitRecords(Bytes{})->empty());
}

} // namespace
} // namespace barvik::cs1504
