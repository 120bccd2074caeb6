/*
 * Checks the Linear line builder and the device mapping look-ups against fixed expected texts.
 * Records go through TLinearLineBuilder into Windows-1252 bytes; BuildLinearLines checks those
 * bytes, then decodes and splits them for comparison. The width test measures decoded lines again
 * in bytes. The mapping tests hold the list look-up, the prebuilt index, the entry search and the
 * device id texts to the same expected answers.
 */
#include "download/DeviceMapping.h"
#include "download/LinearLines.h"
#include "download/ScannerTime.h"
#include "download/TextTimeRules.h"
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

// A scan of person at 14:05:00 on 7 March 2024 plus offset seconds.
TSymbolData Scan(const std::string& barcode, std::int32_t person, int offset = 0)
{
    // The encoded time counts thousandths of a second, so offset 61 adds 61000 and lands on
    // 14:06:01.
    return {barcode, person, DecodeDateTime(EncodeDateTime({2024, 3, 7, 14, 5, 0, 0}) + offset * 1000LL)};
}

// A scan with the time of a time stamp text.
TSymbolData At(const std::string& barcode, std::int32_t person, const std::string& timeStamp)
{
    // ScanTimeOf keeps even an invalid text such as month 00, which the invalid-time case below
    // relies on.
    return {barcode, person, ScanTimeOf(timeStamp)};
}

// The Linear lines of the records as text, and the same lines by the text rules, which must agree.
StringList BuildLinearLines(const std::vector<TSymbolData>& records)
{
    std::string bytes;
    TLinearLineBuilder builder(bytes);
    for (const TSymbolData& record : records)
        builder.Add(record);
    builder.Finish();
    // The builder's own line count must match the CRLF-separated lines of the raw bytes.
    EXPECT_EQ(builder.Lines(), SplitLines(bytes).size());
    // Every line, the last included, ends in CRLF; no records means no bytes at all.
    EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n"));
    // Decoding first turns each byte of 0x80 and above into its character, so expected lines can
    // be written as text.
    return SplitLines(DecodeCp1252(bytes));
}

TEST(LinearLines, GroupsAndLayout)
{
    // The first case shows the layout: code, the date and minute of the group's first scan, 1 plus
    // the person in six digits, 3 plus the latest 3-barcode padded with zeros on the right, and 2
    // plus the latest 2-number in six digits; "31234" becomes "3123400000000000" and "217" becomes
    // "2000017".
    struct Case { const char* name; std::vector<TSymbolData> records; StringList lines; };
    // Scans at 0, 60 and 120 seconds form one line, so each gap is measured from the scan before;
    // 61 seconds or a change of person starts another line.
    const Case cases[] = {
        {"the example", {At("31234", 42, "02:05:09 PM 03/07/24"), At("217", 42, "02:05:30 PM 03/07/24")},
         {"AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00"}},
        {"60 seconds apart is one group", {Scan("1", 7), Scan("2", 7, 60), Scan("3", 7, 120)},
         {"AB-07/03/2024-14:05-1000007-3000000000000000-2000000-00-00"}},
        {"61 seconds apart are two", {Scan("1", 7), Scan("2", 7, 61)},
         {"AB-07/03/2024-14:05-1000007-3000000000000000-2000000-00-00",
          "AB-07/03/2024-14:06-1000007-3000000000000000-2000000-00-00"}},
        {"persons alternating", {Scan("1", 1), Scan("1", 2, 1), Scan("1", 1, 2)},
         {"AB-07/03/2024-14:05-1000001-3000000000000000-2000000-00-00",
          "AB-07/03/2024-14:05-1000002-3000000000000000-2000000-00-00",
          "AB-07/03/2024-14:05-1000001-3000000000000000-2000000-00-00"}},
        {"LK clears the values", {Scan("3555", 5), Scan("2777777", 5, 1)},
         {"LK-07/03/2024-14:05-1000005-3000000000000000-2000000-00-00"}},
        {"LG", {Scan("2888888", 5)}, {"LG-07/03/2024-14:05-1000005-3000000000000000-2000000-00-00"}},
        {"AE", {Scan("2999999", 5)}, {"AE-07/03/2024-14:05-1000005-3000000000000000-2000000-00-00"}},
        {"later value replaces earlier", {Scan("25", 5), Scan("36", 5), Scan("27", 5, 1), Scan("38", 5, 2)},
         {"AB-07/03/2024-14:05-1000005-3800000000000000-2000007-00-00"}},
        {"3 alone", {Scan("3", 5)}, {"AB-07/03/2024-14:05-1000005-3000000000000000-2000000-00-00"}},
        {"field 7 longer than 15", {Scan("312345678901234567", 5)},
         {"AB-07/03/2024-14:05-1000005-312345678901234567-2000000-00-00"}},
        {"a line break in a barcode stays inside the line", {Scan("31\r\n2\n", 5)},
         {"AB-07/03/2024-14:05-1000005-31  2 0000000000-2000000-00-00"}},
        // Readers split lines on more than CR and LF (0x1C to 0x1E), or stop at 0x1A.
        {"every control byte becomes a blank", {Scan(std::string("3\x1C\x1A\x7F\t\x00x", 7), 5)},
         {"AB-07/03/2024-14:05-1000005-3     x000000000-2000000-00-00"}},
        {"2ABC gives 0", {Scan("2ABC", 5)}, {"AB-07/03/2024-14:05-1000005-3000000000000000-2000000-00-00"}},
        {"large and negative numbers", {Scan("21234567", -42)},
         {"AB-07/03/2024-14:05-1-000042-3000000000000000-21234567-00-00"}},
        {"invalid time forms a line of its own",
         {Scan("1", 9), At("2", 9, "02:05:09 PM 00/07/24"), Scan("3", 9, 1)},
         {"AB-07/03/2024-14:05-1000009-3000000000000000-2000000-00-00",
          "AB-07/00/2024-14:05-1000009-3000000000000000-2000000-00-00",
          "AB-07/03/2024-14:05-1000009-3000000000000000-2000000-00-00"}},
        {"the group date is its first scan's", {Scan("1", 3, 50), Scan("2", 3, 100)},
         {"AB-07/03/2024-14:05-1000003-3000000000000000-2000000-00-00"}},
        {"no records", {}, {}},
    };
    // Each case's name goes with its failure, so a broken rule names its case.
    for (const Case& c : cases)
        EXPECT_EQ(BuildLinearLines(c.records), c.lines) << c.name;
}

// Other programs read the Linear file by its columns: every width counts the file's characters, one
// Windows-1252 byte each, also for barcode bytes of 0x80 and above.
TEST(LinearLines, WidthsCountTheCharactersOfTheFile)
{
    // é and € are one byte each in the file but more than one in the decoded text, so the widths
    // below are not std::string sizes.
    const std::string e = DecodeCp1252("\xE9");   // é
    const std::string euro = DecodeCp1252("\x80"); // €
    const auto repeat = [](const std::string& text, int count) {
        std::string result;
        for (int i = 0; i < count; ++i)
            result += text;
        return result;
    };
    struct Case { const char* name; std::string barcode; std::string field7; };
    const Case cases[] = {
        {"0xE9", "3" + e, e + "00000000000000"},
        {"0x80", "3" + euro + "7", euro + "70000000000000"},
        {"fifteen characters", "3" + repeat(e, 15), repeat(e, 15)},
        {"60 x 0xE9", "3" + repeat(e, 60), repeat(e, 60)},
        {"cut after 99 characters", "3" + repeat(e, 120), repeat(e, 99)},
    };
    for (const Case& c : cases) {
        const StringList lines = BuildLinearLines({Scan(c.barcode, 42)});
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0], "AB-07/03/2024-14:05-1000042-3" + c.field7 + "-2000000-00-00") << c.name;
        // Field 7 is at least 15 bytes wide. The rest takes 43 bytes: 29 up to and including the 3
        // of field 7, and 14 from "-2000000" on.
        const std::size_t field7Width = std::max<std::size_t>(15, EncodeCp1252(c.field7).size());
        EXPECT_EQ(EncodeCp1252(lines[0]).size(), 43 + field7Width) << c.name;
    }
    // "3é" gives é plus 14 zeros, so 43 + 15 = 58 bytes, although the decoded line is longer.
    EXPECT_EQ(EncodeCp1252(BuildLinearLines({Scan("3" + e, 42)})[0]).size(), 58u);
}

TEST(DeviceMapping, LookupFollowsTheIntegerReadingAndTheFirstEntry)
{
    // The Linear line has six digits for the person: 0, negative and larger numbers are no person.
    const StringList mapping{"1a2003f100b=42", "1A2003F100B=43", "A=0",  "B=12a", "C= 42 ",
                             "D=-1",           "E=99999999999",  "F= 7", "G=",    "no equals sign",
                             "I=999999",       "J=1000000",      "K=-5", "L=2147483647"};
    struct Case { const char* id; std::int32_t person; };
    // Ids match without regard to case, and the first match wins, so "1A2003F100B" gets 42, not
    // 43. Leading blanks before the digits are accepted, so " 7" gives 7. "12a", " 42 ", "-1",
    // "0", an empty value and anything above 999999 give kNoPerson.
    const Case cases[] = {{"1A2003F100B", 42}, {"a", kNoPerson}, {"B", kNoPerson}, {"C", kNoPerson}, {"D", kNoPerson},
                          {"E", kNoPerson},    {"F", 7},         {"G", kNoPerson}, {"H", kNoPerson}, {"no equals sign", kNoPerson},
                          {"", kNoPerson},     {"I", 999999},    {"J", kNoPerson}, {"K", kNoPerson}, {"L", kNoPerson}};
    // The index, built once from the list, must answer every id as the list search does.
    const DeviceMappingIndex index(mapping); // the import's look-up gives the same answers
    for (const Case& c : cases) {
        EXPECT_EQ(LookupPerson(mapping, c.id), c.person) << c.id;
        EXPECT_EQ(index.Lookup(c.id), c.person) << c.id;
    }
}

TEST(DeviceMapping, TheEntryOfAnIdIsItsFirst)
{
    const StringList mapping{"no equals sign", "1a2003f100b=-5", "1A2003F100B=42"};
    // The first matching entry comes back as written, even when its value gives no person.
    EXPECT_EQ(MappingEntryOf(mapping, "1A2003F100B"), "1a2003f100b=-5");
    // A line without an equals sign is no entry, even when it equals the id.
    EXPECT_EQ(MappingEntryOf(mapping, "no equals sign"), "");
    EXPECT_EQ(MappingEntryOf(mapping, "B0B"), "");
}

TEST(DeviceMapping, DeviceIdWithoutLeadingZeros)
{
    const std::uint8_t id[] = {0x00, 0x00, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B, 0x00};
    // Only the first eight bytes appear, two hex digits each.
    EXPECT_EQ(DeviceIdHex(id), "000001A2003F100B");
    // The text drops the leading zeros, so "000001A2003F100B" becomes "1A2003F100B".
    EXPECT_EQ(DeviceIdText(id), "1A2003F100B");
    const std::uint8_t zeros[9] = {};
    EXPECT_EQ(DeviceIdText(zeros), "");
}

} // namespace
} // namespace barvik
