/*
 * Checks how scanner time texts (12-hour clock, month/day/year) and log time texts
 * (day.month.year, 24-hour clock) are cut into date parts, validated, turned into one another and
 * into the Linear date, and how a scripted scanner packet becomes a record. Parts renders
 * DateTimeParts as text, so each case compares as one string.
 */
#include "download/ScannerTime.h"
#include "download/SymbolData.h"
#include "download/TextTimeRules.h"
#include "platform/FormatSettings.h"
#include "support/ScriptedDriver.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

std::string Parts(const DateTimeParts& t)
{
    return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + " " +
           std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second);
}

// Goes through ScanTimeOf, so it shows the Linear date built from a log time text rather than a
// scanner text.
std::string LinearDate(const std::string& timeStamp)
{
    std::string text;
    AppendLinearDate(text, ScanTimeOf(timeStamp));
    return text;
}

TEST(ParseScannerTime, CutsThePiecesAtTheirSeparators)
{
    struct Case { const char* text; const char* parts; };
    // Twelve at AM gives hour 0 and at PM stays 12; "02 PM" gives 14, while "13 PM" stays 13.
    // Missing or unreadable pieces stay at year 2000 and zero for the rest.
    const Case cases[] = {
        {"02:05:09 PM 03/07/24", "2024-3-7 14:5:9"},
        {"12:30:00 AM 03/07/24", "2024-3-7 0:30:0"},
        {"12:30:00 PM 03/07/24", "2024-3-7 12:30:0"},
        {"11:59:59 pm 03/07/24", "2024-3-7 23:59:59"},
        {"02:05:09 PM 03/07/0024", "2024-3-7 14:5:9"},
        {" 2:5 :9 PM 3 / 7 / 24 ", "2024-3-7 14:5:9"},
        {"2: 5: 9 PM 03/07/24", "2024-0-7 2:5:0"}, // the second ends at the first blank
        {"", "2000-0-0 0:0:0"},
        {"xx:yy:zz AM aa/bb/cc", "2000-0-0 0:0:0"},
        {"10:30", "2000-0-0 10:30:0"},
        {"10:30:15 AM 03", "2000-3-0 10:30:15"},
        {"13:00:00 PM 01/01/24", "2024-1-1 13:0:0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parts(ParseScannerTime(c.text)), c.parts) << '"' << c.text << '"';
}

TEST(ScannerTime, LogTimeTextsAndConversions)
{
    EXPECT_TRUE(IsLogTimeText("07.03.2024 14:05:09"));
    // Only the positions of the dots and the blank are checked, not the digits, so letters pass
    // too.
    EXPECT_TRUE(IsLogTimeText("07.03.2024 14.05.09")); // any time separator
    EXPECT_TRUE(IsLogTimeText("ab.cd.efgh ij:kl:mn"));
    EXPECT_FALSE(IsLogTimeText("07/03/2024 14:05:09"));
    EXPECT_FALSE(IsLogTimeText("7.03.2024 14:05:09"));

    // Invalid dates (month 13, February 30), letters and the empty text all give 0.
    EXPECT_EQ(TimeStampToDateTime("07.03.2024 14.05.09"), EncodeDateTime({2024, 3, 7, 14, 5, 9, 0}));
    EXPECT_EQ(TimeStampToDateTime("ab.cd.efgh ij:kl:mn"), 0);
    EXPECT_EQ(TimeStampToDateTime("02:05:09 PM 13/07/24"), 0);
    EXPECT_EQ(TimeStampToDateTime("02:05:09 PM 02/30/24"), 0);
    EXPECT_EQ(TimeStampToDateTime(""), 0);

    struct Case { const char* log; const char* scanner; };
    // Noon in the log becomes "00:00:00 PM" and midnight "00:00:00 AM", with a four-digit year;
    // the loop checks that both texts give the same time.
    const Case cases[] = {
        {"07.03.2024 14:05:09", "02:05:09 PM 03/07/0024"},
        {"07.03.2024 12:00:00", "00:00:00 PM 03/07/0024"},
        {"07.03.2024 00:00:00", "00:00:00 AM 03/07/0024"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test::ToScannerTimeText(c.log), c.scanner);
        EXPECT_EQ(TimeStampToDateTime(c.scanner), TimeStampToDateTime(c.log)) << c.log;
        EXPECT_EQ(Parts(ScanTimeOf(c.log)), Parts(ParseScannerTime(c.scanner))) << c.log;
    }
    // A text already in scanner form comes back unchanged.
    EXPECT_EQ(test::ToScannerTimeText("02:05:09 PM 03/07/24"), "02:05:09 PM 03/07/24");
    // An hour of 24 or more in a log time text comes back from its scanner time text 12 less.
    EXPECT_EQ(test::ToScannerTimeText("07.03.2024 30:05:09"), "18:05:09 PM 03/07/0024");
    // ScanTimeOf agrees with the scanner text: 30 becomes 18.
    EXPECT_EQ(Parts(ScanTimeOf("07.03.2024 30:05:09")), "2024-3-7 18:5:9");

    struct DateCase { const char* timeStamp; const char* date; };
    // The Linear date is day/month/year-hour:minute without seconds; month 0 and day -1 are passed
    // on unchecked, the day padded as "-01".
    const DateCase dates[] = {
        {"02:05:09 PM 03/07/24", "07/03/2024-14:05"},
        {"02:05:09 PM 00/07/24", "07/00/2024-14:05"},
        {"07.03.2024 14:05:09", "07/03/2024-14:05"},
        {"07.03.0024 00:00:00", "07/03/0024-00:00"},
        {"-1.03.2024 14:05:09", "-01/03/2024-14:05"},
    };
    for (const DateCase& c : dates) {
        EXPECT_EQ(test::FormatLinearDate(test::ToScannerTimeText(c.timeStamp)), c.date) << c.timeStamp;
        EXPECT_EQ(LinearDate(c.timeStamp), c.date) << c.timeStamp;
    }
}

TEST(ScannerTime, LogTimeFollowsTheTimeSeparator)
{
    // The separator is a global setting, so the saved copy is put back at the end, even after a
    // failed EXPECT.
    const TFormatSettings saved = FormatSettings();
    FormatSettings().TimeSeparator = ".";
    EXPECT_EQ(FormatLogTime({2024, 3, 7, 14, 5, 9, 0}), "07.03.2024 14.05.09");
    FormatSettings() = saved;
}

TEST(RecordFromPacket, TakesBarcodeAndTime)
{
    test::ScriptedDriver driver;
    const DateTimeParts time{2024, 3, 7, 14, 5, 9, 0};
    struct Case { std::string barcode; std::string raw; std::string record; };
    // Leading zeros go from the record but stay in raw, so "0" leaves an empty barcode; the byte
    // 0xC4 comes back as "Ä" in both.
    const Case cases[] = {
        {"0042", "0042", "42"}, {"0", "0", ""}, {"", "", ""}, {"31234", "31234", "31234"}, {"10203", "10203", "10203"},
        {"\xC4" "0", "Ä0", "Ä0"},
    };
    for (const Case& c : cases) {
        cs1504::Bytes packet = test::ScriptedDriver::Packet(c.barcode, time);
        const auto length = static_cast<std::int32_t>(packet.size());
        // The buffer is padded to its full size while length keeps the real packet length, as a
        // read from the port would leave it.
        packet.resize(kPacketBufferSize);
        std::string raw;
        const TSymbolData record = RecordFromPacket(driver, packet, length, 42, raw);
        EXPECT_EQ(raw, c.raw);
        EXPECT_EQ(record.Barcode, c.record);
        EXPECT_EQ(record.PersonNumber, 42);
        EXPECT_EQ(Parts(record.Time), "2024-3-7 14:5:9");
    }
}

} // namespace
} // namespace barvik
