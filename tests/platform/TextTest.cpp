/*
 * Tests the Windows-1252 conversions, case-insensitive comparison and case mapping, integer
 * parsing, trimming and line handling, and FormatText. FormatText must keep any placeholder it
 * cannot fill rather than throw.
 */
#include "platform/Cp1252.h"
#include "platform/TextCompare.h"
#include "platform/TextFormat.h"
#include "platform/TextUtils.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

// All 256 bytes survive, including the five that Windows-1252 leaves undefined, which decode to
// the control characters of the same value.
TEST(Cp1252, EveryByteSurvivesDecodeAndEncode)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(EncodeCp1252(DecodeCp1252(all)), all);
}

TEST(Cp1252, MapsTheGermanLettersAndTheEuroSign)
{
    EXPECT_EQ(DecodeCp1252("\xC4\xD6\xDC\xE4\xF6\xFC\xDF\x80"), "ÄÖÜäöüß€");
    EXPECT_EQ(EncodeCp1252("Geräte €"), "Ger\xE4te \x80");
    EXPECT_EQ(DecodeCp1252("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
}

TEST(Cp1252, WritesQuestionMarkForWhatItCannotHold)
{
    // Each character outside Windows-1252 gives one '?', whether it takes three or four bytes in
    // UTF-8.
    EXPECT_EQ(EncodeCp1252("a€b\u4E2D\U0001F600c"), "a\x80" "b??c");
    // An invalid byte and a sequence cut off at the end also give one '?' each.
    EXPECT_EQ(EncodeCp1252("x\xFFy\xC3"), "x?y?");
}

TEST(TextCompare, FoldsWindows1252Letters)
{
    struct Case { const char* a; const char* b; bool same; };
    // Folding maps one letter to one letter, so ß is not expanded to SS. × and ÷ differ by 0x20
    // like a case pair but are not folded.
    const Case cases[] = {
        {"Allgemein", "ALLGEMEIN", true}, {"VerbindeÜberTPC", "verbindeüBERtpc", true},
        {"Šťastný", "šťastný", true},    {"ŒUVRE", "œuvre", true}, {"Ÿ", "ÿ", true},
        {"Straße", "STRASSE", false},     {"a", "ab", false},         {"×", "÷", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    // ß stays unchanged because it has no single upper-case letter.
    EXPECT_EQ(AnsiUpperCase("grüße"), "GRÜßE");
    EXPECT_EQ(AnsiLowerCase("ÄRGER"), "ärger");
}

TEST(TextUtils, IntegerReading)
{
    struct Case { const char* text; std::optional<std::int32_t> value; };
    // $, 0x and X mark hex. Leading spaces are skipped, but a tab or a trailing space fails. Up to
    // eight hex digits wrap into int32, so $FFFFFFFF is -1, while decimal text out of range fails.
    // Leading zeros stay decimal: 0815 is 815.
    const Case cases[] = {
        {"42", 42},          {"  -17", -17},     {"+5", 5},          {"$FF", 255},
        {"0x1A", 26},        {"X10", 16},        {"-$10", -16},      {"$FFFFFFFF", -1},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},     {"2147483648", std::nullopt},
        {"99999999999", std::nullopt}, {"", std::nullopt}, {" ", std::nullopt}, {"42 ", std::nullopt},
        {"12a", std::nullopt}, {"$123456789", std::nullopt}, {"0x", std::nullopt}, {"-", std::nullopt},
        {"\t5", std::nullopt}, {"0815", 815},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TryStrToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextUtils, TrimAndLines)
{
    // The length 9 cuts off the final newline. Trim removes control characters such as \x01 and \r
    // as well as blanks.
    EXPECT_EQ(Trim(std::string(" \t\x01 a b \r\n", 9)), "a b");
    // Lines break at CRLF, CR or LF. A final line break adds no empty line, so "a\r\n\r\n" gives a
    // and one empty line, and JoinLinesCrLf turns that back into the same text.
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (StringList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n\r\n"), (StringList{"a", ""}));
    EXPECT_EQ(JoinLinesCrLf({"a", ""}), "a\r\n\r\n");
    // The sign stays in front of the padding, and a longer number is never cut.
    EXPECT_EQ(ZeroPad(42, 6), "000042");
    EXPECT_EQ(ZeroPad(-42, 6), "-000042");
    EXPECT_EQ(ZeroPad(1234567, 6), "1234567");
}

TEST(TextFormat, FillsPlainAndPositionalPlaceholders)
{
    EXPECT_EQ(FormatText("Die DeviceID %s ist keiner Person zugeordnet", {"1A"}),
              "Die DeviceID 1A ist keiner Person zugeordnet");
    // %n:s takes argument n. A plain %s continues after the last argument used, so %1:s, %0:s, %s
    // gives b, a, b. %% gives %, and %5:s without a sixth argument stays as written.
    EXPECT_EQ(FormatText("Person %0:s: %1:s Barcodes", {"42", "3"}), "Person 42: 3 Barcodes");
    EXPECT_EQ(FormatText("%1:s vor %0:s, dann %s", {"a", "b", "c"}), "b vor a, dann b");
    EXPECT_EQ(FormatText("100%% %s %5:s", {"x"}), "100% x %5:s");
}

// A translated template comes from a file that anyone in the group may edit: whatever its
// placeholders, the message comes out, never an exception.
TEST(TextFormat, KeepsPlaceholdersWithoutAnArgumentAsTheyStand)
{
    // Indices too large for 64 bits, just past 32 bits, without a matching argument or without
    // digits are kept as written. Parsing goes on after them, so the following %0:s or %s is still
    // filled.
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"P %99999999999999999999:s", "P %99999999999999999999:s"},
        {"P %18446744073709551615:s %0:s", "P %18446744073709551615:s 42"},
        {"P %4294967296:s", "P %4294967296:s"},
        {"P %1:s", "P %1:s"},
        {"P %:s %s", "P %:s 42"},
        {"%", "%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(c.pattern, {"42"}), c.expected) << c.pattern;
}

} // namespace
} // namespace barvik
