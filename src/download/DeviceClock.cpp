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

std::optional<std::int64_t> TSymbolReader::ClockDrift(Csp2Driver& link)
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

// The clock is read before it is set, so that a drifting scanner shows in its raw log and the memo.
TSymbolReader::ClockSetting TSymbolReader::SetDeviceClock(Csp2Driver& link, PortOutput& output) const
{
    ClockSetting setting;
    setting.drift = ClockDrift(link);
    setting.set = link.csp2SetTime(cs1504::ClockBytes(NowParts())) == 0;
    const std::string id = GetDeviceId(link);
    if (const auto drift = setting.drift; drift && (*drift > kReportedDriftSeconds || *drift < -kReportedDriftSeconds)) {
        AppendRawLog(id, "Uhr wich um " + std::to_string(*drift) + " Sekunden ab", {}, output);
        output.Tell(FormatText(texts_.clockDrift, {id, std::to_string(*drift)}));
    }
    AppendRawLog(id, setting.set ? "Zeit gesetzt" : "Zeit nicht gesetzt", {}, output);
    return setting;
}

bool TSymbolReader::NotifyBatteryLow(Csp2Driver& link, const std::string& id, PortOutput& output) const
{
    if (link.csp2GetStatus() != kBatteryLowStatus)
        return false;
    output.Tell(FormatText(texts_.batteryLow, {id}));
    return true;
}

// All ports at once where the driver allows, each on its own connection and thread; the messages
// and raw logs follow in port order, up to a port whose setting failed with an error, which the
// caller gets.
void TSymbolReader::SetAllClocks()
{
    LogFailed = false;
    logFailuresTold_.clear();
    std::vector<PortOutput> outputs(Ports.size());
    ForEachPort(
        [this, &outputs](std::size_t i, Csp2Driver& link) {
            if (Stop.stop_requested())
                return;
            const std::int32_t port = StrToIntDef(Ports[i], 0);
            if (const std::int32_t code = OpenPort(link, port); code != 0) {
                TellOpenFailure(port, code, outputs[i]);
                return;
            }
            WithOpenPort(link, [&] {
                const bool set = SetDeviceClock(link, outputs[i]).set;
                const std::string id = GetDeviceId(link);
                NotifyBatteryLow(link, id, outputs[i]);
                outputs[i].Tell(FormatText(set ? texts_.timeSet : texts_.timeNotSet, {id}));
                outputs[i].EndLog();
            });
        },
        [this, &outputs](std::size_t i) { Replay(outputs[i]); });
}

} // namespace barvik
