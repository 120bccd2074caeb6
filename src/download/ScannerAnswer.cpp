/*
 * Puts one scanner answer into words: the found scanner with or without its mapped person, else
 * why the device could not be reached, an empty cradle or an unreadable answer.
 */
#include "download/ScannerAnswer.h"

#include "download/Csp2Driver.h"
#include "download/DeviceMapping.h"
#include "platform/TextFormat.h"

namespace barvik {

std::string DescribeAnswer(const ScannerAnswer& answer, const StringList& mapping, const DownloadTexts& texts)
{
    if (answer.Found()) {
        const std::int32_t person = LookupPerson(mapping, answer.deviceId);
        if (person == kNoPerson)
            return FormatText(texts.scannerFoundUnmapped, {answer.deviceId});
        return FormatText(texts.scannerFound, {answer.deviceId, std::to_string(person)});
    }
    // An empty path, a write failure or a code listed among the open failure reasons all mean the
    // device was not reached; this is checked before the empty cradle.
    if (answer.device.empty() || answer.code == kPortWriteFailed || texts.openFailureReasons.contains(answer.code))
        return texts.OpenFailure(answer.device, answer.code);
    if (answer.code == kScannerNoAnswer)
        return texts.noScanner;
    // An answer without a device ID is no answer a scanner gives.
    const std::int32_t code = answer.code == 0 ? kScannerBadAnswer : answer.code;
    return FormatText(texts.scannerUnreadable, {texts.ReadFailureReason(code)});
}

} // namespace barvik
