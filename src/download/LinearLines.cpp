/*
 * Turns scan records into Linear lines: TLinearLineBuilder groups the scans, and EndGroup formats
 * each finished group through AppendLinearLine, counting the lines it writes.
 */
#include "download/LinearLines.h"

#include "download/ScannerTime.h"
#include "platform/Cp1252.h"
#include "platform/TextUtils.h"

#include <algorithm>
#include <cstdlib>

namespace barvik {
namespace {

constexpr std::int64_t kMaxSecondsInGroup = 60;
constexpr std::size_t kGroupValueLength = 99; // characters 2 to 100 of a barcode
constexpr std::size_t kValue3Width = 15;

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

void AppendLinearLine(std::string& out, const DateTimeParts& date, std::int32_t person, std::string_view value3,
                      std::int32_t value2)
{
    std::string_view kind = "AB";
    if (value2 == 777777)
        kind = "LK";
    else if (value2 == 888888)
        kind = "LG";
    else if (value2 == 999999)
        kind = "AE";
    // Only AB lines carry the group's values; LK, LG and AE lines get zeros in both.
    if (kind != "AB") {
        value3 = {};
        value2 = 0;
    }
    out += kind;
    out += '-';
    AppendLinearDate(out, date);
    out += "-1";
    AppendZeroPad(out, person, 6);
    out += "-3";
    const std::size_t start = out.size();
    out += value3;
    BlankControlBytes(out, start); // a barcode may hold any byte a label carries
    // Padded on the right to 15 bytes, so "1234" becomes "123400000000000"; longer values are kept
    // whole.
    if (value3.size() < kValue3Width)
        out.append(kValue3Width - value3.size(), '0');
    out += "-2";
    AppendZeroPad(out, value2, 6);
    out += "-00-00\r\n";
}

bool TLinearLineBuilder::Add(std::string_view barcode, std::int32_t person, const DateTimeParts& time)
{
    const TDateTime scanTime = EncodeDateTimeOrZero(time);
    // The gap is measured from the previous scan, not from the group's first, so scans 50 seconds
    // apart keep chaining. A record without a valid time ends the open group and starts its own
    // group, which the next valid record then ends, because its gap to 0 is huge.
    if (open_ && (person != person_ || scanTime <= 0 ||
                  std::llabs(scanTime - time_) / kMillisecondsPerSecond > kMaxSecondsInGroup))
        EndGroup();
    const bool begins = !open_;
    if (begins) {
        open_ = true;
        person_ = person;
        date_ = time;
    }
    time_ = scanTime;
    if (barcode.empty() || (barcode[0] != '2' && barcode[0] != '3'))
        return begins;
    std::string_view value = barcode.substr(1, kGroupValueLength);
    std::string bytes;
    // The value is cut after encoding, so the 99 counts file bytes; ASCII text has the same bytes
    // and is cut directly.
    if (!IsAscii(barcode)) {
        bytes = EncodeCp1252(barcode).substr(1, kGroupValueLength);
        value = bytes;
    }
    if (barcode[0] == '2')
        value2_ = StrToIntDef(value, 0);
    else
        value3_.assign(value);
    return begins;
}

void TLinearLineBuilder::EndGroup()
{
    AppendLinearLine(out_, date_, person_, value3_, value2_);
    ++lines_;
    open_ = false;
    value2_ = 0;
    value3_.clear();
}

void TLinearLineBuilder::Finish()
{
    if (open_)
        EndGroup();
}

} // namespace barvik
