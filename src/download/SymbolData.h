#pragma once

#include "download/Csp2Driver.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <span>
#include <string>

namespace barvik {

// One scan, from the moment it is read from a scanner or a raw file until it is written to the
// Linear file.
class TSymbolData {
public:
    std::string Barcode;      // from a scanner: without leading "0" characters
    std::int32_t PersonNumber = 0;
    DateTimeParts Time;       // read once from the scanner's or the import line's time text (ScanTimeOf)
};

// A driver packet of length L: bytes 2 to L-5 are the barcode, the last four the packed time.
// rawText receives the barcode as it stands, which messages show.
TSymbolData RecordFromPacket(Csp2Driver& driver, std::span<const std::uint8_t> packet, std::int32_t length,
                             std::int32_t personNumber, std::string& rawText);

} // namespace barvik
