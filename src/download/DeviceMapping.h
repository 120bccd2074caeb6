#pragma once

#include "platform/TextUtils.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace barvik {

inline constexpr std::int32_t kNoPerson = -1;
// The Linear file has six digits for a person number.
inline constexpr std::int32_t kMaxPersonNumber = 999999;

inline bool IsPersonNumber(std::int64_t number) { return number >= 1 && number <= kMaxPersonNumber; }

// The device table of the open global settings file, as "ID=person" entries.
void ReadDeviceMapping(StringList& mapping);

// The person number mapped to the device ID ("1A2003F100B=42"; names without regard to case, the
// first entry wins). kNoPerson when there is no entry, or its value is no person number (no integer,
// or outside 1 to 999999).
std::int32_t LookupPerson(const StringList& mapping, const std::string& deviceId);
// The entry that names the device ID (the first), empty when none does.
std::string MappingEntryOf(const StringList& mapping, const std::string& deviceId);

// The mapping prepared for many look-ups, as an import of many lines needs: the same answers as
// LookupPerson, without comparing against every entry.
class DeviceMappingIndex {
public:
    explicit DeviceMappingIndex(const StringList& mapping);
    // Builds no string for an ID of ASCII letters and digits up to 64 characters.
    std::int32_t Lookup(std::string_view deviceId) const;

private:
    // FNV-1a: device IDs are short.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept
        {
            std::uint64_t hash = 14695981039346656037ULL;
            for (const char c : text)
                hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
            return static_cast<std::size_t>(hash);
        }
    };
    std::unordered_map<std::string, std::int32_t, Hash, std::equal_to<>> persons_; // by the ID in lower case
};

// The eight ID bytes as 16 upper-case hexadecimal digits.
std::string DeviceIdHex(std::span<const std::uint8_t> id);
// Without its leading zeros: 00 00 01 A2 00 3F 10 0B gives 1A2003F100B.
std::string DeviceIdText(std::span<const std::uint8_t> id);

} // namespace barvik
