#include "download/LinearLines.h"

#include "download/ScannerTime.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <cstdlib>

namespace barvik {
namespace {

constexpr std::int64_t kMaxSecondsInGroup = 60;

TDateTime GroupTime(const TSymbolData& record) { return TimeStampToDateTime(ToScannerTimeText(record.TimeStamp)); }

bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Widths and cuts count the characters of the file's 8-bit text, one byte each, whatever a
// character takes in memory: characters 2 to 100 of a barcode.
std::string GroupValueText(const std::string& barcode)
{
    return IsAscii(barcode) ? barcode.substr(1, 99) : DecodeCp1252(EncodeCp1252(barcode).substr(1, 99));
}

std::size_t FileWidth(const std::string& text) { return IsAscii(text) ? text.size() : EncodeCp1252(text).size(); }

} // namespace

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
    if (kind != "AB") {
        value3.clear();
        value2 = 0;
    }
    // A barcode may hold any byte; a line break in it would cut the fixed-layout line in two.
    std::replace_if(value3.begin(), value3.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    const std::size_t width = FileWidth(value3);
    if (width < 15)
        value3.append(15 - width, '0');
    return kind + "-" + FormatLinearDate(scannerTimeText) + "-1" + ZeroPad(person, 6) + "-3" + value3 + "-2" +
           ZeroPad(value2, 6) + "-00-00";
}

StringList BuildLinearLines(const std::vector<TSymbolData>& records)
{
    StringList lines;
    std::int32_t person = 0;
    std::int32_t value2 = 0;
    std::string value3;
    std::string groupDate;
    TDateTime time = records.empty() ? 0 : GroupTime(records.front());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TSymbolData& r = records[i];
        if (r.PersonNumber != person) {
            person = r.PersonNumber;
            value2 = 0;
            value3.clear();
            groupDate.clear();
        }
        if (groupDate.empty())
            groupDate = ToScannerTimeText(r.TimeStamp);
        if (StartsWith(r.Barcode, "2"))
            value2 = StrToIntDef(GroupValueText(r.Barcode), 0);
        else if (StartsWith(r.Barcode, "3"))
            value3 = GroupValueText(r.Barcode);

        bool groupEnds = i + 1 == records.size();
        if (!groupEnds) {
            const TSymbolData& next = records[i + 1];
            const TDateTime nextTime = GroupTime(next);
            const std::int64_t seconds = std::llabs(nextTime - time) / kMillisecondsPerSecond;
            groupEnds = nextTime <= 0 || seconds > kMaxSecondsInGroup || next.PersonNumber != person;
            time = nextTime;
        }
        if (groupEnds) {
            lines.push_back(BuildLinearLine(groupDate, person, value3, value2));
            value2 = 0;
            value3.clear();
            groupDate.clear();
        }
    }
    return lines;
}

} // namespace barvik
