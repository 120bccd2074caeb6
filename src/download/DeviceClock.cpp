#include "download/DeviceClock.h"

#include "download/Cs1504Protocol.h"
#include "download/PortAccess.h"
#include "download/RawLog.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"

#include <array>

namespace barvik {

namespace {

// A scanner clock this far off is worth telling: more than a scan time can be trusted to.
constexpr std::int64_t kReportedDriftSeconds = 60;

// The scanner's clock against the PC's, in seconds (ahead: positive); none when it cannot be read.
std::optional<std::int64_t> ClockDrift(Csp2Driver& link)
{
    std::array<std::uint8_t, cs1504::kTimeLength> clock{};
    if (link.csp2GetTime(clock) != 0)
        return std::nullopt;
    DateTimeParts now = NowParts();
    now.millisecond = 0;
    const TDateTime scanner = EncodeDateTimeOrZero(cs1504::ClockFromBytes(clock));
    if (scanner == 0)
        return std::nullopt;
    return (scanner - EncodeDateTime(now)) / kMillisecondsPerSecond;
}

} // namespace

// The clock is read before it is set, so that a drifting scanner shows in its raw log and the memo.
ClockSetting SetScannerClock(Csp2Driver& link, const DownloadTexts& texts, PortOutput& output)
{
    ClockSetting setting;
    setting.drift = ClockDrift(link);
    setting.set = link.csp2SetTime(cs1504::ClockBytes(NowParts())) == 0;
    const std::string id = ScannerDeviceId(link);
    if (const auto drift = setting.drift; drift && (*drift > kReportedDriftSeconds || *drift < -kReportedDriftSeconds)) {
        AppendRawLog(id, "Uhr wich um " + std::to_string(*drift) + " Sekunden ab", {}, output);
        output.Tell(FormatText(texts.clockDrift, {id, std::to_string(*drift)}));
    }
    AppendRawLog(id, setting.set ? "Zeit gesetzt" : "Zeit nicht gesetzt", {}, output);
    return setting;
}

bool TellBatteryLow(Csp2Driver& link, const std::string& id, const DownloadTexts& texts, PortOutput& output)
{
    if (link.csp2GetStatus() != kBatteryLowStatus)
        return false;
    output.Tell(FormatText(texts.batteryLow, {id}));
    return true;
}

} // namespace barvik
