#include "download/DeviceMapping.h"

#include "platform/TextCompare.h"

namespace barvik {

std::int32_t LookupPerson(const StringList& mapping, const std::string& deviceId)
{
    for (const std::string& entry : mapping) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos || !SameText(entry.substr(0, equals), deviceId))
            continue;
        return TryStrToInt(entry.substr(equals + 1)).value_or(kNoPerson);
    }
    return kNoPerson;
}

std::string DeviceIdHex(std::span<const std::uint8_t> id)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 0; i < 8 && i < id.size(); ++i) {
        hex += kDigits[id[i] >> 4];
        hex += kDigits[id[i] & 0x0F];
    }
    return hex;
}

std::string DeviceIdText(std::span<const std::uint8_t> id)
{
    const std::string hex = DeviceIdHex(id);
    const std::size_t first = hex.find_first_not_of('0');
    return first == std::string::npos ? "" : hex.substr(first);
}

} // namespace barvik
