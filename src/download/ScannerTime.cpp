#include "download/ScannerTime.h"

#include "platform/TextCompare.h"
#include "platform/TextUtils.h"

namespace barvik {
namespace {

// Cuts the piece before the first separator off the front of rest. Without a separator the whole
// rest is the piece and every later piece is empty.
std::string CutPiece(std::string_view& rest, char separator, bool& exhausted)
{
    if (exhausted)
        return "";
    const std::size_t at = rest.find(separator);
    std::string_view piece = rest;
    if (at == std::string_view::npos) {
        rest = {};
        exhausted = true;
    } else {
        piece = rest.substr(0, at);
        rest.remove_prefix(at + 1);
    }
    return Trim(piece);
}

int Number(const std::string& text) { return StrToIntDef(text, 0); }

DateTimeParts LogTimeParts(const std::string& text)
{
    const auto part = [&](std::size_t pos, std::size_t length) {
        return StrToIntDef(std::string_view(text).substr(pos, length), 0);
    };
    return {part(6, 4), part(3, 2), part(0, 2), part(11, 2), part(14, 2), part(17, 2), 0};
}

} // namespace

DateTimeParts ParseScannerTime(const std::string& text)
{
    std::string_view rest = text;
    bool exhausted = false;
    DateTimeParts t;
    t.hour = Number(CutPiece(rest, ':', exhausted));
    t.minute = Number(CutPiece(rest, ':', exhausted));
    t.second = Number(CutPiece(rest, ' ', exhausted));
    const std::string marker = CutPiece(rest, ' ', exhausted);
    t.month = Number(CutPiece(rest, '/', exhausted));
    t.day = Number(CutPiece(rest, '/', exhausted));
    t.year = Number(exhausted ? "" : Trim(rest)) + 2000;
    if (t.hour < 12 && SameText(marker, "PM"))
        t.hour += 12;
    else if (t.hour == 12 && SameText(marker, "AM"))
        t.hour = 0;
    return t;
}

bool IsLogTimeText(const std::string& text) { return text.size() == 19 && text[2] == '.' && text[5] == '.'; }

std::string FormatLogTime(const DateTimeParts& time) { return FormatDateTime("dd.mm.yyyy hh:nn:ss", time); }

TDateTime TimeStampToDateTime(const std::string& text)
{
    return EncodeDateTimeOrZero(IsLogTimeText(text) ? LogTimeParts(text) : ParseScannerTime(text));
}

std::string ToScannerTimeText(const std::string& text)
{
    if (!IsLogTimeText(text))
        return text;
    DateTimeParts t = LogTimeParts(text);
    std::string marker = " AM ";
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

} // namespace barvik
