// Setting the scanners' clocks to the PC's local time: after every download of a mapped scanner,
// and for all scanners on the ports from "Zeit setzen".
#include "download/SymbolReader.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"

#include <array>

namespace barvik {

bool TSymbolReader::SetDeviceClock()
{
    const DateTimeParts now = NowParts();
    const std::array<std::uint8_t, 6> clock = {
        static_cast<std::uint8_t>(now.second), static_cast<std::uint8_t>(now.minute),
        static_cast<std::uint8_t>(now.hour),   static_cast<std::uint8_t>(now.day),
        static_cast<std::uint8_t>(now.month),  static_cast<std::uint8_t>((now.year - 2000) & 0xFF)};
    const bool set = driver_.csp2SetTime(clock) == 0;
    AppendRawLog(GetDeviceId(), set ? "Zeit gesetzt" : "Zeit nicht gesetzt", "");
    return set;
}

void TSymbolReader::SetAllClocks()
{
    for (const std::string& entry : Ports) {
        if (OpenPort(StrToIntDef(entry, 0)) != 0)
            continue;
        WithOpenPort([this] {
            const bool set = SetDeviceClock();
            Notify(FormatText(set ? msgTimeSet_ : msgTimeNotSet_, {GetDeviceId()}));
            FlushRawLog();
        });
    }
}

} // namespace barvik
