// Setting the scanners' clocks to the PC's local time: after every download of a mapped scanner,
// and for all scanners on the ports from "Zeit setzen".
#include "download/Cs1504Protocol.h"
#include "download/SymbolReader.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"

#include <array>

namespace barvik {

namespace {

// A scanner clock this far off is worth telling: more than a scan time can be trusted to.
constexpr std::int64_t kReportedDriftSeconds = 60;

} // namespace

std::optional<std::int64_t> TSymbolReader::ClockDrift()
{
    std::array<std::uint8_t, cs1504::kTimeLength> clock{};
    if (link_->csp2GetTime(clock) != 0)
        return std::nullopt;
    DateTimeParts now = NowParts();
    now.millisecond = 0;
    const TDateTime scanner = EncodeDateTimeOrZero(cs1504::ClockFromBytes(clock));
    if (scanner == 0)
        return std::nullopt;
    return (scanner - EncodeDateTime(now)) / kMillisecondsPerSecond;
}

// The clock is read before it is set, so that a drifting scanner shows in its raw log and the memo.
bool TSymbolReader::SetDeviceClock()
{
    const std::optional<std::int64_t> drift = ClockDrift();
    const bool set = link_->csp2SetTime(cs1504::ClockBytes(NowParts())) == 0;
    const std::string id = GetDeviceId();
    if (drift && (*drift > kReportedDriftSeconds || *drift < -kReportedDriftSeconds)) {
        AppendRawLog(id, "Uhr wich um " + std::to_string(*drift) + " Sekunden ab", {});
        Notify(FormatText(texts_.clockDrift, {id, std::to_string(*drift)}));
    }
    AppendRawLog(id, set ? "Zeit gesetzt" : "Zeit nicht gesetzt", {});
    return set;
}

void TSymbolReader::NotifyBatteryLow(const std::string& id)
{
    if (link_->csp2GetStatus() == kBatteryLowStatus)
        Notify(FormatText(texts_.batteryLow, {id}));
}

void TSymbolReader::SetAllClocks()
{
    LogFailed = false;
    for (const std::string& entry : Ports) {
        if (Stop.stop_requested())
            break;
        if (OpenPort(driver_, StrToIntDef(entry, 0)) != 0)
            continue;
        WithOpenPort(driver_, [this] {
            const bool set = SetDeviceClock();
            const std::string id = GetDeviceId();
            NotifyBatteryLow(id);
            Notify(FormatText(set ? texts_.timeSet : texts_.timeNotSet, {id}));
            FlushRawLog();
        });
    }
}

} // namespace barvik
