/*
 * Turns one driver packet into a scan record: the barcode bytes are decoded and stripped of
 * leading zeros, and the last four bytes become time text that ScanTimeOf parses.
 */
#include "download/SymbolData.h"

#include "download/ScannerTime.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"

#include <algorithm>
#include <array>

namespace barvik {

TSymbolData RecordFromPacket(Csp2Driver& driver, std::span<const std::uint8_t> packet, std::int32_t length,
                             std::int32_t personNumber, std::string& rawText)
{
    if (packet.size() < 6)
        throw Error("Ein Paket des Scanners ist kürzer als 6 Bytes.");
    // Length is clamped to between 6 and the packet size; for example, length 20 gives barcode
    // bytes 2 to 15 and time bytes 16 to 19.
    const std::size_t size = std::min(static_cast<std::size_t>(std::max(length, 6)), packet.size());
    const auto barcode = packet.subspan(2, size - 6);
    rawText = DecodeCp1252(std::string(barcode.begin(), barcode.end()));

    TSymbolData record;
    record.PersonNumber = personNumber;
    // An all-zero barcode gives npos, which is clamped to the size, so the result is empty instead
    // of throwing.
    record.Barcode = rawText.substr(std::min(rawText.find_first_not_of('0'), rawText.size()));

    std::array<char, kTimeTextBufferSize> text{};
    driver.csp2TimeStamp2Str(packet.subspan(size - 4).first<4>(), text);
    text.back() = '\0';
    record.Time = ScanTimeOf(DecodeCp1252(text.data()));
    return record;
}

} // namespace barvik
