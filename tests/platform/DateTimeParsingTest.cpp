/*
 * Tests parsing of date and time texts under format settings built for each case. TryStrToDate
 * reads the fields in the order of ShortDateFormat and fills a missing year from a fixed today.
 * TryStrToTime reads one to three fields. Both give nothing on failure, which the tests show as
 * "-".
 */
#include "platform/DateTimeParsing.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

// The time separator is always ":"; only the date format and its separator vary.
TFormatSettings Formats(const char* shortDate, const char* dateSeparator)
{
    TFormatSettings f;
    f.ShortDateFormat = shortDate;
    f.DateSeparator = dateSeparator;
    f.TimeSeparator = ":";
    return f;
}

// Serves as the reference day, so texts without a year, such as "5.1", read as 2024.
const DateTimeParts kToday{2024, 6, 15};

std::string Read(const char* text, const TFormatSettings& formats)
{
    const auto date = TryStrToDate(text, formats, kToday);
    return date ? FormatDateTime("yyyy-mm-dd", *date) : "-";
}

TEST(TryStrToDate, ReadsInTheOrderOfTheShortDateFormat)
{
    const TFormatSettings german = Formats("dd.MM.yyyy", ".");
    const TFormatSettings american = Formats("M/d/yyyy", "/");
    const TFormatSettings iso = Formats("yyyy-MM-dd", "-");
    // The two-digit cases show the split: 73 reads as 2073 and 74 as 1974. A four-digit 0024 stays
    // year 24, and 29 February is refused in 2023. Extra fields, an empty field, trailing text and
    // an empty text are all refused.
    const std::tuple<const char*, const TFormatSettings*, const char*> cases[] = {
        {"05.01.2024", &german, "2024-01-05"},
        {" 5.1.2024 ", &german, "2024-01-05"},
        {"5.1", &german, "2024-01-05"},
        {"5.1.24", &german, "2024-01-05"},
        {"5.1.73", &german, "2073-01-05"},
        {"5.1.74", &german, "1974-01-05"},
        {"5.1.0024", &german, "0024-01-05"},
        {"29.2.2023", &german, "-"},
        {"5.1.2024.1", &german, "-"},
        {"5", &german, "-"},
        {"5..2024", &german, "-"},
        {"5.1.2024x", &german, "-"},
        {"", &german, "-"},
        {"1/5/2024", &american, "2024-01-05"},
        {"2024-01-05", &iso, "2024-01-05"},
        {"01-05", &iso, "2024-01-05"},
    };
    for (const auto& [text, formats, expected] : cases)
        EXPECT_EQ(Read(text, *formats), expected) << text;
}

TEST(TryStrToTime, ReadsHoursMinutesAndSecondsOfOneDay)
{
    const TFormatSettings formats = Formats("dd.MM.yyyy", ".");
    // Missing minutes and seconds default to 0, so "9" reads as 09:00:00. Hours must lie in 0–23
    // and minutes below 60. Fields need the separator, and a trailing separator or a sign is
    // refused.
    const std::pair<const char*, const char*> cases[] = {
        {"9:05:00", "09:05:00"}, {"23:59:59", "23:59:59"}, {"09:30", "09:30:00"}, {"9", "09:00:00"},
        {"24:00", "-"},          {"12:60", "-"},           {"930", "-"},          {"9:30:00:00", "-"},
        {"9:", "-"},             {"-1:30", "-"},           {"", "-"},
    };
    for (const auto& [text, expected] : cases) {
        const auto time = TryStrToTime(text, formats);
        EXPECT_EQ(time ? FormatDateTime("hh:nn:ss", *time) : "-", expected) << text;
    }
}

} // namespace
} // namespace barvik
