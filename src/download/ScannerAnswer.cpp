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
    if (answer.device.empty())
        return texts.portWithoutDevice;
    if (answer.code == kScannerNoAnswer)
        return texts.noScanner;
    if (texts.openFailureReasons.contains(answer.code))
        return FormatText(texts.deviceUnreachable, {texts.OpenFailureReason(answer.code)});
    return FormatText(texts.scannerUnreadable, {texts.ReadFailureReason(answer.code)});
}

} // namespace barvik
