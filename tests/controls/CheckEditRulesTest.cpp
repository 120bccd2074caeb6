/*
 * Tests the checks behind an edit field, on German format settings and a fixed now of 15.06.2024
 * 07:05. NormalizeText completes a typed fragment per mode, taking missing date parts from now.
 * ValidateText runs that completion and returns the verdict together with the text to show.
 * FilterChar judges one keystroke against the text so far and can rewrite a date in place. The
 * thousands-separator helpers and CurrentDateTimeText are checked on their own.
 */
#include "controls/CheckEditRules.h"
#include "platform/Error.h"
#include "support/GermanFormats.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

const TFormatSettings kGerman = test::GermanFormats();
// Year, month, day, hour, minute and second, then a last field the tests leave at 0, as the
// morning case below shows through 07:05:09.
const DateTimeParts kNow{2024, 6, 15, 7, 5, 0, 0};

// Indexes by the mode's value, so the names must stay in tCheckMode's order.
const char* ModeName(tCheckMode mode)
{
    static const char* const names[] = {"cNone", "cInteger", "cReal", "cDate", "cTime", "cHHMM", "cHHMMDuration"};
    return names[mode];
}

struct Completion {
    tCheckMode mode;
    const char* typed;
    const char* completed;
};

// Times split only at 4 or 6 digits and leave the hour unpadded after a colon. Hours-and-minutes
// pads both parts and keeps two minute digits (12:345 gives 12:34). The duration mode takes a
// minus sign and hours past 24, reading the last two digits as minutes (12530 gives 125:30).
TEST(NormalizeText, CompletesDatesTimesAndHoursByLength)
{
    // Dates without a separator go by length: 1 or 2 digits are the day, 4 digits are day and
    // month, and 6 or 8 digits are day, month and year; 3 and 5 digits stay as typed. Two-digit
    // years split across centuries: 85 gives 1985, while 79 and 5 give 2079 and 2005.
    const Completion cases[] = {
        // Dates without separator, by length; today is 15.06.2024.
        {cDate, "5", "05.06.2024"},
        {cDate, "15", "15.06.2024"},
        {cDate, "123", "123"},
        {cDate, "0501", "05.01.2024"},
        {cDate, "12345", "12345"},
        {cDate, "050185", "05.01.1985"},
        {cDate, "050179", "05.01.2079"},
        {cDate, "05012079", "05.01.2079"},
        {cDate, "", ""},
        // Dates with separators: missing parts from today, day and month clamped.
        {cDate, "5.", "05.06.2024"},
        {cDate, ".", "15.06.2024"},
        {cDate, "3.7", "03.07.2024"},
        {cDate, "1.1.85", "01.01.1985"},
        {cDate, "1.1.5", "01.01.2005"},
        {cDate, "31.2.2023", "28.02.2023"},
        {cDate, "31.2", "29.02.2024"},
        {cDate, "31.4", "30.04.2024"},
        {cDate, "0.13.2024", "01.12.2024"},
        {cDate, "1.1.12345", "1.1.12345"},
        // Letters pasted in are no date: the completion stops and the check fails.
        {cDate, "ab", "ab.6.2024"},
        {cDate, "5.x", "5.x"},
        {cDate, "0501ab", "0501ab"},
        // Years from 100 on stand as typed: 1.1.1850 is no 01.01.3750.
        {cDate, "1.1.1850", "01.01.1850"},
        {cDate, "1.1.100", "01.01.0100"},
        // Times.
        {cTime, "930", "930"},
        {cTime, "0930", "09:30:00"},
        {cTime, "093015", "09:30:15"},
        {cTime, "12345", "12345"},
        {cTime, "9", "9:00:00"},
        {cTime, "12", "12:00:00"},
        {cTime, "9:5", "9:05:00"},
        {cTime, "9:30", "9:30:00"},
        {cTime, "12:5", "12:05:00"},
        {cTime, "12:30", "12:30:00"},
        {cTime, "1:2:3", "1:2:3"},
        // Hours and minutes.
        {cHHMM, "5", "05:00"},
        {cHHMM, "12", "12:00"},
        {cHHMM, "930", "09:30"},
        {cHHMM, "2400", "24:00"},
        {cHHMM, "1:5", "01:05"},
        {cHHMM, ":", "00:00"},
        {cHHMM, "12:345", "12:34"},
        {cHHMM, "", ""},
        {cHHMMDuration, "-130", "-01:30"},
        {cHHMMDuration, "125:30", "125:30"},
        {cHHMMDuration, "12530", "125:30"},
        {cHHMMDuration, "-5", "-05:00"},
        // Numbers and free text stay.
        {cInteger, "0501", "0501"},
        {cReal, "1,5", "1,5"},
        {cNone, "5", "5"},
    };
    for (const Completion& c : cases)
        EXPECT_EQ(NormalizeText(c.mode, c.typed, kGerman, kNow), c.completed) << ModeName(c.mode) << " " << c.typed;
}

// For these, NormalizeText throws Error instead of returning: a time past 24:00, 60 minutes or
// more, or a minus sign where the mode is not a duration.
TEST(NormalizeText, RefusesHoursAndMinutesOutsideTheDay)
{
    const std::pair<tCheckMode, const char*> cases[] = {
        {cHHMM, "2500"}, {cHHMM, "2401"}, {cHHMM, "1260"}, {cHHMM, "-1:30"}, {cHHMMDuration, "1:75"},
    };
    for (const auto& [mode, typed] : cases) {
        try {
            NormalizeText(mode, typed, kGerman, kNow);
            ADD_FAILURE() << typed << " was accepted";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Die eingegebene Zeit ist ungültig.") << typed;
        }
    }
}

// The separators come from the settings, both in what is read and in what is written.
TEST(NormalizeText, FollowsTheSeparatorsOfTheFormatSettings)
{
    TFormatSettings formats = kGerman;
    formats.DateSeparator = "/";
    formats.TimeSeparator = ".";
    EXPECT_EQ(NormalizeText(cDate, "0501", formats, kNow), "05/01/2024");
    EXPECT_EQ(NormalizeText(cDate, "5/1", formats, kNow), "05/01/2024");
    EXPECT_EQ(NormalizeText(cTime, "0930", formats, kNow), "09.30.00");
    EXPECT_EQ(NormalizeText(cHHMM, "9.5", formats, kNow), "09.05");
}

struct Verdict {
    tCheckMode mode;
    const char* text;
    bool valid;
    const char* shown;
};

// When NormalizeText throws, the text is shown as typed (2500, -1:30, 1:75). A date before
// 1.1.1900 passes but is shown empty. 2147483648 fails as one past the largest 32-bit int. 24:00
// completes but is refused as a time of day.
TEST(ValidateText, VerdictAndShownTextPerMode)
{
    const Verdict cases[] = {
        {cNone, "irgendwas", true, "irgendwas"},
        {cInteger, "-12", true, "-12"},
        {cInteger, "1.234", true, "1.234"},
        {cInteger, "12a", false, "12a"},
        {cInteger, "2147483648", false, "2147483648"},
        {cReal, "1234,5", true, "1234,5"},
        {cReal, "-,5", true, "-,5"},
        {cReal, "1,2,3", false, "1,2,3"},
        {cDate, "0501", true, "05.01.2024"},
        {cDate, "1.1.1900", true, "01.01.1900"},
        {cDate, "1.1.1850", true, ""},
        {cDate, "31.12.1899", true, ""},
        {cDate, "1.1.12345", false, "1.1.12345"},
        {cDate, "12a", false, "12a"},
        {cDate, "ab", false, "ab.6.2024"},
        {cTime, "930", false, "930"},
        {cTime, "0930", true, "09:30:00"},
        {cTime, "9:5", true, "9:05:00"},
        {cTime, "25:00", false, "25:00:00"},
        {cHHMM, "930", true, "09:30"},
        {cHHMM, "2400", false, "24:00"},
        {cHHMM, "2500", false, "2500"},
        {cHHMM, "-1:30", false, "-1:30"},
        {cHHMMDuration, "-130", true, "-01:30"},
        {cHHMMDuration, "125:30", true, "125:30"},
        {cHHMMDuration, "1:75", false, "1:75"},
        {cHHMMDuration, "-", false, "-"},
    };
    for (const Verdict& c : cases) {
        const TValidation result = ValidateText(c.text, {.CheckMode = c.mode}, kGerman, kNow);
        EXPECT_EQ(result.Valid, c.valid) << ModeName(c.mode) << " " << c.text;
        EXPECT_EQ(result.Text, c.shown) << ModeName(c.mode) << " " << c.text;
    }
}

// In every mode, the verdict on empty text is just the EmptyIsValid flag.
TEST(ValidateText, EmptyIsValidOnlyWhenAllowed)
{
    for (const tCheckMode mode : {cNone, cInteger, cReal, cDate, cTime, cHHMM, cHHMMDuration}) {
        EXPECT_TRUE(ValidateText("", {.CheckMode = mode, .EmptyIsValid = true}, kGerman, kNow).Valid) << ModeName(mode);
        EXPECT_FALSE(ValidateText("", {.CheckMode = mode, .EmptyIsValid = false}, kGerman, kNow).Valid) << ModeName(mode);
    }
}

// Grouping is applied only with Separator set and only to valid text; reals are rounded to six
// decimals, so 1234567 after the comma becomes 123457.
TEST(ValidateText, ShowsThousandsSeparatorsOnlyOnValidNumbers)
{
    const TCheckRules integer{.CheckMode = cInteger, .Separator = true};
    const TCheckRules real{.CheckMode = cReal, .Separator = true};
    EXPECT_EQ(ValidateText("1234567", integer, kGerman, kNow).Text, "1.234.567");
    EXPECT_EQ(ValidateText("1.234.567", integer, kGerman, kNow).Text, "1.234.567");
    EXPECT_EQ(ValidateText("1234,5", real, kGerman, kNow).Text, "1.234,5");
    EXPECT_EQ(ValidateText("-1234,1234567", real, kGerman, kNow).Text, "-1.234,123457");
    EXPECT_EQ(ValidateText("12a", integer, kGerman, kNow).Text, "12a");
    // A number the integer check reads but a decimal reading does not stays as typed.
    EXPECT_EQ(ValidateText("$FF", integer, kGerman, kNow).Text, "$FF");
    EXPECT_EQ(ValidateText("1234567", {.CheckMode = cInteger}, kGerman, kNow).Text, "1234567");
}

TEST(ValidateText, ClearFieldEmptiesOnlyInvalidText)
{
    // With eClearField among the error actions, a failed check returns empty text while valid text
    // comes back unchanged.
    const TCheckRules rules{.CheckMode = cInteger, .ErrorAction = {eClearField, eBeep}};
    EXPECT_EQ(ValidateText("12a", rules, kGerman, kNow).Text, "");
    EXPECT_FALSE(ValidateText("12a", rules, kGerman, kNow).Valid);
    EXPECT_EQ(ValidateText("12", rules, kGerman, kNow).Text, "12");
}

struct Keystroke {
    tCheckMode mode;
    const char* key;
    const char* text;
    TFilterVerdict verdict;
    const char* textAfter;
};

// Short names for the verdicts: a key let in, a key refused with a beep, and a key taken as a
// command.
constexpr TFilterVerdict kIn = TFilterVerdict::Accepted;
constexpr TFilterVerdict kBeep = TFilterVerdict::Rejected;
constexpr TFilterVerdict kCommand = TFilterVerdict::Consumed;

// A sign is allowed only at the start, and a decimal or time separator only once. In date mode, +
// and - are commands that move a date by one day across month and year ends, completing a short
// entry first (0103 becomes 01.03.2024, and one day less is 29.02.2024). On empty or unreadable
// text they beep.
TEST(FilterChar, AcceptsPerModeAndStepsDates)
{
    const Keystroke cases[] = {
        {cNone, "a", "", kIn, ""},
        {cNone, "ä", "", kIn, ""},
        {cInteger, "5", "", kIn, ""},
        {cInteger, "a", "", kBeep, ""},
        {cInteger, ",", "1", kBeep, "1"},
        {cInteger, "-", "", kIn, ""},
        {cInteger, "-", "-1", kBeep, "-1"},
        {cReal, ",", "1", kIn, "1"},
        {cReal, ",", "1,5", kBeep, "1,5"},
        {cReal, "-", "-1", kBeep, "-1"},
        {cReal, ".", "1", kBeep, "1"},
        {cDate, "7", "", kIn, ""},
        {cDate, ".", "1.1", kIn, "1.1"},
        {cDate, ".", "1.1.", kBeep, "1.1."},
        {cDate, "a", "", kBeep, ""},
        {cDate, "+", "28.02.2024", kCommand, "29.02.2024"},
        {cDate, "+", "28.02.2023", kCommand, "01.03.2023"},
        {cDate, "-", "01.03.2024", kCommand, "29.02.2024"},
        {cDate, "+", "31.12.2024", kCommand, "01.01.2025"},
        {cDate, "-", "0103", kCommand, "29.02.2024"},
        {cDate, "+", "", kBeep, ""},
        {cDate, "+", "1.1.12345", kBeep, "1.1.12345"},
        {cTime, ":", "9:30", kIn, "9:30"},
        {cTime, ":", "9:30:00", kBeep, "9:30:00"},
        {cTime, "-", "", kBeep, ""},
        {cHHMM, ":", "9", kIn, "9"},
        {cHHMM, ":", "9:", kBeep, "9:"},
        {cHHMM, "-", "", kBeep, ""},
        {cHHMMDuration, "-", "", kIn, ""},
        {cHHMMDuration, "-", "-1", kBeep, "-1"},
        {cHHMMDuration, ":", "1:", kBeep, "1:"},
        {cHHMMDuration, "1", "-1:", kIn, "-1:"},
    };
    for (const Keystroke& c : cases) {
        // FilterChar gets the text by reference and in these cases rewrites it only for commands,
        // so each case works on a copy.
        std::string text = c.text;
        EXPECT_EQ(FilterChar(c.mode, c.key, text, kGerman, kNow), c.verdict)
            << ModeName(c.mode) << " '" << c.key << "' on '" << c.text << "'";
        EXPECT_EQ(text, c.textAfter) << ModeName(c.mode) << " '" << c.key << "' on '" << c.text << "'";
    }
}

// Grouping rounds to six decimals and drops trailing zeros, so 1000000,000 loses its comma and
// -0,0000001 rounds to plain 0. Text that is no number gives nullopt.
TEST(ThousandSeparators, AddedAndRemoved)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1234567", "1.234.567"}, {"1.234.567", "1.234.567"}, {"-1234,5", "-1.234,5"}, {"0,1234567", "0,123457"},
        {"100", "100"},           {"1000000,000", "1.000.000"}, {"-0,0000001", "0"},
    };
    for (const auto& [plain, grouped] : cases)
        EXPECT_EQ(WithThousandSeparators(plain, kGerman), grouped) << plain;
    EXPECT_EQ(WithThousandSeparators("12a", kGerman), std::nullopt);
    EXPECT_EQ(WithoutThousandSeparators("-1.234.567,5", kGerman), "-1234567,5");
}

// The duration mode fills in the same hh:mm as plain hours and minutes; the number and free-text
// modes have nothing to fill and get nullopt.
TEST(CurrentDateTimeText, FillsInWhatTheModeHolds)
{
    const DateTimeParts morning{2024, 6, 15, 7, 5, 9, 0};
    EXPECT_EQ(CurrentDateTimeText(cDate, kGerman, morning), "15.06.2024");
    EXPECT_EQ(CurrentDateTimeText(cTime, kGerman, morning), "07:05:09");
    EXPECT_EQ(CurrentDateTimeText(cHHMM, kGerman, morning), "07:05");
    EXPECT_EQ(CurrentDateTimeText(cHHMMDuration, kGerman, morning), "07:05");
    for (const tCheckMode mode : {cNone, cInteger, cReal})
        EXPECT_EQ(CurrentDateTimeText(mode, kGerman, morning), std::nullopt) << ModeName(mode);
}

} // namespace
} // namespace barvik
