/*
 * Reads and writes scan times: the scanner text is cut at its separators into numbers, the
 * 19-character log text is read at fixed positions, and both are written back from DateTimeParts
 * with zero-padded fields. IsLogTimeText picks the reader.
 */
#include "download/ScannerTime.h"

#include "platform/TextUtils.h"

namespace barvik {
namespace {

// Cuts the piece before the first separator off the front of rest. Without a separator the whole
// rest is the piece and every later piece is empty.
std::string_view CutPiece(std::string_view& rest, char separator, bool& exhausted)
{
    // Once a piece without separator has taken the rest, every further call yields empty, which
    // Number turns into 0.
    if (exhausted)
        return {};
    const std::size_t at = rest.find(separator);
    std::string_view piece = rest;
    if (at == std::string_view::npos) {
        rest = {};
        exhausted = true;
    } else {
        piece = rest.substr(0, at);
        rest.remove_prefix(at + 1);
    }
    return TrimView(piece);
}

int Number(std::string_view text) { return StrToIntDef(text, 0); }

bool IsMarker(std::string_view piece, char first)
{
    // Setting bit 0x20 lower-cases a letter, so "PM", "pm" and "Pm" all match; a piece of any
    // other length never does.
    return piece.size() == 2 && (piece[0] | 0x20) == first && (piece[1] | 0x20) == 'm';
}

DateTimeParts LogTimeParts(std::string_view text)
{
    const auto part = [&](std::size_t pos, std::size_t length) {
        int value = 0;
        for (std::size_t i = pos; i < pos + length; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return Number(text.substr(pos, length)); // signs, blanks, hexadecimal and the like
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // Positions in "dd.mm.yyyy hh:nn:ss": day 0, month 3, year 6 (four digits), hour 11, minute
    // 14, second 17; the 19-character check keeps every index in range.
    return {part(6, 4), part(3, 2), part(0, 2), part(11, 2), part(14, 2), part(17, 2), 0};
}

void AppendTwoDigits(std::string& out, int value)
{
    if (value >= 0 && value < 100) {
        const char digits[2] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
        out.append(digits, 2);
    } else {
        AppendZeroPad(out, value, 2);
    }
}

// dd<date>mm<date>yyyy<between>hh<time>nn
void AppendDayToMinute(std::string& out, const DateTimeParts& time, char date, char between,
                       std::string_view timeSeparator)
{
    AppendTwoDigits(out, time.day);
    out += date;
    AppendTwoDigits(out, time.month);
    out += date;
    AppendZeroPad(out, time.year, 4);
    out += between;
    AppendTwoDigits(out, time.hour);
    out += timeSeparator;
    AppendTwoDigits(out, time.minute);
}

} // namespace

DateTimeParts ParseScannerTime(std::string_view text)
{
    std::string_view rest = text;
    bool exhausted = false;
    DateTimeParts t;
    t.hour = Number(CutPiece(rest, ':', exhausted));
    t.minute = Number(CutPiece(rest, ':', exhausted));
    t.second = Number(CutPiece(rest, ' ', exhausted));
    const std::string_view marker = CutPiece(rest, ' ', exhausted);
    t.month = Number(CutPiece(rest, '/', exhausted));
    t.day = Number(CutPiece(rest, '/', exhausted));
    // Whatever follows the day is the year: "03:15:00 PM 07/04/24" gives month 7, day 4, year
    // 2024.
    t.year = Number(exhausted ? std::string_view() : TrimView(rest)) + 2000;
    // "03 PM" becomes 15 and "12 AM" becomes 0; "12 PM" and a PM hour already 12 or more stay as
    // read.
    if (t.hour < 12 && IsMarker(marker, 'p'))
        t.hour += 12;
    else if (t.hour == 12 && IsMarker(marker, 'a'))
        t.hour = 0;
    return t;
}

bool IsLogTimeText(std::string_view text) { return text.size() == 19 && text[2] == '.' && text[5] == '.'; }

// On the way through the scanner time text an hour h of 12 or more is written as h - 12 with PM and
// read back with 12 added only while h - 12 is below 12.
DateTimeParts ScanTimeOf(std::string_view timeStamp)
{
    if (!IsLogTimeText(timeStamp))
        return ParseScannerTime(timeStamp);
    DateTimeParts t = LogTimeParts(timeStamp);
    // An hour 25 comes back as 13, as writing it as 13 PM and reading that back would.
    if (t.hour >= 24)
        t.hour -= 12;
    return t;
}

TDateTime TimeStampToDateTime(std::string_view text)
{
    return EncodeDateTimeOrZero(IsLogTimeText(text) ? LogTimeParts(text) : ParseScannerTime(text));
}

void AppendLogTime(std::string& out, const DateTimeParts& time)
{
    const std::string& separator = FormatSettings().TimeSeparator;
    AppendDayToMinute(out, time, '.', ' ', separator);
    out += separator;
    AppendTwoDigits(out, time.second);
}

std::string FormatLogTime(const DateTimeParts& time)
{
    std::string text;
    AppendLogTime(text, time);
    return text;
}

void AppendLinearDate(std::string& out, const DateTimeParts& time)
{
    // Day 7, month 3, year 2024 at 9:05 gives "07/03/2024-09:05", whatever the format settings
    // say.
    AppendDayToMinute(out, time, '/', '-', ":");
}

} // namespace barvik
