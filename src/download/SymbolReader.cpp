#include "download/SymbolReader.h"

#include "download/DeviceMapping.h"
#include "platform/DiagnosticLog.h"
#include "platform/TextFormat.h"
#include "settings/MainSettings.h"
#include "settings/SettingsFiles.h"

#include <array>
#include <future>

namespace barvik {

TSymbolReader::TSymbolReader(Csp2Driver& driver) : driver_(driver)
{
    if (OpenSettings()) {
        DllName = ReadSetting(kDriverLibrary);
        translator_.SetLanguage(ReadSetting(kLanguage), false);
        CheckDataAvailable = ReadSetting(kCheckDataAvailable);
        CloseSettings();
    }
    texts_ = DownloadTexts::Translated(translator_);
}

TSymbolReader::TSymbolReader(Csp2Driver& driver, DownloadTexts texts) : driver_(driver), texts_(std::move(texts)) {}

TSymbolReader::~TSymbolReader() { translator_.SaveNewTexts(); }

void TSymbolReader::ClearPorts() { Ports.clear(); }

void TSymbolReader::AddPort(std::int32_t port) { Ports.push_back(std::to_string(port)); }

void TSymbolReader::Notify(const std::string& text)
{
    if (OnMessage)
        OnMessage(text);
}

void TSymbolReader::FreeRecords() { Records.clear(); }

std::int32_t TSymbolReader::OpenPort(Csp2Driver& link, std::int32_t port)
{
    const std::int32_t result = link.csp2Init(port);
    return result == 0 || result == 1 ? 0 : result;
}

void TSymbolReader::WithOpenPort(Csp2Driver& link, const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        link.csp2Restore();
        throw;
    }
    link.csp2Restore();
}

void TSymbolReader::NotifyReadFailure(std::int32_t port, std::int32_t code)
{
    readFailure_ = code;
    Notify(texts_.ReadFailure(port, code));
}

TSymbolReader::PortProbe TSymbolReader::ProbePort(Csp2Driver& link, std::int32_t port) const
{
    PortProbe probe;
    probe.port = port;
    probe.code = OpenPort(link, port);
    if (probe.code == 0 && CheckDataAvailable) {
        probe.awake = link.csp2WakeUp();
        if (probe.awake == 0)
            probe.available = link.csp2DataAvailable();
    }
    return probe;
}

// An empty cradle, where nothing answers at all, stays quiet; a scanner that answers but cannot be
// read is reported.
bool TSymbolReader::IsDataReady(const PortProbe& probe)
{
    if (!CheckDataAvailable)
        return true;
    if (probe.awake != 0) {
        if (probe.awake != kScannerNoAnswer)
            NotifyReadFailure(probe.port, probe.awake);
        return false;
    }
    if (probe.available < 0)
        NotifyReadFailure(probe.port, probe.available);
    return probe.available > 0;
}

std::string TSymbolReader::GetDeviceId()
{
    std::array<std::uint8_t, kDeviceIdBufferSize> buffer{};
    link_->csp2GetDeviceId(buffer);
    CodeSite().SendNamedValue("DeviceID", DeviceIdHex(buffer));
    return DeviceIdText(buffer);
}

// Every port is opened, woken and asked for data at the same time, so that empty cradles cost one
// answer timeout together instead of one each; the scanners are then downloaded one after another
// in port order, so that messages, Linear lines and raw logs come out as from one port at a time.
// A driver that holds one port only probes each port just before its download.
bool TSymbolReader::DownloadAllPorts(std::string& summary)
{
    summary = "Port";
    LogFailed = false;
    std::vector<std::int32_t> ports;
    for (const std::string& entry : Ports)
        ports.push_back(StrToIntDef(entry, 0));

    std::vector<std::unique_ptr<Csp2Driver>> connections;
    for (std::size_t i = 1; i < ports.size(); ++i) {
        connections.push_back(driver_.NewConnection());
        if (!connections.back()) {
            connections.clear();
            break;
        }
    }
    const bool parallel = !connections.empty();
    std::vector<Csp2Driver*> links;
    std::vector<std::future<PortProbe>> probes;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        Csp2Driver* link = parallel && i > 0 ? connections[i - 1].get() : &driver_;
        links.push_back(link);
        probes.push_back(std::async(parallel ? std::launch::async : std::launch::deferred,
                                    [this, link, port = ports[i]] { return ProbePort(*link, port); }));
    }

    // Probed ports that a stop or an error leaves unvisited are only closed again.
    std::size_t visited = 0;
    const auto closeUnvisited = [&] {
        for (std::size_t i = visited; parallel && i < probes.size(); ++i)
            if (probes[i].get().code == 0)
                links[i]->csp2Restore();
        link_ = &driver_;
    };
    bool result = false;
    try {
        for (; visited < ports.size() && !Stop.stop_requested(); ++visited) {
            link_ = links[visited];
            const PortProbe probe = probes[visited].get();
            if (VisitPort(probe, summary))
                result = true;
        }
    } catch (...) {
        ++visited;
        closeUnvisited();
        throw;
    }
    closeUnvisited();
    return result;
}

bool TSymbolReader::VisitPort(const PortProbe& probe, std::string& summary)
{
    CodeSite().SendNamedInteger("Init_Port_" + std::to_string(probe.port) + "_Error", probe.code);
    summary += ", " + std::to_string(probe.port);
    if (probe.code != 0) {
        summary += "-Error:" + std::to_string(probe.code);
        return false;
    }
    readFailure_ = 0;
    WithOpenPort(*link_, [&] {
        const bool ready = IsDataReady(probe);
        CodeSite().SendNamedBoolean("DataAvailable", ready);
        if (ready)
            DownloadDevice(probe.port);
    });
    if (readFailure_ != 0)
        summary += "-Error:" + std::to_string(readFailure_);
    return true;
}

// The scans leave the scanner only once their Linear lines are on the disk: when that write fails,
// the scanner keeps them (the next pass reads them again), the records and their raw log lines are
// dropped and the error ends the pass. Once the lines are on the disk the scans are delivered, and the
// clear follows at once: the raw log, which a clerk's file in Log/ can make fail, comes after it and
// can only cost a warning, never a second delivery. A clear that the scanner does not acknowledge
// keeps the lines: the scans may or may not be gone, and taking the lines back could lose them; the
// user is told that they may arrive once more.
void TSymbolReader::DownloadDevice(std::int32_t port)
{
    const std::int32_t count = link_->csp2ReadData();
    CodeSite().SendNamedInteger("ReadAndClearData", count);
    const std::string id = GetDeviceId();
    if (count < 0 && id.empty()) { // no scanner made itself known
        if (count != kScannerNoAnswer)
            NotifyReadFailure(port, count);
        return;
    }
    NotifyBatteryLow(id);
    const std::int32_t person = LookupPerson(DeviceMapping, id);
    if (person == kNoPerson) {
        Notify(FormatText(texts_.unmapped, {id}));
        return;
    }

    if (count < 0) {
        NotifyReadFailure(port, count);
    } else {
        std::vector<RawLogEntry> rawLog;
        std::int32_t taken = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            if (OnProgress)
                OnProgress(port, i, count);
            std::array<std::uint8_t, kPacketBufferSize> packet{};
            const std::int32_t length = link_->csp2GetPacket(packet, i);
            if (length <= 5)
                continue;
            std::string rawText;
            try {
                TSymbolData record = RecordFromPacket(*link_, packet, length, person, rawText);
                rawLog.push_back(MakeRawLogEntry(id, record.Barcode, record.Time));
                Records.push_back(std::move(record));
                ++taken;
            } catch (const std::exception& e) {
                rawLog.push_back(MakeRawLogEntry(id, rawText + " - Fehler " + e.what(), {}));
                Notify(FormatText(texts_.lineError, {rawText, e.what()}));
            }
        }
        if (!Records.empty()) {
            try {
                WriteLinearFile();
            } catch (...) {
                FreeRecords();
                throw;
            }
        }
        const bool cleared = link_->csp2ClearData() == 0;
        if (OnProgress)
            OnProgress(port, count, count);
        for (const RawLogEntry& entry : rawLog)
            AddRawLogEntry(entry);
        Notify(FormatText(texts_.loaded, {std::to_string(person), std::to_string(taken)}));
        if (!cleared && count > 0)
            Notify(FormatText(texts_.notCleared, {std::to_string(person), std::to_string(port)}));
    }
    SetDeviceClock();
    FlushRawLog();
}

void TSymbolReader::ReadFirstDeviceId(std::string& id)
{
    id.clear();
    for (const std::string& entry : Ports) {
        if (OpenPort(driver_, StrToIntDef(entry, 0)) != 0)
            continue;
        WithOpenPort(driver_, [&] {
            if (driver_.csp2ReadData() >= 0)
                id = GetDeviceId();
        });
        if (!id.empty())
            return;
    }
}

} // namespace barvik
