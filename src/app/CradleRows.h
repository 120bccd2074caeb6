#pragma once

#include "download/PortOutcome.h"
#include "platform/DateTime.h"
#include "platform/TextUtils.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace barvik {

class tTranslate;

// The words of the cradle rows, translated once.
struct CradleTexts {
    std::string noScanner;        // an empty cradle
    std::string idleScanner;      // a scanner without scans, not known from an earlier visit
    std::string noScans;          // what such a visit read
    std::string mapped;           // %0: device ID, %1: person
    std::string unmapped;         // %0: device ID
    std::string read;             // %0: scans read
    std::string readOf;           // %0: scans received so far, %1: the scanner's count
    std::string leftOnScanner;    // %0: scans the scanner keeps
    std::string batteryLow;
    // %0: the drift in seconds, minutes, hours or days
    std::array<std::string, 4> clockAhead;
    std::array<std::string, 4> clockBehind;
    std::string clockRight;
    std::string replaceBattery;   // what needs doing, in words
    std::string checkPort;
    std::string checkLinearFile;
    std::string checkLog;
    std::string clearUnconfirmed;
    std::string datePattern;      // of the last read

    static CradleTexts Translated(tTranslate& translator, std::string datePattern);
};

// A ticked port and its serial device, as a pass starts.
struct CradlePort {
    std::int32_t port = 0;
    std::string device;
};

// What one row says: texts only, so that the window shows them as they are.
struct CradleRow {
    std::int32_t port = 0;
    std::string device;     // the whole path
    std::string portName;   // "COM 31"
    std::string deviceName; // the device's last path part ("ttyUSB0")
    std::string cradle;     // what stood in the cradle at the last visit; empty before one
    bool portFailed = false; // the cradle's words are the port's error
    std::string scans;
    std::string battery;
    std::string clock;
    std::string lastRead;   // when its scans were last read into the Linear file
    std::string action;     // what needs doing, words separated by commas
    bool needsAction = false;
    std::string unmappedId; // a scanner that nobody is assigned to, for "Gerät zuordnen"
};

// The cradles as the window's download passes found them, one row per ticked port in port order.
// It is fed with what the passes tell, never with message texts, and forgets everything with the
// window. Each change returns the index of the row it changed, if any.
class CradleBoard {
public:
    explicit CradleBoard(CradleTexts texts) : texts_(std::move(texts)) {}

    // A download pass starts over these ports. Rows of ports no longer ticked go, a port that is
    // new gets an empty row; the others keep what the last visits found.
    void PassStarted(const std::vector<CradlePort>& ports);
    // The device IDs were mapped anew ("device ID=person number"): each known scanner's row names the
    // person it now belongs to, without waiting for the next pass.
    void MappingChanged(const StringList& mapping);
    // A scanner's scans arrive (count -1 while its count is not known yet).
    std::optional<std::size_t> Progress(std::int32_t port, std::int32_t done, std::int32_t count);
    // A port's visit is over; at: the PC's time then. A scanner that stays in its cradle without
    // scans is not asked again: it keeps whose it is, its battery and its clock from the last visit,
    // as long as the port names the same device.
    std::optional<std::size_t> Told(const PortOutcome& outcome, const DateTimeParts& at);
    // The pass is over: a visit that told no outcome (an error ended the pass) shows what the last
    // one found again.
    void PassEnded();

    const std::vector<CradleRow>& Rows() const { return rows_; }

private:
    struct Cradle {
        std::optional<PortOutcome> last;
        std::optional<DateTimeParts> lastRead;
        std::optional<std::pair<std::int32_t, std::int32_t>> live; // scans received, count
    };

    std::optional<std::size_t> IndexOf(std::int32_t port) const;
    CradleRow RowOf(const CradlePort& port, const Cradle& cradle) const;
    std::string ScansOf(const Cradle& cradle) const;
    std::string ClockOf(std::int64_t drift) const;
    std::string CradleOf(const PortOutcome& outcome) const;
    static bool Unmapped(const PortOutcome& outcome);

    CradleTexts texts_;
    std::vector<CradlePort> ports_;
    std::vector<Cradle> cradles_;
    std::vector<CradleRow> rows_;
};

} // namespace barvik
