#include "download/SymbolReader.h"

#include "download/DeviceMapping.h"
#include "platform/DiagnosticLog.h"
#include "platform/TextFormat.h"
#include "settings/MainSettings.h"
#include "settings/SettingsFiles.h"

#include <array>

namespace barvik {
namespace {

constexpr std::uint8_t kMessages = tTranslate::kMessageDictionary;

// What went wrong with a scanner's answer, by the driver's result.
const std::map<std::int32_t, std::string>& ReadFailureTexts()
{
    static const std::map<std::int32_t, std::string> texts = {
        {kScannerNoAnswer, "keine Antwort"},
        {kScannerBadAnswer, "unlesbare Antwort"},
        {kScannerWrongChecksum, "falsche Prüfsumme"},
        {kScannerAnswerCut, "unvollständige Antwort"},
        {kPortWriteFailed, "Senden fehlgeschlagen"},
    };
    return texts;
}

} // namespace

TSymbolReader::TSymbolReader(Csp2Driver& driver) : driver_(driver)
{
    if (OpenSettings()) {
        DllName = ReadSetting(kDriverLibrary);
        translator_.SetLanguage(ReadSetting(kLanguage), false);
        CheckDataAvailable = ReadSetting(kCheckDataAvailable);
        CloseSettings();
    }
    msgUnmapped_ = translator_.TranslateText("Die DeviceID %s ist keiner Person zugeordnet", kMessages);
    msgLineError_ = translator_.TranslateText("Zeile: %0:s - Fehler: %1:s", kMessages);
    msgLoaded_ = translator_.TranslateText("Person %0:s: %1:s Barcodes erfolgreich geladen.", kMessages);
    msgLogFailed_ = translator_.TranslateText("Die Logdatei konnte nicht erstellt werden.", kMessages);
    msgTimeSet_ = translator_.TranslateText("Die Zeit wurde an Geräte %0:s übertragen.", kMessages);
    msgTimeNotSet_ = translator_.TranslateText("ACHTUNG!! Die Zeit nicht wurde an Geräte %0:s übertragen.", kMessages);
    msgReadFailed_ = translator_.TranslateText(
        "COM%0:s: Der Scanner konnte nicht gelesen werden (%1:s). Seine Barcodes bleiben auf dem Scanner.", kMessages);
    for (const auto& [code, text] : ReadFailureTexts())
        readFailureReasons_[code] = translator_.TranslateText(text, kMessages);
}

TSymbolReader::~TSymbolReader() { translator_.SaveNewTexts(); }

void TSymbolReader::ClearPorts() { Ports.clear(); }

void TSymbolReader::AddPort(std::int32_t port) { Ports.push_back(std::to_string(port)); }

void TSymbolReader::Notify(const std::string& text)
{
    if (OnMessage)
        OnMessage(text);
}

void TSymbolReader::FreeRecords() { Records.clear(); }

std::int32_t TSymbolReader::OpenPort(std::int32_t port)
{
    const std::int32_t result = driver_.csp2Init(port);
    return result == 0 || result == 1 ? 0 : result;
}

void TSymbolReader::NotifyReadFailure(std::int32_t port, std::int32_t code)
{
    readFailure_ = code;
    const auto reason = readFailureReasons_.find(code);
    Notify(FormatText(msgReadFailed_, {std::to_string(port), reason != readFailureReasons_.end()
                                                                 ? reason->second
                                                                 : std::to_string(code)}));
}

// An empty cradle, where nothing answers at all, stays quiet; a scanner that answers but cannot be
// read is reported.
bool TSymbolReader::IsDataReady(std::int32_t port)
{
    if (!CheckDataAvailable)
        return true;
    if (const std::int32_t awake = driver_.csp2WakeUp(); awake != 0) {
        if (awake != kScannerNoAnswer)
            NotifyReadFailure(port, awake);
        return false;
    }
    const std::int32_t available = driver_.csp2DataAvailable();
    if (available < 0)
        NotifyReadFailure(port, available);
    return available > 0;
}

std::string TSymbolReader::GetDeviceId()
{
    std::array<std::uint8_t, kDeviceIdBufferSize> buffer{};
    driver_.csp2GetDeviceId(buffer);
    CodeSite().SendNamedValue("DeviceID", DeviceIdHex(buffer));
    return DeviceIdText(buffer);
}

bool TSymbolReader::DownloadAllPorts(std::string& summary)
{
    summary = "Port";
    bool result = false;
    for (const std::string& entry : Ports) {
        if (StopRequested)
            break;
        const std::int32_t port = StrToIntDef(entry, 0);
        const std::int32_t code = OpenPort(port);
        CodeSite().SendNamedInteger("Init_Port_" + std::to_string(port) + "_Error", code);
        summary += ", " + std::to_string(port);
        if (code != 0) {
            summary += "-Error:" + std::to_string(code);
            continue;
        }
        readFailure_ = 0;
        const bool ready = IsDataReady(port);
        CodeSite().SendNamedBoolean("DataAvailable", ready);
        if (ready)
            DownloadDevice(port);
        driver_.csp2Restore();
        if (readFailure_ != 0)
            summary += "-Error:" + std::to_string(readFailure_);
        result = true;
    }
    return result;
}

// The scans leave the scanner only once their Linear lines are on the disk: when that write fails,
// the scanner keeps them (the next pass reads them again), the records and their raw log lines are
// dropped, the port is released and the error ends the pass.
void TSymbolReader::DownloadDevice(std::int32_t port)
{
    const std::int32_t count = driver_.csp2ReadData();
    CodeSite().SendNamedInteger("ReadAndClearData", count);
    const std::string id = GetDeviceId();
    if (count < 0 && id.empty()) { // no scanner made itself known
        if (count != kScannerNoAnswer)
            NotifyReadFailure(port, count);
        return;
    }
    const std::int32_t person = LookupPerson(DeviceMapping, id);
    if (person == kNoPerson) {
        Notify(FormatText(msgUnmapped_, {id}));
        return;
    }

    if (count < 0) {
        NotifyReadFailure(port, count);
    } else {
        std::vector<RawLogEntry> rawLog;
        std::int32_t taken = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            std::array<std::uint8_t, kPacketBufferSize> packet{};
            const std::int32_t length = driver_.csp2GetPacket(packet, i);
            if (length <= 5)
                continue;
            std::string rawText;
            try {
                TSymbolData record = RecordFromPacket(driver_, packet, length, person, rawText);
                rawLog.push_back(MakeRawLogEntry(id, record.Barcode, record.TimeStamp));
                Records.push_back(std::move(record));
                ++taken;
            } catch (const std::exception& e) {
                rawLog.push_back(MakeRawLogEntry(id, rawText + " - Fehler " + e.what(), ""));
                Notify(FormatText(msgLineError_, {rawText, e.what()}));
            }
        }
        if (!Records.empty()) {
            try {
                WriteLinearFile();
            } catch (...) {
                FreeRecords();
                driver_.csp2Restore();
                throw;
            }
        }
        for (const RawLogEntry& entry : rawLog)
            AddRawLogEntry(entry);
        driver_.csp2ClearData();
        Notify(FormatText(msgLoaded_, {std::to_string(person), std::to_string(taken)}));
    }
    SetDeviceClock();
    FlushRawLog();
}

void TSymbolReader::ReadFirstDeviceId(std::string& id)
{
    id.clear();
    for (const std::string& entry : Ports) {
        if (OpenPort(StrToIntDef(entry, 0)) != 0)
            continue;
        if (driver_.csp2ReadData() >= 0)
            id = GetDeviceId();
        driver_.csp2Restore();
        if (!id.empty())
            return;
    }
}

} // namespace barvik
