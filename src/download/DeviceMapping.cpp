/*
 * Maps scanner device IDs to person numbers from "ID=person" entries, and turns the eight ID bytes
 * into text. LookupPerson and MappingEntryOf go through the list in order and stop at the first
 * entry whose key matches without regard to case. DeviceMappingIndex builds a hash map keyed by
 * the lowered ID once, so that repeated look-ups give the same person without a pass over the
 * list.
 */
#include "download/DeviceMapping.h"

#include "platform/TextCompare.h"
#include "settings/Config.h"
#include "settings/MainSettings.h"

#include <algorithm>

namespace barvik {

namespace {

std::int32_t PersonOf(const std::string& entry, std::size_t equals)
{
    // The value after the first '=' is parsed: "X=42" gives 42, while "X=0", "X=abc" or "X=" give
    // kNoPerson.
    const std::int32_t person = TryStrToInt(std::string_view(entry).substr(equals + 1)).value_or(kNoPerson);
    return IsPersonNumber(person) ? person : kNoPerson;
}

bool Names(const std::string& entry, std::size_t equals, const std::string& deviceId)
{
    return equals != std::string::npos && SameText(std::string_view(entry).substr(0, equals), deviceId);
}

} // namespace

void ReadDeviceMapping(StringList& mapping) { ReadGlobalSection(kDeviceMappingSection, SectionView::KeyValues, mapping); }

std::int32_t LookupPerson(const StringList& mapping, const std::string& deviceId)
{
    for (const std::string& entry : mapping) {
        const std::size_t equals = entry.find('=');
        // The first entry naming the ID decides even when its value is no person number, so later
        // entries for the same ID are never consulted.
        if (Names(entry, equals, deviceId))
            return PersonOf(entry, equals);
    }
    return kNoPerson;
}

std::string MappingEntryOf(const StringList& mapping, const std::string& deviceId)
{
    for (const std::string& entry : mapping)
        if (Names(entry, entry.find('='), deviceId))
            return entry;
    return "";
}

DeviceMappingIndex::DeviceMappingIndex(const StringList& mapping)
{
    for (const std::string& entry : mapping) {
        const std::size_t equals = entry.find('=');
        // Entries without '=' are left out. emplace keeps a key already present, so for duplicate
        // IDs the first entry wins, as it does in LookupPerson.
        if (equals != std::string::npos)
            persons_.emplace(AnsiLowerCase(std::string_view(entry).substr(0, equals)), PersonOf(entry, equals));
    }
}

std::int32_t DeviceMappingIndex::Lookup(std::string_view deviceId) const
{
    if (persons_.empty())
        return kNoPerson;
    char lowered[64];
    // IDs of ASCII characters that fit the 64-byte buffer are lowered in place, A to Z only. Other
    // IDs go through AnsiLowerCase into a new string.
    const bool ascii = deviceId.size() <= sizeof lowered &&
                       std::all_of(deviceId.begin(), deviceId.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        const auto found = persons_.find(AnsiLowerCase(deviceId));
        return found == persons_.end() ? kNoPerson : found->second;
    }
    std::transform(deviceId.begin(), deviceId.end(), lowered,
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; });
    const auto found = persons_.find(std::string_view(lowered, deviceId.size()));
    return found == persons_.end() ? kNoPerson : found->second;
}

std::string DeviceIdHex(std::span<const std::uint8_t> id)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    // At most eight bytes are used, two digits each: byte 0xA2 gives "A2" from its high nibble 10
    // and its low nibble 2.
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
