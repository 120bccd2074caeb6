/*
 * Checks the calendar helper objects without widgets. The name tables cut each name to a fixed
 * number of characters, take their defaults from the regional settings when constructed, and raise
 * OnChange only when a stored value really changes. Assign copies without raising OnChange and
 * throws an Error naming a foreign class. TValidDates matches entries by whole day. Each test
 * attaches a ChangeCounter before the changes it counts.
 */
#include "controls/LumoDtMisc.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

// Counts OnChange calls of one object.
struct ChangeCounter {
    // Number of OnChange calls since the counter was attached.
    int count = 0;
    // The constructor overwrites any OnChange handler set before. The lambda captures this, so the
    // counter must outlive every change made to the object.
    explicit ChangeCounter(TGraphicsObject& object)
    {
        object.OnChange = [this](TGraphicsObject&) { ++count; };
    }
};

TEST(CalendarNames, CutToTheirLengthAndAnnounceOnlyEffectiveChanges)
{
    TDayName days;
    ChangeCounter dayChanges(days);
    // Day names keep two characters, so "Lun" is stored as "Lu" and counts as one change.
    days.SetName(1, "Lun");
    EXPECT_EQ(days.Name(1), "Lu");
    EXPECT_EQ(dayChanges.count, 1);
    // Both following calls store "Lu" again, so the count stays at 1.
    days.SetName(1, "Lun"); // cut to the stored value: no change
    days.SetName(1, "Lu");
    EXPECT_EQ(dayChanges.count, 1);
    // The ö is kept whole: two characters are taken, not two bytes.
    days.SetName(7, "Sönntag"); // characters, not bytes
    EXPECT_EQ(days.Name(7), "Sö");

    TMonthName months;
    ChangeCounter monthChanges(months);
    // Month names keep 15 characters: the 20-character input becomes "Septemberseptem".
    months.SetName(9, "Septemberseptember!!");
    EXPECT_EQ(months.Name(9), "Septemberseptem");
    // "März" has only four characters and is kept as given; together with September that makes two
    // changes.
    months.SetName(3, "März");
    EXPECT_EQ(months.Name(3), "März");
    EXPECT_EQ(monthChanges.count, 2);

    TCalendarColors colors;
    ChangeCounter colorChanges(colors);
    colors.SetColor(TCalendarColors::ColorWeekEnd, 0x0000FF); // the value it starts with
    colors.SetColor(TCalendarColors::ColorArrow, 0x00FF00);
    // Only the ColorArrow change counts, because ColorWeekEnd was set to the value it already had.
    EXPECT_EQ(colorChanges.count, 1);
}

TEST(CalendarNames, ComeFromTheRegionalSettings)
{
    TFormatSettings& formats = FormatSettings();
    const TFormatSettings saved = formats;
    formats.ShortDayNames = {"Son", "Mon", "Die", "Mit", "Don", "Fre", "Sam"};
    formats.LongMonthNames = {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
                              "September", "Oktober", "November", "Dezemberdezemberdezember"};
    const TDayName days;
    const TMonthName months;
    formats = saved;
    // Day 1 maps to ShortDayNames[1] and day 7 to index 0, the Sunday entry, each cut to two
    // characters.
    EXPECT_EQ(days.Name(1), "Mo");
    EXPECT_EQ(days.Name(7), "So");
    EXPECT_EQ(months.Name(1), "Januar");
    // The long December name is cut to 15 characters, just as with SetName.
    EXPECT_EQ(months.Name(12), "Dezemberdezembe");
}

TEST(CalendarNames, AssignCopiesEverythingSilentlyAndRefusesAnotherClass)
{
    // Roles ColorArrow through ColorValid get the colours 1 to 5; the loop below relies on the
    // roles being consecutive in that order.
    TCalendarColors source;
    source.SetColor(TCalendarColors::ColorArrow, 1);
    source.SetColor(TCalendarColors::ColorDates, 2);
    source.SetColor(TCalendarColors::ColorWeekEnd, 3);
    source.SetColor(TCalendarColors::ColorTitle, 4);
    source.SetColor(TCalendarColors::ColorValid, 5);
    TCalendarColors target;
    ChangeCounter changes(target);
    target.Assign(source);
    for (int role = TCalendarColors::ColorArrow; role <= TCalendarColors::ColorValid; ++role)
        EXPECT_EQ(target.Color(static_cast<TCalendarColors::Role>(role)), static_cast<TColor>(role + 1));
    // Assign copied five colours yet raised no OnChange.
    EXPECT_EQ(changes.count, 0);

    TDayName days;
    days.SetName(1, "Lu");
    TMonthName months;
    try {
        // Assigning another name class must throw an Error whose message names that class.
        days.Assign(months);
        FAIL() << "a TMonthName was assigned to a TDayName";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("TMonthName"), std::string::npos) << e.what();
    }
    // The refused Assign left the target's names unchanged.
    EXPECT_EQ(days.Name(1), "Lu");
}

TEST(ValidDates, FindWholeDaysAndKeepTheirText)
{
    TValidDates dates;
    // An empty list contains no day.
    EXPECT_FALSE(dates.Contains(EncodeDateTime({2024, 6, 15})));
    dates.Add("15.06.2024", EncodeDateTime({2024, 6, 15, 13, 30}));
    dates.Add("01.07.2024", EncodeDateTime({2024, 7, 1}));
    EXPECT_TRUE(dates.Contains(EncodeDateTime({2024, 6, 15, 8})));
    // IndexOf returns the position in insertion order, or -1 for a day not present.
    EXPECT_EQ(dates.IndexOf(EncodeDateTime({2024, 7, 1})), 1);
    EXPECT_EQ(dates.IndexOf(EncodeDateTime({2024, 7, 2})), -1);
    EXPECT_EQ(dates.Entries()[0].Text, "15.06.2024");
    EXPECT_EQ(dates.Entries()[0].Date.Value, EncodeDateTime({2024, 6, 15}));
}

} // namespace
} // namespace barvik
