// The way of a scanner's answer down to the Linear file: frame checks for every command, the
// records of a get-barcodes answer, each record as a packet made into a scan, and the scans grouped
// into Linear lines.
#include "FuzzCheck.h"
#include "download/Cs1504Protocol.h"
#include "download/Cs1504SerialDriver.h"
#include "download/LinearLines.h"
#include "download/SymbolData.h"
#include "platform/Error.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

using namespace barvik;

// A line passes only if it starts with one of the four kind prefixes, ends in "-00-00" and holds
// no CR or LF. Any other line aborts the run.
void CheckLine(const std::string& line)
{
    const bool knownKind = line.starts_with("AB-") || line.starts_with("LK-") || line.starts_with("LG-") ||
                           line.starts_with("AE-");
    if (!knownKind || !line.ends_with("-00-00") || line.find_first_of("\r\n") != std::string::npos)
        fuzz::Broken("eine Linear-Zeile hat nicht ihr festes Format: " + line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> received(data, size);
    // Every command's answer check runs on the same bytes. The only thing checked is that a
    // Complete verdict never claims more bytes than were received.
    for (const std::uint8_t command : {cs1504::kInterrogate, cs1504::kClearBarcodes, cs1504::kPowerDown,
                                       cs1504::kSetTime, cs1504::kGetTime}) {
        const cs1504::FrameCheck check = cs1504::CheckAnswer(command, received);
        if (check.state == cs1504::FrameState::Complete && check.length > size)
            fuzz::Broken("ein vollständiger Rahmen ist länger als das Empfangene");
    }
    // The result is not used: this call only has to return on any bytes.
    cs1504::CheckCommand(received);

    // From here on, only the get-barcodes answer is followed, since that answer is split into
    // records.
    const cs1504::FrameCheck check = cs1504::CheckAnswer(cs1504::kGetBarcodes, received);
    if (check.state != cs1504::FrameState::Complete)
        return 0;
    if (check.length > size)
        fuzz::Broken("ein vollständiger Rahmen ist länger als das Empfangene");
    // Only the checked frame is used, and the device ID at its front is skipped before the records
    // are split.
    const auto frameData = cs1504::FrameData(received.first(check.length));
    if (frameData.size() < cs1504::kDeviceIdLength)
        return 0;
    const auto records = cs1504::SplitRecords(frameData.subspan(cs1504::kDeviceIdLength));
    if (!records)
        return 0;

    // The driver is built once for the whole process; its callback answers every int with an empty
    // text.
    static Cs1504SerialDriver driver([](int) { return std::string(); });
    std::vector<TSymbolData> scans;
    for (const cs1504::Bytes& record : *records) {
        if (record.size() > kPacketBufferSize)
            continue; // the driver refuses such an answer whole
        // The packet is zero-filled, so every byte past the record is zero.
        std::array<std::uint8_t, kPacketBufferSize> packet{};
        std::copy(record.begin(), record.end(), packet.begin());
        std::string rawText;
        try {
            // The fourth argument takes the record size modulo 3, so records of different sizes
            // try different values: a 7-byte record gives 1.
            scans.push_back(RecordFromPacket(driver, packet, static_cast<std::int32_t>(record.size()),
                                             static_cast<std::int32_t>(record.size()) % 3, rawText));
        } catch (const Error&) {
            // a packet that gives no scan is reported by the engine
        }
    }
    std::string bytes;
    TLinearLineBuilder builder(bytes);
    for (const TSymbolData& scan : scans)
        builder.Add(scan);
    builder.Finish();
    std::size_t start = 0;
    std::size_t lines = 0;
    // Cuts the output at each CR LF and moves start past the pair. Two whole lines give lines == 2
    // and leave start at bytes.size().
    for (std::size_t end = 0; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2, ++lines)
        CheckLine(bytes.substr(start, end - start));
    // Bytes after the last CR LF leave start short of the size, and a line count that differs from
    // builder.Lines() fails as well.
    if (start != bytes.size() || lines != builder.Lines())
        fuzz::Broken("die Linear-Zeilen enden nicht jede mit CR LF");
    return 0;
}
