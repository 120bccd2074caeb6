/*
 * Tests date-time encoding and validation, pattern formatting, locale and forced German settings,
 * and the replaceable clock. The fixture saves the global FormatSettings before each test and
 * restores it afterwards. It also puts back the system clock, since tests change both.
 */
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = FormatSettings(); }
    void TearDown() override
    {
        FormatSettings() = saved_;
        // An empty clock function brings back the system clock, as the last test shows.
        SetClock({});
    }
    TFormatSettings saved_;
};

TEST_F(DateTimeTest, EncodesFromDayZeroAndBack)
{
    EXPECT_EQ(EncodeDateTime({1899, 12, 30, 0, 0, 0, 0}), 0);
    // Values are milliseconds from 1899-12-30. 1900-01-01 lies 2 days later, 2 × 86400000, plus
    // 1000 ms for the one second.
    EXPECT_EQ(EncodeDateTime({1900, 1, 1, 0, 0, 1, 0}), 2 * 86400000LL + 1000);
    // The round trips cover a leap day with milliseconds, a century leap year, a time past noon,
    // and year 1, far before day zero.
    for (const DateTimeParts p : {DateTimeParts{2024, 2, 29, 23, 59, 59, 999}, DateTimeParts{2000, 3, 1, 0, 0, 0, 0},
                                  DateTimeParts{2063, 12, 31, 12, 30, 0, 0}, DateTimeParts{1, 1, 1, 0, 0, 0, 0}}) {
        const DateTimeParts back = DecodeDateTime(EncodeDateTime(p));
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", back), FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", p));
    }
}

TEST_F(DateTimeTest, RejectsImpossibleDates)
{
    for (const DateTimeParts p : {DateTimeParts{2024, 13, 1}, DateTimeParts{2024, 3, 0}, DateTimeParts{2023, 2, 29},
                                  DateTimeParts{2024, 1, 1, 24}, DateTimeParts{2024, 1, 1, 0, 60}}) {
        EXPECT_FALSE(IsValidDateTime(p));
        // Invalid parts give 0 from the OrZero form, but EncodeDateTime throws an Error for them.
        EXPECT_EQ(EncodeDateTimeOrZero(p), 0);
        EXPECT_THROW(EncodeDateTime(p), Error);
    }
}

TEST_F(DateTimeTest, FormatsPatternsWithTheSeparatorsOfTheFormatSettings)
{
    FormatSettings().TimeSeparator = ".";
    FormatSettings().DateSeparator = "-";
    const DateTimeParts p{2024, 3, 7, 14, 5, 9, 42};
    // Only ":" and "/" in a pattern become separators. The dots in the date stay as written, while
    // the colons turn into the TimeSeparator dot.
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", p), "07.03.2024 14.05.09");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd_hh-nn-ss", p), "2024-03-07_14-05-09");
    // "/" takes the DateSeparator "-", and "mm" after "h" means minutes, giving 14.05. Single
    // letters print without a leading zero.
    EXPECT_EQ(FormatDateTime("d/m/yy h:mm", p), "7-3-24 14.05");
    // zzz pads milliseconds to three digits, and quoted text is copied as it stands.
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz 'Uhr'", p), "14.05.09.042 Uhr");
}

TEST_F(DateTimeTest, ForcedGermanFormatsShowChristmasEveTheGermanWay)
{
    // Starts from the locale, whatever it is, so the checks show that ForceGermanFormats overrides
    // it.
    FormatSettings() = FormatSettingsFromLocale();
    ForceGermanFormats();
    EXPECT_EQ(FormatDateTime(FormatSettings().ShortDateFormat, {2009, 12, 24}), "24.12.2009");
    EXPECT_EQ(FormatSettings().DecimalSeparator, ",");
    EXPECT_EQ(FormatSettings().ThousandSeparator, ".");
    EXPECT_EQ(FormatSettings().TimeSeparator, ":");
    EXPECT_EQ(FormatSettings().ShortTimeFormat, "hh:nn:ss");
    EXPECT_EQ(FormatSettings().CurrencyString, "€");
}

TEST_F(DateTimeTest, LocaleFormatsAreComplete)
{
    const TFormatSettings s = FormatSettingsFromLocale();
    EXPECT_FALSE(s.ShortDateFormat.empty());
    EXPECT_FALSE(s.DateSeparator.empty());
    EXPECT_FALSE(s.TimeSeparator.empty());
    EXPECT_FALSE(s.DecimalSeparator.empty());
    EXPECT_FALSE(s.ShortDayNames[0].empty());
    EXPECT_FALSE(s.LongMonthNames[11].empty());
}

TEST_F(DateTimeTest, TheClockCanBeReplaced)
{
    SetClock([] { return DateTimeParts{2024, 3, 7, 14, 5, 9, 0}; });
    EXPECT_EQ(Now(), EncodeDateTime({2024, 3, 7, 14, 5, 9, 0}));
    SetClock({});
    // After the reset, NowParts reads the real time again.
    EXPECT_GT(NowParts().year, 2020);
}

} // namespace
} // namespace barvik
