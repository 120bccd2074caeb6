// The packed scan time and the scan time texts: packing undoes unpacking for every 32-bit value; a
// time in the clock's range survives its scanner time text; any text parses without harm.
#include "FuzzCheck.h"
#include "download/Cs1504Protocol.h"
#include "download/ScannerTime.h"
#include "platform/Error.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace barvik;
    // Inputs shorter than a packed time are skipped.
    if (size < cs1504::kPackedTimeLength)
        return 0;
    // The first four bytes are the packed time, and the bytes after them are tested at 335 as free
    // text.
    const std::uint32_t packed = cs1504::PackedTimeFromBytes(std::span<const std::uint8_t, 4>(data, 4));
    const DateTimeParts parts = cs1504::UnpackTime(packed);
    if (cs1504::PackTime(parts) != packed)
        fuzz::Broken("Packen macht das Entpacken nicht rückgängig");

    const std::string text = cs1504::ScannerTimeText(parts);
    const DateTimeParts parsed = ParseScannerTime(text);
    // The day's upper bound and the year are not checked here. Only parts within these bounds must
    // come back unchanged from their text.
    const bool inRange = parts.month >= 1 && parts.month <= 12 && parts.day >= 1 && parts.hour <= 23 &&
                         parts.minute <= 59 && parts.second <= 59;
    if (inRange && (parsed.year != parts.year || parsed.month != parts.month || parsed.day != parts.day ||
                    parsed.hour != parts.hour || parsed.minute != parts.minute || parsed.second != parts.second))
        fuzz::Broken("die Scannerzeit übersteht ihren Text nicht: " + text);
    // valid stays true only when the parts are in range and EncodeDateTime accepts them; only then
    // must the text's timestamp equal theirs.
    bool valid = inRange;
    try {
        EncodeDateTime(parts);
    } catch (const Error&) {
        valid = false;
    }
    if (valid && TimeStampToDateTime(text) != EncodeDateTime(parts))
        fuzz::Broken("der Zeitstempel des Scannerzeit-Textes stimmt nicht: " + text);
    // date only collects output: these calls just have to return.
    std::string date;
    AppendLinearDate(date, ScanTimeOf(text));

    const std::string any(reinterpret_cast<const char*>(data) + 4, size - 4);
    ParseScannerTime(any);
    TimeStampToDateTime(any);
    AppendLinearDate(date, ScanTimeOf(any));
    return 0;
}
