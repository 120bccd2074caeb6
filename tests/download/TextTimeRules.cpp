/*
 * Builds Linear lines from scan records by working step by step on time texts, so that tests can
 * compare the result with the program's numeric path. TextLinearLines walks the records in order
 * and groups neighbours by person and time gap. For each group it keeps the last "2" and "3"
 * barcode values and the first record's time text. It hands each finished group to
 * BuildLinearLine, which formats the date through FormatLinearDate on the converted scanner time
 * text.
 */
#include "download/TextTimeRules.h"

#include "download/ScannerTime.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <cstdlib>

namespace barvik::test {
namespace {

// Reads fixed positions: day 0–1, month 3–4, year 6–9, hour 11–12, minute 14–15 and second 17–18.
// A part that is no number counts as 0, and milliseconds are always 0.
DateTimeParts LogTimeParts(const std::string& text)
{
    const auto part = [&](std::size_t pos, std::size_t length) {
        return StrToIntDef(std::string_view(text).substr(pos, length), 0);
    };
    return {part(6, 4), part(3, 2), part(0, 2), part(11, 2), part(14, 2), part(17, 2), 0};
}

TDateTime GroupTime(const TextRecord& record)
{
    return TimeStampToDateTime(ToScannerTimeText(record.timeStamp));
}

bool IsAscii(const std::string& text)
{
    // Compares as unsigned char, because plain char may be negative for the bytes of multi-byte
    // characters; any such byte makes the text non-ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string GroupValueText(const std::string& barcode)
{
    // Drops the first character, the "2" or "3" prefix, and keeps at most 99 after it. Non-ASCII
    // text is cut as Cp1252 bytes and converted back, so the cut counts characters rather than
    // UTF-8 bytes.
    return IsAscii(barcode) ? barcode.substr(1, 99) : DecodeCp1252(EncodeCp1252(barcode).substr(1, 99));
}

std::string BuildLinearLine(const std::string& scannerTimeText, std::int32_t person, std::string value3,
                            std::int32_t value2)
{
    std::string kind = "AB";
    if (value2 == 777777)
        kind = "LK";
    else if (value2 == 888888)
        kind = "LG";
    else if (value2 == 999999)
        kind = "AE";
    // Only AB lines carry values; the other kinds are written with an empty value3 and a value2 of
    // 0.
    if (kind != "AB") {
        value3.clear();
        value2 = 0;
    }
    std::replace_if(value3.begin(), value3.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    // The width counts Cp1252 bytes, so a non-ASCII character pads like one. For example, person
    // 42, value3 "ABC" and value2 5 give AB-date-1000042-3ABC000000000000-2000005-00-00.
    const std::size_t width = IsAscii(value3) ? value3.size() : EncodeCp1252(value3).size();
    if (width < 15)
        value3.append(15 - width, '0');
    return kind + "-" + FormatLinearDate(scannerTimeText) + "-1" + ZeroPad(person, 6) + "-3" + value3 + "-2" +
           ZeroPad(value2, 6) + "-00-00";
}

} // namespace

std::string ToScannerTimeText(const std::string& text)
{
    if (!IsLogTimeText(text))
        return text;
    DateTimeParts t = LogTimeParts(text);
    std::string marker = " AM ";
    // Hour 14 gives " PM " and 02, hour 12 gives 00 PM, and hour 0 stays 00 AM. The year is
    // written less 2000 and four digits wide, so 2024 becomes 0024.
    if (t.hour >= 12) {
        marker = " PM ";
        t.hour -= 12;
    }
    return ZeroPad(t.hour, 2) + ":" + ZeroPad(t.minute, 2) + ":" + ZeroPad(t.second, 2) + marker +
           ZeroPad(t.month, 2) + "/" + ZeroPad(t.day, 2) + "/" + ZeroPad(t.year - 2000, 4);
}

std::string FormatLinearDate(const std::string& scannerTimeText)
{
    const DateTimeParts t = ParseScannerTime(scannerTimeText);
    return ZeroPad(t.day, 2) + "/" + ZeroPad(t.month, 2) + "/" + ZeroPad(t.year, 4) + "-" + ZeroPad(t.hour, 2) + ":" +
           ZeroPad(t.minute, 2);
}

StringList TextLinearLines(const std::vector<TextRecord>& records)
{
    StringList lines;
    std::int32_t person = 0;
    std::int32_t value2 = 0;
    std::string value3;
    std::string groupDate;
    // Holds the previous record's time, against which the next record's gap is measured. It stays
    // 0 for an empty list, where the loop never runs.
    TDateTime time = records.empty() ? 0 : GroupTime(records.front());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TextRecord& r = records[i];
        if (r.person != person) {
            person = r.person;
            value2 = 0;
            value3.clear();
            groupDate.clear();
        }
        if (groupDate.empty())
            groupDate = ToScannerTimeText(r.timeStamp);
        // A later barcode with the same prefix in one group overrides the earlier value.
        if (StartsWith(r.barcode, "2"))
            value2 = StrToIntDef(GroupValueText(r.barcode), 0);
        else if (StartsWith(r.barcode, "3"))
            value3 = GroupValueText(r.barcode);

        bool groupEnds = i + 1 == records.size();
        if (!groupEnds) {
            const TextRecord& next = records[i + 1];
            const TDateTime nextTime = GroupTime(next);
            // Time values are milliseconds, and integer division drops the remainder: a gap of
            // 60999 ms counts as 60 s and keeps the group, while 61000 ms ends it. The gap is
            // measured between neighbours, so a chain of records 50 s apart stays one group
            // however long it runs.
            const std::int64_t seconds = std::llabs(nextTime - time) / kMillisecondsPerSecond;
            // A next record without a valid time, 0 or less, also ends the group.
            groupEnds = nextTime <= 0 || seconds > 60 || next.person != person;
            time = nextTime;
        }
        if (groupEnds) {
            lines.push_back(BuildLinearLine(groupDate, person, value3, value2));
            // Clearing the state here means the next group starts empty even when it belongs to
            // the same person.
            value2 = 0;
            value3.clear();
            groupDate.clear();
        }
    }
    return lines;
}

} // namespace barvik::test
