// Setting the scanners' clocks to the PC's local time: after every download of a mapped scanner,
// and for all scanners on the ports from "Zeit setzen".
#include "download/Cs1504Protocol.h"
#include "download/SymbolReader.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"

namespace barvik {

bool TSymbolReader::SetDeviceClock()
{
    const bool set = link_->csp2SetTime(cs1504::ClockBytes(NowParts())) == 0;
    AppendRawLog(GetDeviceId(), set ? "Zeit gesetzt" : "Zeit nicht gesetzt", "");
    return set;
}

void TSymbolReader::SetAllClocks()
{
    for (const std::string& entry : Ports) {
        if (StopRequested)
            break;
        if (OpenPort(driver_, StrToIntDef(entry, 0)) != 0)
            continue;
        const bool set = SetDeviceClock();
        Notify(FormatText(set ? msgTimeSet_ : msgTimeNotSet_, {GetDeviceId()}));
        FlushRawLog();
        driver_.csp2Restore();
    }
}

} // namespace barvik
