// What each cradle row says, given what the passes told, without a window.
#include "app/CradleRows.h"
#include "translation/Translate.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

using Cradle = PortOutcome::Cradle;

// Two pass times 4 s apart; a row's last-read time shows the pass that told the read, so a kept
// "08.03.2024 10:00:05" proves it came from the first pass.
constexpr DateTimeParts kFirstPass{2024, 3, 8, 10, 0, 5, 0};
constexpr DateTimeParts kSecondPass{2024, 3, 8, 10, 0, 9, 0};

// Built with tTranslate(true), so every text is the German one. In the format, "nn" stands for
// minutes: kFirstPass becomes "08.03.2024 10:00:05".
CradleBoard GermanBoard()
{
    tTranslate untranslated(true);
    return CradleBoard(CradleTexts::Translated(untranslated, "dd.mm.yyyy hh:nn:ss"));
}

// The device path is derived from the port (31 gives /dev/ttyUSB31), the same path the tests pass
// to PassStarted. Without an ID and person the scanner counts as unmapped.
PortOutcome Outcome(std::int32_t port, Cradle cradle, std::string id = {}, std::int32_t person = kNoPerson)
{
    PortOutcome o;
    o.port = port;
    o.device = "/dev/ttyUSB" + std::to_string(port);
    o.cradle = cradle;
    o.deviceId = std::move(id);
    o.person = person;
    return o;
}

// A completed read by person 42's scanner. A drift of 0 shows as "genau"; cases that want no clock
// text must reset it.
PortOutcome Read(std::int32_t port, std::int32_t scans)
{
    PortOutcome o = Outcome(port, Cradle::Scanner, "1A2003F100B", 42);
    o.read = true;
    o.scans = scans;
    o.clockDrift = 0;
    return o;
}

// The texts and flags of one row that the tests compare. needsAction marks a row that needs doing,
// and unmappedId is set only for a scanner without a person.
struct Expected {
    std::string cradle, scans, battery, clock, lastRead, action;
    bool needsAction;
    std::string unmappedId;
};

Expected Says(std::string cradle, std::string scans, std::string battery, std::string clock, std::string lastRead,
              std::string action, bool needsAction = false, std::string unmappedId = {})
{
    return {std::move(cradle), std::move(scans), std::move(battery), std::move(clock), std::move(lastRead),
            std::move(action), needsAction, std::move(unmappedId)};
}

// A ticked port that no visit has told yet: every text empty.
const Expected kNothingYet = Says("", "", "", "", "", "");

// Each field is checked apart, and name labels the failing case.
void ExpectRow(const CradleRow& row, const Expected& expected, const std::string& name)
{
    EXPECT_EQ(row.cradle, expected.cradle) << name;
    EXPECT_EQ(row.scans, expected.scans) << name;
    EXPECT_EQ(row.battery, expected.battery) << name;
    EXPECT_EQ(row.clock, expected.clock) << name;
    EXPECT_EQ(row.lastRead, expected.lastRead) << name;
    EXPECT_EQ(row.action, expected.action) << name;
    EXPECT_EQ(row.needsAction, expected.needsAction) << name;
    EXPECT_EQ(row.unmappedId, expected.unmappedId) << name;
}

TEST(CradleRows, EachOutcomeSaysWhatStoodInTheCradleAndWhatNeedsDoing)
{
    struct Case {
        const char* name;
        PortOutcome outcome;
        Expected expected;
    };
    // Read and Outcome set only the common fields. The lines after this vector adjust the rest by
    // index, so reordering these cases breaks them.
    std::vector<Case> cases{
        {"mapped and read", Read(31, 120),
         Says("Scanner 1A2003F100B, Person 42", "120 gelesen", "", "genau", "08.03.2024 10:00:05", "")},
        {"empty cradle", Outcome(31, Cradle::Empty), Says("kein Scanner", "", "", "", "", "")},
        {"unmapped: its scans stay", Outcome(31, Cradle::Scanner, "BFE"),
         Says("Scanner BFE, keiner Person zugeordnet", "3 auf dem Scanner", "", "", "", "", true, "BFE")},
        {"failing port", Outcome(31, Cradle::Failed),
         Says("COM31: Das Gerät /dev/ttyUSB31 ist nicht erreichbar: es ist nicht vorhanden (Adapter nicht eingesteckt?).",
              "", "", "", "", "Port prüfen", true)},
        {"battery low", Read(31, 2),
         Says("Scanner 1A2003F100B, Person 42", "2 gelesen", "schwach", "", "08.03.2024 10:00:05", "Batterie wechseln", true)},
        {"clear not confirmed, clock behind", Read(31, 1),
         Says("Scanner 1A2003F100B, Person 42", "1 gelesen", "", "75 s nach", "08.03.2024 10:00:05",
              "Löschen nicht bestätigt", true)},
        {"failed after its scans were delivered, battery low", Read(31, 4),
         Says("COM31: Leitung unterbrochen", "4 gelesen", "schwach", "5 min vor", "08.03.2024 10:00:05",
              "Batterie wechseln, Port prüfen", true)},
        {"Linear file not written: the scans stay", Outcome(31, Cradle::Scanner, "1A2003F100B", 42),
         Says("Scanner 1A2003F100B, Person 42", "2 auf dem Scanner", "", "", "", "Linear-Datei prüfen", true)},
        {"raw log not written", Read(31, 5),
         Says("Scanner 1A2003F100B, Person 42", "5 gelesen", "", "genau", "08.03.2024 10:00:05", "Log prüfen", true)},
    };
    cases[2].outcome.scans = 3;
    // A failed port shows its error text in the cradle column verbatim.
    cases[3].outcome.error = cases[3].expected.cradle;
    cases[4].outcome.batteryLow = true;
    // Without a known drift the clock column stays empty.
    cases[4].outcome.clockDrift.reset();
    cases[5].outcome.clearUnconfirmed = true;
    // Negative is behind: -75 shows "75 s nach"; 300 shows "5 min vor".
    cases[5].outcome.clockDrift = -75;
    cases[6].outcome.cradle = Cradle::Failed;
    cases[6].outcome.error = "COM31: Leitung unterbrochen";
    cases[6].outcome.batteryLow = true;
    cases[6].outcome.clockDrift = 300;
    // Not marked as read: the scans count as still on the scanner and no last-read time is shown.
    cases[7].outcome.scans = 2;
    cases[7].outcome.linearFileFailed = true;
    cases[8].outcome.logFailed = true;

    // Each case gets a fresh board with port 31 as the only ticked port, so Told reports row 0.
    for (const Case& c : cases) {
        CradleBoard board = GermanBoard();
        board.PassStarted({{31, "/dev/ttyUSB31"}});
        EXPECT_EQ(board.Told(c.outcome, kFirstPass), std::optional<std::size_t>(0)) << c.name;
        ASSERT_EQ(board.Rows().size(), 1u);
        const CradleRow& row = board.Rows()[0];
        EXPECT_EQ(row.portName, "COM 31") << c.name;
        // The device name is the device path's last component.
        EXPECT_EQ(row.deviceName, "ttyUSB31") << c.name;
        EXPECT_EQ(row.device, "/dev/ttyUSB31") << c.name;
        ExpectRow(row, c.expected, c.name);
    }
}

// A drift is told in the largest unit it fills at least twice, rounded down, ahead or behind.
TEST(CradleRows, TheClockDriftIsToldInAUnitThatReadsAtAGlance)
{
    // Worked bounds: 119 s stays seconds and 120 becomes 2 min; -7199 s is 119.98 min, shown as
    // 119; 7200 is 2 h; -172799 is 47.99 h, shown as 47; 172800 is 2 days; -1078797 is 12.49 days,
    // shown as 12.
    const std::vector<std::pair<std::int64_t, std::string>> cases{
        {0, "genau"},           {-1, "1 s nach"},        {119, "119 s vor"},
        {120, "2 min vor"},     {-7199, "119 min nach"}, {7200, "2 h vor"},
        {-172799, "47 h nach"}, {172800, "2 Tage vor"},  {-1078797, "12 Tage nach"},
    };
    for (const auto& [drift, clock] : cases) {
        CradleBoard board = GermanBoard();
        board.PassStarted({{31, "/dev/ttyUSB31"}});
        PortOutcome outcome = Read(31, 1);
        outcome.clockDrift = drift;
        board.Told(outcome, kFirstPass);
        EXPECT_EQ(board.Rows()[0].clock, clock) << drift;
    }
}

// The scans count up while they arrive; the last successful read stays when the next visit finds the
// cradle empty.
TEST(CradleRows, ScansShowLiveAndTheLastReadStays)
{
    CradleBoard board = GermanBoard();
    EXPECT_TRUE(board.Rows().empty()); // before the first pass
    board.PassStarted({{31, "/dev/ttyUSB0"}, {32, "/dev/ttyUSB1"}});
    ASSERT_EQ(board.Rows().size(), 2u);
    ExpectRow(board.Rows()[0], kNothingYet, "not visited yet");

    // Progress takes the port, the count so far and a total, where -1 means no total. It returns
    // the changed row, or nullopt when the text stays the same or the port is not in this pass.
    EXPECT_EQ(board.Progress(31, 120, -1), std::optional<std::size_t>(0));
    EXPECT_EQ(board.Rows()[0].scans, "120 gelesen");
    EXPECT_EQ(board.Progress(31, 120, -1), std::nullopt); // nothing new to show
    EXPECT_EQ(board.Progress(31, 500, 500), std::optional<std::size_t>(0));
    EXPECT_EQ(board.Rows()[0].scans, "500 von 500 gelesen");
    EXPECT_EQ(board.Progress(33, 1, -1), std::nullopt); // not a ticked port
    // The told outcome replaces the progress text.
    board.Told(Read(31, 500), kFirstPass);
    EXPECT_EQ(board.Rows()[0].scans, "500 gelesen");
    board.PassEnded();

    // A new pass with the same ports and devices keeps every row as the last visit left it.
    board.PassStarted({{31, "/dev/ttyUSB0"}, {32, "/dev/ttyUSB1"}});
    ExpectRow(board.Rows()[0], Says("Scanner 1A2003F100B, Person 42", "500 gelesen", "", "genau", "08.03.2024 10:00:05", ""),
              "between passes");
    board.Told(Outcome(31, Cradle::Empty), kSecondPass);
    // An empty cradle clears everything but the last-read time.
    ExpectRow(board.Rows()[0], Says("kein Scanner", "", "", "", "08.03.2024 10:00:05", ""), "taken out");
}

// A row names whoever its scanner is mapped to now; an idle scanner behind a device the port did not
// name before is not taken for the scanner that stood there.
TEST(CradleRows, ARowFollowsTheMappingAndTheDevice)
{
    CradleBoard board = GermanBoard();
    board.PassStarted({{31, "/dev/ttyUSB31"}});
    PortOutcome read = Read(31, 5);
    read.batteryLow = true;
    board.Told(read, kFirstPass);
    // Port 31 now names another device. An idle scanner there gets no name, battery or clock from
    // the scanner read on ttyUSB31; only the port's last-read time stays.
    board.PassStarted({{31, "/dev/ttyUSB2"}});
    PortOutcome idleElsewhere = Outcome(31, Cradle::Idle);
    idleElsewhere.device = "/dev/ttyUSB2";
    board.Told(idleElsewhere, kSecondPass);
    ExpectRow(board.Rows()[0], Says("Scanner ohne Barcodes", "keine neuen", "", "", "08.03.2024 10:00:05", ""),
              "another device on the same port");

    PortOutcome unmapped = Outcome(31, Cradle::Scanner, "BFE");
    unmapped.device = "/dev/ttyUSB2";
    unmapped.scans = 3;
    board.Told(unmapped, kSecondPass);
    // Mapping lines have the form ID=person. Once BFE maps to 42 the row names that person and
    // needs no action.
    board.MappingChanged({"aa=1", "BFE=42"});
    ExpectRow(board.Rows()[0],
              Says("Scanner BFE, Person 42", "3 auf dem Scanner", "", "", "08.03.2024 10:00:05", ""),
              "mapped since");
    // With the mapping taken back the row is unmapped again, needs action and offers BFE for
    // assignment.
    board.MappingChanged({"aa=1"});
    ExpectRow(board.Rows()[0],
              Says("Scanner BFE, keiner Person zugeordnet", "3 auf dem Scanner", "", "", "08.03.2024 10:00:05", "",
                   true, "BFE"),
              "mapping taken back");
}

// A scanner left in its cradle answers the next passes with no scans and is not asked for its ID:
// its row keeps whose it is and its battery until the cradle is found empty.
TEST(CradleRows, AScannerLeftInItsCradleKeepsItsRow)
{
    CradleBoard board = GermanBoard();
    board.PassStarted({{31, "/dev/ttyUSB0"}});
    PortOutcome idle = Outcome(31, Cradle::Idle);
    board.Told(idle, kFirstPass);
    // Idle with nothing read before: the row can say only that a scanner without scans stands
    // there.
    ExpectRow(board.Rows()[0], Says("Scanner ohne Barcodes", "keine neuen", "", "", "", ""), "idle, not known");

    PortOutcome read = Read(31, 5);
    read.batteryLow = true;
    board.Told(read, kFirstPass);
    // After a read, an idle visit keeps the scanner's person, battery, clock and action; only the
    // scans become "keine neuen".
    board.Told(idle, kSecondPass);
    ExpectRow(board.Rows()[0],
              Says("Scanner 1A2003F100B, Person 42", "keine neuen", "schwach", "genau", "08.03.2024 10:00:05",
                   "Batterie wechseln", true),
              "left in the cradle");
    // A repeated idle visit still keeps the name.
    board.Told(idle, kSecondPass);
    EXPECT_EQ(board.Rows()[0].cradle, "Scanner 1A2003F100B, Person 42");

    // Once the cradle is found empty, a scanner put back idle is no longer taken for the one read
    // before.
    board.Told(Outcome(31, Cradle::Empty), kSecondPass);
    board.Told(idle, kSecondPass);
    ExpectRow(board.Rows()[0], Says("Scanner ohne Barcodes", "keine neuen", "", "", "08.03.2024 10:00:05", ""),
              "put back after the cradle was found empty");

    // An unmapped scanner left idle keeps its ID available for assignment.
    PortOutcome unmapped = Outcome(31, Cradle::Scanner, "BFE");
    board.Told(unmapped, kSecondPass);
    board.Told(idle, kSecondPass);
    EXPECT_EQ(board.Rows()[0].unmappedId, "BFE");
}

// An error that ends a pass mid-visit leaves the row as the last visit found it.
TEST(CradleRows, APassEndedWithoutTheOutcomeShowsTheLastVisitAgain)
{
    CradleBoard board = GermanBoard();
    board.PassStarted({{31, "/dev/ttyUSB0"}});
    board.Told(Read(31, 7), kFirstPass);
    board.PassStarted({{31, "/dev/ttyUSB0"}});
    // The second pass shows live progress for a visit that never gets an outcome.
    board.Progress(31, 3, -1);
    EXPECT_EQ(board.Rows()[0].scans, "3 gelesen");
    // Ending the pass without Told brings back the first pass's read: 7 scans and its time.
    board.PassEnded();
    EXPECT_EQ(board.Rows()[0].scans, "7 gelesen");
    EXPECT_EQ(board.Rows()[0].lastRead, "08.03.2024 10:00:05");
}

// Settings saved between passes: the rows follow the ticked ports in port order, a port that stays
// keeps what its visits found, and one that comes back starts empty.
TEST(CradleRows, RowsFollowTheTickedPorts)
{
    CradleBoard board = GermanBoard();
    board.PassStarted({{31, "/dev/ttyUSB0"}, {32, "/dev/ttyUSB1"}});
    board.Told(Read(31, 1), kFirstPass);
    board.Told(Read(32, 2), kFirstPass);
    // Port 31 is dropped and port 2 is new. Rows go in port order, so COM 2 comes before COM 32.
    // Port 32 keeps its row and count although its device path changed.
    board.PassStarted({{2, "/dev/ttyS1"}, {32, "/dev/serial/by-id/usb-FTDI-if00"}});
    ASSERT_EQ(board.Rows().size(), 2u);
    EXPECT_EQ(board.Rows()[0].portName, "COM 2");
    ExpectRow(board.Rows()[0], kNothingYet, "new port");
    EXPECT_EQ(board.Rows()[1].deviceName, "usb-FTDI-if00");
    EXPECT_EQ(board.Rows()[1].scans, "2 gelesen");
    // Port 31's row went when the port was dropped, so ticking it again starts it empty.
    board.PassStarted({{31, "/dev/ttyUSB0"}});
    ExpectRow(board.Rows()[0], kNothingYet, "ticked again");
}

} // namespace
} // namespace barvik
