/*
 * Keeps one display row per ticked port and rebuilds a row's texts from that cradle's remembered
 * state whenever a pass, a progress report, an outcome or a new mapping touches it. PassStarted
 * fixes the port order that IndexOf searches, and Progress and Told ignore any port missing from
 * it. cradles_, ports_ and rows_ stay index-aligned. Each Cradle holds the last outcome, the time
 * of the last read and the live scan count. RowOf turns these into words through ScansOf, CradleOf
 * and ClockOf, all taken from the translated CradleTexts.
 */
#include "app/CradleRows.h"

#include "download/DeviceMapping.h"
#include "platform/ProgramPaths.h"
#include "platform/TextFormat.h"
#include "translation/Translate.h"

#include <algorithm>

namespace barvik {

CradleTexts CradleTexts::Translated(tTranslate& translator, std::string datePattern)
{
    // Every text is looked up in the message dictionary by its German wording.
    const auto text = [&translator](const char* german) {
        return translator.TranslateText(german, tTranslate::kMessageDictionary);
    };
    CradleTexts texts;
    texts.noScanner = text("kein Scanner");
    texts.idleScanner = text("Scanner ohne Barcodes");
    texts.noScans = text("keine neuen");
    texts.mapped = text("Scanner %0:s, Person %1:s");
    texts.unmapped = text("Scanner %0:s, keiner Person zugeordnet");
    texts.read = text("%0:s gelesen");
    texts.readOf = text("%0:s von %1:s gelesen");
    texts.leftOnScanner = text("%0:s auf dem Scanner");
    texts.batteryLow = text("schwach");
    texts.clockAhead = {text("%0:s s vor"), text("%0:s min vor"), text("%0:s h vor"), text("%0:s Tage vor")};
    texts.clockBehind = {text("%0:s s nach"), text("%0:s min nach"), text("%0:s h nach"), text("%0:s Tage nach")};
    texts.clockRight = text("genau");
    texts.replaceBattery = text("Batterie wechseln");
    texts.checkPort = text("Port prüfen");
    texts.checkLinearFile = text("Linear-Datei prüfen");
    texts.checkLog = text("Log prüfen");
    texts.clearUnconfirmed = text("Löschen nicht bestätigt");
    texts.datePattern = std::move(datePattern);
    return texts;
}

void CradleBoard::PassStarted(const std::vector<CradlePort>& ports)
{
    // Built afresh in the new port order: a port seen before copies its old cradle, a new port
    // gets an empty one.
    std::vector<Cradle> cradles;
    for (const CradlePort& port : ports) {
        const std::optional<std::size_t> i = IndexOf(port.port);
        cradles.push_back(i ? cradles_[*i] : Cradle{});
        // A count left over from an interrupted pass would otherwise still show as live.
        cradles.back().live.reset();
    }
    // Replaced only after the loop, because IndexOf above must still search the previous ports.
    ports_ = ports;
    cradles_ = std::move(cradles);
    rows_.clear();
    for (std::size_t i = 0; i < ports_.size(); ++i)
        rows_.push_back(RowOf(ports_[i], cradles_[i]));
}

void CradleBoard::MappingChanged(const StringList& mapping)
{
    for (std::size_t i = 0; i < cradles_.size(); ++i) {
        // Only outcomes that carry a device ID are looked up again; rows of empty cradles and
        // failed ports stay as they are.
        if (std::optional<PortOutcome>& last = cradles_[i].last; last && !last->deviceId.empty()) {
            last->person = LookupPerson(mapping, last->deviceId);
            rows_[i] = RowOf(ports_[i], cradles_[i]);
        }
    }
}

std::optional<std::size_t> CradleBoard::Progress(std::int32_t port, std::int32_t done, std::int32_t count)
{
    const std::optional<std::size_t> i = IndexOf(port);
    if (!i)
        return std::nullopt;
    cradles_[*i].live = std::make_pair(done, count);
    const std::string scans = ScansOf(cradles_[*i]);
    // A repeat that formats to the same words, such as a second "3 von 10", returns no index, so
    // the panel redraws only rows whose text changes.
    if (scans == rows_[*i].scans)
        return std::nullopt;
    rows_[*i].scans = scans;
    return i;
}

std::optional<std::size_t> CradleBoard::Told(const PortOutcome& outcome, const DateTimeParts& at)
{
    const std::optional<std::size_t> i = IndexOf(outcome.port);
    if (!i)
        return std::nullopt;
    Cradle& cradle = cradles_[*i];
    // Example: one visit finds a scanner with an ID and a person, and the next visit on the same
    // device path finds it Idle. stayed is then true, and the ID, person, battery and clock are
    // carried over. If the earlier visit Failed or was Empty, or the device path differs, the idle
    // outcome stands on its own.
    const bool stayed = outcome.cradle == PortOutcome::Cradle::Idle && cradle.last && !cradle.last->deviceId.empty() &&
                        cradle.last->device == outcome.device &&
                        (cradle.last->cradle == PortOutcome::Cradle::Scanner || cradle.last->cradle == PortOutcome::Cradle::Idle);
    PortOutcome last = outcome;
    if (stayed) {
        last.deviceId = cradle.last->deviceId;
        last.person = cradle.last->person;
        last.batteryLow = cradle.last->batteryLow;
        last.clockDrift = cradle.last->clockDrift;
    }
    cradle.last = last;
    // Without the live count, ScansOf now reports the outcome instead of the running count.
    cradle.live.reset();
    // An idle visit leaves the time of the previous read in place.
    if (outcome.read)
        cradle.lastRead = at;
    rows_[*i] = RowOf(ports_[*i], cradle);
    return i;
}

void CradleBoard::PassEnded()
{
    for (std::size_t i = 0; i < cradles_.size(); ++i) {
        // Only visits that never told an outcome still hold a live count; their rows fall back to
        // the last outcome.
        if (cradles_[i].live) {
            cradles_[i].live.reset();
            rows_[i] = RowOf(ports_[i], cradles_[i]);
        }
    }
}

std::optional<std::size_t> CradleBoard::IndexOf(std::int32_t port) const
{
    const auto found = std::find_if(ports_.begin(), ports_.end(), [port](const CradlePort& p) { return p.port == port; });
    if (found == ports_.end())
        return std::nullopt;
    // The same index also addresses cradles_ and rows_.
    return static_cast<std::size_t>(found - ports_.begin());
}

CradleRow CradleBoard::RowOf(const CradlePort& port, const Cradle& cradle) const
{
    CradleRow row;
    row.port = port.port;
    row.device = port.device;
    row.portName = "COM " + std::to_string(port.port);
    row.deviceName = ExtractFileName(port.device);
    row.scans = ScansOf(cradle);
    if (cradle.lastRead)
        row.lastRead = FormatDateTime(texts_.datePattern, *cradle.lastRead);
    // Before any visit, the row carries only the port, device, scans and last read; cradle,
    // battery, clock and action stay empty.
    if (!cradle.last)
        return row;
    const PortOutcome& last = *cradle.last;
    row.cradle = CradleOf(last);
    if (last.clockDrift)
        row.clock = ClockOf(*last.clockDrift);
    std::vector<std::string> actions;
    if (last.batteryLow) {
        row.battery = texts_.batteryLow;
        actions.push_back(texts_.replaceBattery);
    }
    row.portFailed = last.cradle == PortOutcome::Cradle::Failed;
    if (row.portFailed)
        actions.push_back(texts_.checkPort);
    if (last.linearFileFailed)
        actions.push_back(texts_.checkLinearFile);
    if (last.logFailed)
        actions.push_back(texts_.checkLog);
    if (last.clearUnconfirmed)
        actions.push_back(texts_.clearUnconfirmed);
    // Joined in the order above. For example, a low battery and a failed log give "Batterie
    // wechseln, Log prüfen".
    for (const std::string& action : actions)
        row.action += (row.action.empty() ? "" : ", ") + action;
    if (Unmapped(last))
        row.unmappedId = last.deviceId;
    // An unmapped scanner needs action without any action words; its row offers assignment through
    // unmappedId instead.
    row.needsAction = !actions.empty() || Unmapped(last);
    return row;
}

// Live while the scans arrive; afterwards what the last visit read, or what it left on an unmapped
// scanner.
std::string CradleBoard::ScansOf(const Cradle& cradle) const
{
    // A count of -1 means the scanner's total is not yet known. For example, done 4 and count -1
    // give the read text with "4", while done 4 and count 10 give "4 von 10".
    if (cradle.live) {
        const auto [done, count] = *cradle.live;
        return count >= 0 ? FormatText(texts_.readOf, {std::to_string(done), std::to_string(count)})
                          : FormatText(texts_.read, {std::to_string(done)});
    }
    if (!cradle.last)
        return {};
    const PortOutcome& last = *cradle.last;
    if (last.read)
        return FormatText(texts_.read, {std::to_string(last.scans)});
    // An idle visit that read nothing says there were no new scans. A scanner that was not read
    // but reports scans shows what it keeps; anything else leaves the column empty.
    if (last.cradle == PortOutcome::Cradle::Idle)
        return texts_.noScans;
    if (last.cradle == PortOutcome::Cradle::Scanner && last.scans > 0)
        return FormatText(texts_.leftOnScanner, {std::to_string(last.scans)});
    return {};
}

bool CradleBoard::Unmapped(const PortOutcome& outcome)
{
    // Only scanners with an ID and no person count as unmapped; failed ports and empty cradles
    // never do.
    return !outcome.deviceId.empty() && outcome.person == kNoPerson &&
           (outcome.cradle == PortOutcome::Cradle::Scanner || outcome.cradle == PortOutcome::Cradle::Idle);
}

// A clock weeks off after a battery change reads "12 Tage nach", not in millions of seconds: the drift
// is told in the largest unit it fills at least twice, rounded down.
std::string CradleBoard::ClockOf(std::int64_t drift) const
{
    if (drift == 0)
        return texts_.clockRight;
    constexpr std::array<std::int64_t, 4> kUnitSeconds{1, 60, 60 * 60, 24 * 60 * 60};
    const std::int64_t seconds = drift > 0 ? drift : -drift;
    std::size_t unit = kUnitSeconds.size() - 1;
    // Traced: a drift of 100 s steps down past days, hours and minutes, because 100 < 120, and
    // reads "100 s vor". A drift of 150 stops at minutes and gives 150/60 = "2 min vor". A drift
    // of -1,036,800 stays at days and gives "12 Tage nach".
    while (unit > 0 && seconds < 2 * kUnitSeconds[unit])
        --unit;
    // A positive drift means the scanner's clock is ahead.
    const std::array<std::string, 4>& texts = drift > 0 ? texts_.clockAhead : texts_.clockBehind;
    return FormatText(texts[unit], {std::to_string(seconds / kUnitSeconds[unit])});
}

std::string CradleBoard::CradleOf(const PortOutcome& outcome) const
{
    switch (outcome.cradle) {
    case PortOutcome::Cradle::Empty:
        return texts_.noScanner;
    case PortOutcome::Cradle::Failed:
        // A failed port shows its own error text, which is why portFailed marks this column.
        return outcome.error;
    case PortOutcome::Cradle::Idle:
        // An idle scanner that kept an ID from an earlier visit falls through and is named like a
        // scanner with scans.
        if (outcome.deviceId.empty())
            return texts_.idleScanner;
        break;
    case PortOutcome::Cradle::Scanner:
        break;
    }
    return Unmapped(outcome) ? FormatText(texts_.unmapped, {outcome.deviceId})
                              : FormatText(texts_.mapped, {outcome.deviceId, std::to_string(outcome.person)});
}

} // namespace barvik
