#pragma once

#include "download/DeviceMapping.h"
#include "download/SymbolData.h"
#include "platform/TextUtils.h"

#include <optional>
#include <string>
#include <string_view>

namespace barvik {

// The fields of an import line: every " - " and ";" separates, as the quoted-list rule has it once
// each " - " has become ";" (a field in double quotes may hold both).
StringList SplitImportLine(std::string_view line);

// One line of an import file, "first field - dd.mm.yyyy hh:nn:ss - barcode", as a record; none when
// the line has another shape or its barcode is no whole number from 1 to the largest 64-bit value.
// The first field is a device ID when the device mapping knows it (a raw device log that Barvik
// wrote), and then gives the person mapped to it; otherwise it is the person number itself (0 when
// it is no integer). Blanks around the fields do not count.
std::optional<TSymbolData> ParseImportLine(std::string_view line, const DeviceMappingIndex& deviceMapping);

} // namespace barvik
