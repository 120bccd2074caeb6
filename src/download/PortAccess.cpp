/*
 * Helpers that open a port through the driver, hold it for a piece of work, read the scanner's ID
 * and word an open failure.
 */
#include "download/PortAccess.h"

#include "download/DeviceMapping.h"
#include "platform/DiagnosticLog.h"

#include <array>

namespace barvik {

std::int32_t OpenPort(Csp2Driver& link, std::int32_t port)
{
    const std::int32_t result = link.csp2Init(port);
    // The driver's results 0 and 1 both count as opened.
    return result == 0 || result == 1 ? 0 : result;
}

void WithOpenPort(Csp2Driver& link, const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        link.csp2Restore();
        throw;
    }
    link.csp2Restore();
}

std::string ScannerDeviceId(Csp2Driver& link)
{
    std::array<std::uint8_t, kDeviceIdBufferSize> buffer{};
    link.csp2GetDeviceId(buffer);
    // The raw bytes go to the diagnostic log as hex; the caller gets the text.
    CodeSite().SendNamedValue("DeviceID", DeviceIdHex(buffer));
    return DeviceIdText(buffer);
}

std::string TellOpenFailure(const DownloadTexts& texts, const PortResolver& devices, std::int32_t port,
                            std::int32_t code, PortOutput& output)
{
    std::string text = texts.OnPort(port, texts.OpenFailure(devices(port).path, code));
    output.Tell(text);
    return text;
}

} // namespace barvik
