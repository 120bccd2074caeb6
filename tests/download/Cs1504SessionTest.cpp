#include "download/Cs1504Driver.h"
#include "download/Cs1504Session.h"
#include "download/Csp2Driver.h"
#include "download/EngineFixture.h"
#include "support/ScriptedLine.h"

#include <gtest/gtest.h>
#include <filesystem>

namespace barvik {
namespace {

using namespace std::chrono;
using cs1504::Bytes;
using test::Answer;
using test::AnswerAfter;
using test::Reply;

const std::string kInterrogate = "01 02 00 9F DE";
const std::string kGetBarcodes = cs1504::HexText(cs1504::BuildFrame(cs1504::kGetBarcodes, {}));
const std::string kClear = "02 02 00 9F 2E";
const std::string kGetTime = "0A 02 00 5D AF";
const std::string kSetTime = cs1504::HexText(cs1504::BuildFrame(cs1504::kSetTime, Bytes{6, 9, 5, 14, 7, 3, 24}));
const std::string kPowerDown = cs1504::HexText(cs1504::BuildFrame(cs1504::kPowerDown, {}));

const Bytes kId{0x00, 0x00, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B};
const DateTimeParts kScanTime{2024, 3, 7, 14, 5, 9, 0};
const std::uint8_t kSentTime[6] = {9, 5, 14, 7, 3, 24}; // 07.03.2024 14:05:09

// Version, status, device ID, software version.
Bytes Interrogated(std::uint8_t status = cs1504::kStatusNormal)
{
    Bytes data{1, status};
    data.insert(data.end(), kId.begin(), kId.end());
    const std::string software = "EMU 1.0 ";
    data.insert(data.end(), software.begin(), software.end());
    return data;
}

// Device ID, then a record for each barcode.
Bytes Scans(const std::vector<std::string>& barcodes, const DateTimeParts& time = kScanTime)
{
    Bytes data = kId;
    for (const std::string& barcode : barcodes) {
        const Bytes record = cs1504::EncodeRecord(0x16, barcode, time);
        data.insert(data.end(), record.begin(), record.end());
    }
    return data;
}

Reply WithWrongCrc(Reply reply)
{
    reply.back().bytes.back() ^= 0xFF;
    return reply;
}

Reply CutInHalf(Reply reply)
{
    Bytes& bytes = reply.back().bytes;
    bytes.resize(bytes.size() / 2);
    return reply;
}

Reply Garbage() { return {{milliseconds(10), Bytes{0xA5, 0x80, 0xEF, 0xCA, 0x11, 0x22}}}; }

// A NAK frame with the status "unsupported".
Reply Refusal() { return {{milliseconds(10), cs1504::BuildFrame(cs1504::kRefusal, Bytes{5})}}; }

// The start of a get-barcodes answer, then one record every 20 ms for a minute.
Reply Endless()
{
    Reply reply{{milliseconds(10), Bytes{cs1504::kAcknowledge, cs1504::kStartOfText}}};
    reply.front().bytes.insert(reply.front().bytes.end(), kId.begin(), kId.end());
    for (int i = 1; i <= 3000; ++i)
        reply.push_back({milliseconds(10 + 20 * i), cs1504::EncodeRecord(0x16, "4001234", kScanTime)});
    return reply;
}

std::vector<std::string> Repeated(const std::string& frame, std::size_t count)
{
    return std::vector<std::string>(count, frame);
}

// A scanner session over a scripted line, on a clock that only the line moves: every wait is
// counted, none is waited. The replies answer the commands in turn.
struct ScriptedScanner {
    explicit ScriptedScanner(std::vector<Reply> replies = {}, Cs1504Timing timing = {})
        : session(line, clock.Function(), timing,
                  [this](const std::string& what, const std::string& text) { trace.push_back(what + " = " + text); })
    {
        for (Reply& reply : replies)
            line.Then(std::move(reply));
    }
    ScriptedScanner(const ScriptedScanner&) = delete; // the session holds on to the line and the trace
    ScriptedScanner& operator=(const ScriptedScanner&) = delete;
    // The frames written, without the DTR pulses.
    std::vector<std::string> Written() const
    {
        std::vector<std::string> frames = line.Log();
        std::erase(frames, "DTR");
        return frames;
    }
    // The wire trace but for the frames.
    std::vector<std::string> Notes() const
    {
        std::vector<std::string> notes;
        for (const std::string& entry : trace)
            if (!entry.starts_with("gesendet") && !entry.starts_with("empfangen"))
                notes.push_back(entry);
        return notes;
    }

    test::ManualClock clock;
    test::ScriptedLine line{clock};
    std::vector<std::string> trace;
    Cs1504Session session;
};

// A scanner that wakes at once, then gives the replies.
ScriptedScanner Awake(std::vector<Reply> replies, std::uint8_t status = cs1504::kStatusNormal)
{
    replies.insert(replies.begin(), Answer(Interrogated(status)));
    return ScriptedScanner(std::move(replies));
}

TEST(Cs1504Session, WakeUpTriesUntilItsBoundRunsOut)
{
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        milliseconds wakeUpTime;
        std::int32_t expected;
        std::size_t interrogates;
        milliseconds atLeast, atMost;
    };
    const std::vector<Reply> silence(100);
    const auto silentThen = [](std::size_t silent, Reply last) {
        std::vector<Reply> replies(silent);
        replies.push_back(std::move(last));
        return replies;
    };
    const Case cases[] = {
        {"awake", {Answer(Interrogated())}, kDefaultWakeUpTime, 0, 1, milliseconds(10), milliseconds(20)},
        // Each unanswered interrogate waits 250 ms and the wire time of the command.
        {"asleep through three", silentThen(3, Answer(Interrogated())), kDefaultWakeUpTime, 0, 4, milliseconds(770),
         milliseconds(790)},
        // An empty cradle costs what it always did: eight interrogates in about two seconds.
        {"silent", silence, kDefaultWakeUpTime, kScannerNoAnswer, 8, kDefaultWakeUpTime, milliseconds(2260)},
        {"slow scanner with a longer setting", silentThen(20, Answer(Interrogated())), seconds(10), 0, 21,
         milliseconds(5100), milliseconds(5160)},
        {"slow scanner with the default", silentThen(20, Answer(Interrogated())), kDefaultWakeUpTime,
         kScannerNoAnswer, 8, kDefaultWakeUpTime, milliseconds(2260)},
        // Noise is no answer: the scanner is asked again as if it had been silent.
        {"garbage, then an answer", {Garbage(), Answer(Interrogated())}, kDefaultWakeUpTime, 0, 2, milliseconds(260),
         milliseconds(290)},
        {"garbage only", std::vector<Reply>(100, Garbage()), kDefaultWakeUpTime, kScannerBadAnswer, 8,
         kDefaultWakeUpTime, milliseconds(2260)},
        // A broken answer is tried again only after the line has been quiet for two seconds: not
        // within the wake-up time.
        {"wrong CRC only", std::vector<Reply>(100, WithWrongCrc(Answer(Interrogated()))), milliseconds(500),
         kScannerWrongChecksum, 1, milliseconds(10), milliseconds(50)},
        {"wrong CRC, then an answer, with a longer setting", {WithWrongCrc(Answer(Interrogated())), Answer(Interrogated())},
         seconds(5), 0, 2, milliseconds(2010), milliseconds(2080)},
    };
    for (const Case& c : cases) {
        Cs1504Timing timing;
        timing.wakeUpTime = c.wakeUpTime;
        ScriptedScanner scanner(c.replies, timing);
        EXPECT_EQ(scanner.session.WakeUp(), c.expected) << c.name;
        EXPECT_GE(scanner.clock.Elapsed(), c.atLeast) << c.name;
        EXPECT_LE(scanner.clock.Elapsed(), c.atMost) << c.name;
        std::vector<std::string> expected{"DTR"};
        const auto interrogates = Repeated(kInterrogate, c.interrogates);
        expected.insert(expected.end(), interrogates.begin(), interrogates.end());
        EXPECT_EQ(scanner.line.Log(), expected) << c.name;
    }
}

TEST(Cs1504Session, AfterAFailedWakeUpEveryCallFailsAtOnce)
{
    ScriptedScanner scanner;
    Cs1504Session& session = scanner.session;
    ASSERT_EQ(session.WakeUp(), kScannerNoAnswer);
    const auto after = scanner.clock.Elapsed();
    const std::size_t written = scanner.Written().size();
    std::uint8_t id[cs1504::kDeviceIdLength];
    std::uint8_t clock[cs1504::kTimeLength];
    EXPECT_EQ(session.DeviceId(id), kScannerNoAnswer);
    EXPECT_EQ(session.FetchScans(), kScannerNoAnswer);
    EXPECT_EQ(session.SetClock(kSentTime), kScannerNoAnswer);
    EXPECT_EQ(session.GetClock(clock), kScannerNoAnswer);
    EXPECT_EQ(session.ClearScans(), kScannerNoAnswer);
    EXPECT_EQ(session.Status(), kScannerNoAnswer);
    session.PowerDown(); // nothing to power down
    EXPECT_EQ(scanner.clock.Elapsed(), after);
    EXPECT_EQ(scanner.Written().size(), written);
}

TEST(Cs1504Session, LineThatCannotBeWrittenEndsTheWakeUp)
{
    ScriptedScanner scanner;
    scanner.line.FailWrites();
    EXPECT_EQ(scanner.session.WakeUp(), kPortWriteFailed);
    EXPECT_EQ(scanner.clock.Elapsed(), milliseconds(0));
}

// Each fault in the get-barcodes answer, with the default waits: its code, how often the scans were
// asked for, and the longest the read may take. A broken answer is asked for once more once the line
// has been quiet for two seconds; silence is not, so that an empty cradle costs no more.
TEST(Cs1504Session, ReadFaultsFailWithTheirCodeWithinTheirDeadline)
{
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        std::int32_t expected;
        std::size_t requests;
        milliseconds atMost;
    };
    const Reply good = Answer(Scans({"1", "2"}));
    const Case cases[] = {
        {"no answer", {{}}, kScannerNoAnswer, 1, milliseconds(2030)},
        {"late answer", {AnswerAfter(seconds(3), Scans({"1", "2"}))}, kScannerNoAnswer, 1, milliseconds(2030)},
        {"wrong CRC twice", {WithWrongCrc(good), WithWrongCrc(good)}, kScannerWrongChecksum, 2, milliseconds(2120)},
        {"wrong CRC once", {WithWrongCrc(good), good}, 2, 2, milliseconds(2120)},
        // Cut: two seconds without a byte, after which the line is quiet already.
        {"cut off twice", {CutInHalf(good), CutInHalf(good)}, kScannerAnswerCut, 2, milliseconds(4100)},
        {"cut off once", {CutInHalf(good), good}, 2, 2, milliseconds(2100)},
        {"garbage twice", {Garbage(), Garbage()}, kScannerBadAnswer, 2, milliseconds(4100)},
        {"refused twice", {Refusal(), Refusal()}, kScannerRefused, 2, milliseconds(2120)},
        {"refused once", {Refusal(), good}, 2, 2, milliseconds(2120)},
        // Never quiet, so never asked again. The records keep coming faster than the answer's bound
        // grows, until the answer is longer than any can be; the line is then waited on for the
        // answer time and ten pauses to become quiet.
        {"never ends", {Endless()}, kScannerBadAnswer, 1, milliseconds(50000)},
    };
    for (const Case& c : cases) {
        ScriptedScanner scanner = Awake(c.replies);
        ASSERT_EQ(scanner.session.WakeUp(), 0);
        const milliseconds start = scanner.clock.Elapsed();
        EXPECT_EQ(scanner.session.FetchScans(), c.expected) << c.name;
        EXPECT_LE(scanner.clock.Elapsed() - start, c.atMost) << c.name;
        std::vector<std::string> expected{kInterrogate};
        const auto requests = Repeated(kGetBarcodes, c.requests);
        expected.insert(expected.end(), requests.begin(), requests.end());
        EXPECT_EQ(scanner.Written(), expected) << c.name;
    }
}

// A broken answer whose bytes keep coming: the scans are asked for again only once they have stopped.
TEST(Cs1504Session, RetryWaitsUntilTheLineIsQuiet)
{
    Reply trailing = WithWrongCrc(Answer(Scans({"7"})));
    for (int i = 1; i <= 10; ++i)
        trailing.push_back({milliseconds(10 + 30 * i), Bytes{0x55}});
    ScriptedScanner scanner = Awake({trailing, Answer(Scans({"7"}))});
    EXPECT_EQ(scanner.session.FetchScans(), 1);
    const auto& times = scanner.line.WriteTimes();
    ASSERT_EQ(times.size(), 3u);
    // The last stray byte came 310 ms after the request, then two seconds of quiet.
    EXPECT_GE(times[2] - times[1], milliseconds(2310));
    EXPECT_LE(times[2] - times[1], milliseconds(2350));
}

// Bytes that are no answer go into the wire trace: a byte that came between two exchanges is
// drained, and the line must then be quiet before the next request; a CR LF before an answer is
// skipped.
TEST(Cs1504Session, NoiseIsDrainedOrSkippedAndTraced)
{
    const Bytes clock{6, 9, 5, 14, 7, 3, 24};
    Reply trailing = Answer(Scans({"1"}));
    trailing.push_back({milliseconds(30), Bytes{0xFF}});
    Reply afterCrLf = Answer(clock);
    afterCrLf.insert(afterCrLf.begin(), {milliseconds(5), Bytes{0x0D, 0x0A}});
    ScriptedScanner scanner = Awake({trailing, afterCrLf});
    ASSERT_EQ(scanner.session.FetchScans(), 1);
    scanner.clock.MoveTo(scanner.clock.Now() + milliseconds(100));
    std::uint8_t read[cs1504::kTimeLength] = {};
    EXPECT_EQ(scanner.session.GetClock(read), 0);
    EXPECT_EQ(Bytes(read, read + 6), Bytes(clock.begin() + 1, clock.end()));
    EXPECT_EQ(scanner.Notes(), (std::vector<std::string>{"verworfen = 1 Bytes: FF", "ignoriert = 2 Bytes: 0D 0A"}));
    const auto& times = scanner.line.WriteTimes();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[2] - times[1], milliseconds(2110)); // quiet counted from when the byte was read
}

TEST(Cs1504Session, DownloadsAndClears)
{
    ScriptedScanner scanner = Awake({Answer(Scans({"0042", "31234"})), Answer({}), Answer({})});
    Cs1504Session& session = scanner.session;
    EXPECT_EQ(session.FetchScans(), 2);
    EXPECT_EQ(session.FetchScans(), 2); // one exchange serves the data check and the read
    ASSERT_NE(session.Scan(1), nullptr);
    EXPECT_EQ(*session.Scan(1), cs1504::EncodeRecord(0x16, "31234", kScanTime));
    EXPECT_EQ(session.Scan(2), nullptr);
    std::uint8_t id[cs1504::kDeviceIdLength];
    EXPECT_EQ(session.DeviceId(id), 0);
    EXPECT_EQ(Bytes(id, id + 8), kId);
    EXPECT_EQ(session.ClearScans(), 0);
    EXPECT_EQ(session.Scan(0), nullptr);
    session.PowerDown();
    EXPECT_EQ(scanner.Written(), (std::vector<std::string>{kInterrogate, kGetBarcodes, kClear, kPowerDown}));
    EXPECT_EQ(scanner.line.Log().front(), "DTR");
    EXPECT_EQ(scanner.trace.front(), "gesendet = " + kInterrogate);
    EXPECT_TRUE(scanner.trace[1].starts_with("empfangen = 06 02 01 00 00 00 01 A2 00 3F 10 0B ")) << scanner.trace[1];
    EXPECT_TRUE(scanner.Notes().empty());
}

// The scanner confirms the time it has set. A clock that ticked on, or a low-battery mark in the
// second, still counts as set; the difference is kept in the wire trace.
TEST(Cs1504Session, SetTimeAcceptsAConfirmationAFewSecondsOff)
{
    struct Case {
        const char* name;
        Bytes confirmed; // 06 and the six clock bytes
        std::int32_t expected;
        std::vector<std::string> notes;
        std::int32_t status;
    };
    const Case cases[] = {
        {"the time sent", {6, 9, 5, 14, 7, 3, 24}, 0, {}, 0},
        {"two seconds on", {6, 11, 5, 14, 7, 3, 24}, 0,
         {"Zeit_abweichend = gesendet 07.03.2024 14:05:09, bestätigt 07.03.2024 14:05:11"}, 0},
        {"five seconds back, over the minute", {6, 4, 5, 14, 7, 3, 24}, 0,
         {"Zeit_abweichend = gesendet 07.03.2024 14:05:09, bestätigt 07.03.2024 14:05:04"}, 0},
        {"six seconds on", {6, 15, 5, 14, 7, 3, 24}, kScannerBadAnswer, {}, 0},
        {"another day", {6, 9, 5, 14, 8, 3, 24}, kScannerBadAnswer, {}, 0},
        {"no time", {6, 9, 5, 14, 7, 13, 24}, kScannerBadAnswer, {}, 0},
        {"without the leading 06: one byte short", {9, 5, 14, 7, 3, 24}, kScannerAnswerCut, {}, 0},
        {"low-battery mark for the second", {6, 0xFF, 5, 14, 7, 3, 24}, 0, {}, cs1504::kStatusBatteryLow},
    };
    for (const Case& c : cases) {
        ScriptedScanner scanner = Awake({Answer(c.confirmed)});
        EXPECT_EQ(scanner.session.SetClock(kSentTime), c.expected) << c.name;
        EXPECT_EQ(scanner.Notes(), c.notes) << c.name;
        EXPECT_EQ(scanner.session.Status(), c.status) << c.name;
        EXPECT_EQ(scanner.Written().back(), kSetTime);
    }
}

// A clock second of 0xFF marks a low battery: the clock reads with second 0 and the status says so.
TEST(Cs1504Session, GetTimeReadsTheLowBatteryMarkAsASoundTime)
{
    struct Case {
        const char* name;
        Bytes answer;
        Bytes clock;
        std::int32_t status;
    };
    const Case cases[] = {
        {"sound", {6, 30, 59, 9, 8, 3, 24}, {30, 59, 9, 8, 3, 24}, 0},
        {"clock may be impaired", {6, 0xFF, 59, 9, 8, 3, 24}, {0, 59, 9, 8, 3, 24}, cs1504::kStatusBatteryLow},
    };
    for (const Case& c : cases) {
        ScriptedScanner scanner = Awake({Answer(c.answer)});
        std::uint8_t read[cs1504::kTimeLength] = {};
        EXPECT_EQ(scanner.session.GetClock(read), 0) << c.name;
        EXPECT_EQ(Bytes(read, read + 6), c.clock) << c.name;
        EXPECT_EQ(scanner.session.Status(), c.status) << c.name;
        EXPECT_EQ(scanner.Written().back(), kGetTime);
    }
}

TEST(Cs1504Session, BatteryLowFromTheStatusOrAScanTime)
{
    struct Case {
        const char* name;
        std::uint8_t status;
        int scanSecond;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"normal", cs1504::kStatusNormal, 9, 0},
        {"status", cs1504::kStatusBatteryLow, 9, cs1504::kStatusBatteryLow},
        {"scan second 63", cs1504::kStatusNormal, cs1504::kScanSecondBatteryLow, cs1504::kStatusBatteryLow},
    };
    for (const Case& c : cases) {
        DateTimeParts time = kScanTime;
        time.second = c.scanSecond;
        ScriptedScanner scanner = Awake({Answer(Scans({"1", "2"}, time))}, c.status);
        EXPECT_EQ(scanner.session.FetchScans(), 2) << c.name;
        EXPECT_EQ(scanner.session.Status(), c.expected) << c.name;
    }
}

// The frame of a reply cut into pieces of this many bytes, one every gap.
Reply InPieces(const Reply& reply, std::size_t pieceSize, milliseconds gap = milliseconds(5))
{
    const Bytes& frame = reply.front().bytes;
    Reply pieces;
    for (std::size_t at = 0; at < frame.size(); at += pieceSize) {
        const auto first = frame.begin() + static_cast<std::ptrdiff_t>(at);
        const auto last = frame.begin() + static_cast<std::ptrdiff_t>(std::min(frame.size(), at + pieceSize));
        pieces.push_back({reply.front().after + gap * static_cast<int>(pieces.size()), Bytes(first, last)});
    }
    return pieces;
}

// Five records of 12 bytes end at the bytes 22, 34, 46, 58 and 70 of the 73-byte answer: each
// report comes as soon as a piece completes a record.
TEST(Cs1504Session, ScansAreReportedAsTheirRecordsComeWhole)
{
    const Reply answer = Answer(Scans({"400123", "400124", "400125", "400126", "400127"}));
    ASSERT_EQ(answer.front().bytes.size(), 73u);
    struct Case {
        const char* name;
        std::size_t pieceSize;
        std::vector<std::int32_t> counts;
        std::size_t beforeTheLastPiece;
    };
    const Case cases[] = {
        {"byte by byte", 1, {1, 2, 3, 4, 5}, 5},
        {"16 bytes at a time", 16, {1, 3, 4, 5}, 3},
        {"all at once", 73, {5}, 0},
    };
    for (const Case& c : cases) {
        const Reply pieces = InPieces(answer, c.pieceSize);
        ScriptedScanner scanner = Awake({pieces});
        ASSERT_EQ(scanner.session.WakeUp(), 0);
        std::vector<std::int32_t> counts;
        std::size_t beforeTheLastPiece = 0;
        scanner.session.SetReceiveProgress([&](std::int32_t scans) {
            counts.push_back(scans);
            if (scanner.clock.Elapsed() < scanner.line.WriteTimes().back() + pieces.back().after)
                ++beforeTheLastPiece;
        });
        EXPECT_EQ(scanner.session.FetchScans(), 5) << c.name;
        EXPECT_EQ(counts, c.counts) << c.name;
        EXPECT_EQ(beforeTheLastPiece, c.beforeTheLastPiece) << c.name;
        EXPECT_EQ(scanner.session.FetchScans(), 5) << c.name; // fetched once: no more reports
        EXPECT_EQ(counts.size(), c.counts.size()) << c.name;
    }
}

// The reports say what came, not that it was sound: a broken answer fails as before, nothing of it
// is kept, and the retry counts from the start again.
TEST(Cs1504Session, ReportedScansOfABrokenAnswerAreNotKept)
{
    const Reply answer = Answer(Scans({"400123", "400124", "400125"}));
    const Reply brokenRecord = [&] {
        Reply reply = answer;
        reply.front().bytes[34] = 2; // the third record's length byte: shorter than any record
        return reply;
    }();
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        std::int32_t expected;
        std::vector<std::int32_t> counts;
    };
    const Case cases[] = {
        {"wrong CRC twice", {InPieces(WithWrongCrc(answer), 4), InPieces(WithWrongCrc(answer), 4)},
         kScannerWrongChecksum, {1, 2, 3, 1, 2, 3}},
        {"cut off twice", {InPieces(CutInHalf(answer), 4), InPieces(CutInHalf(answer), 4)}, kScannerAnswerCut,
         {1, 1}},
        {"broken record twice", {InPieces(brokenRecord, 4), InPieces(brokenRecord, 4)}, kScannerBadAnswer,
         {1, 2, 1, 2}},
        {"wrong CRC, then sound", {InPieces(WithWrongCrc(answer), 4), InPieces(answer, 4)}, 3, {1, 2, 3, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        ScriptedScanner scanner = Awake(c.replies);
        std::vector<std::int32_t> counts;
        scanner.session.SetReceiveProgress([&counts](std::int32_t scans) { counts.push_back(scans); });
        EXPECT_EQ(scanner.session.FetchScans(), c.expected) << c.name;
        EXPECT_EQ(counts, c.counts) << c.name;
        EXPECT_EQ(scanner.session.Scan(0) != nullptr, c.expected > 0) << c.name;
    }
}

// An answer that came too late is dropped before the next request, so it cannot pass for its answer.
TEST(Cs1504Session, LateAnswerIsDroppedBeforeTheNextRequest)
{
    ScriptedScanner scanner = Awake({AnswerAfter(seconds(3), Scans({"1"})), Answer({6, 9, 5, 14, 7, 3, 24})});
    EXPECT_EQ(scanner.session.FetchScans(), kScannerNoAnswer);
    scanner.clock.MoveTo(scanner.clock.Now() + seconds(2)); // the late answer has come meanwhile
    EXPECT_EQ(scanner.session.SetClock(kSentTime), 0);
}

// The CS1504 driver over a scripted line on a manual clock, whatever the port.
class ScriptedLineDriver : public Cs1504Driver {
public:
    explicit ScriptedLineDriver(std::vector<Reply> replies) : Cs1504Driver({})
    {
        for (Reply& reply : replies)
            line_.Then(std::move(reply));
    }
    ~ScriptedLineDriver() override { Close(); }
    // The frames written, without the DTR pulses.
    std::vector<std::string> Written() const
    {
        std::vector<std::string> frames = line_.Log();
        std::erase(frames, "DTR");
        return frames;
    }

protected:
    std::int32_t OpenLine(std::int32_t, Line& line) override
    {
        line.stream = &line_;
        line.clock = clock_.Function();
        return 0;
    }
    void CloseLine() override {}

private:
    test::ManualClock clock_;
    test::ScriptedLine line_{clock_};
};

using SessionDownloadTest = test::EngineFixture;

// The PC's time in the fixture, 08.03.2024 10:00:00, as 06 and the clock bytes.
const Bytes kClockNow{6, 0, 0, 10, 8, 3, 24};

// Person 42's scanner holds three scans, the first n of them or all; the one a fourth scan was
// added to after they were read.
Bytes ScansOfPerson42(std::size_t n = 3, bool fourth = false)
{
    const std::pair<const char*, DateTimeParts> scans[] = {{"31234", {2024, 3, 7, 14, 5, 9, 0}},
                                                           {"217", {2024, 3, 7, 14, 5, 40, 0}},
                                                           {"2777777", {2024, 3, 7, 14, 7, 0, 0}},
                                                           {"4711", {2024, 3, 8, 9, 59, 0, 0}}};
    Bytes data = kId;
    for (std::size_t i = 0; i < n + (fourth ? 1 : 0); ++i) {
        const Bytes record = cs1504::EncodeRecord(0x16, scans[i].first, scans[i].second);
        data.insert(data.end(), record.begin(), record.end());
    }
    return data;
}
constexpr const char* kLinearOfPerson42 = "AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n"
                                          "LK-07/03/2024-14:07-1000042-3000000000000000-2000000-00-00\r\n";

// The replies of a download: interrogate, get barcodes, those of the clear and what settles it, get
// time, set time, power down.
std::vector<Reply> Download(Reply interrogate, Reply scans, std::vector<Reply> clearing, Reply clock = Answer(kClockNow))
{
    std::vector<Reply> replies{std::move(interrogate), std::move(scans)};
    replies.insert(replies.end(), clearing.begin(), clearing.end());
    replies.push_back(std::move(clock));
    replies.push_back(Answer(kClockNow));
    replies.push_back(Answer({}));
    return replies;
}

// Faults of real serial links during a whole download, on the manual clock: each ends with every
// scan once in the Linear file and the messages a user needs, no false alarm among them.
TEST_F(SessionDownloadTest, LinkFaultsEndWithEveryScanOnceAndTheRightMessage)
{
    const std::string loaded = "Person 42: 3 Barcodes erfolgreich geladen.";
    const std::string notCleared = "ACHTUNG!! Das Gerät von Person 42 an COM1 hat das Löschen der Barcodes nicht "
                                   "bestätigt. Sie sind in der Linear-Datei und können beim nächsten Download ein "
                                   "zweites Mal ankommen.";
    const std::string batteryLow = "Batterie des Gerätes 1A2003F100B ist schwach.";
    const std::string setNow = cs1504::HexText(cs1504::BuildFrame(cs1504::kSetTime, kClockNow));
    const Reply awake = Answer(Interrogated());
    const Reply scans = Answer(ScansOfPerson42());
    const Reply cleared = Answer({});
    const Reply empty = Answer(ScansOfPerson42(0));
    Reply strayCrLf = scans;
    strayCrLf.push_back({milliseconds(15), Bytes{0x0D, 0x0A}});
    const std::vector<std::string> once{kInterrogate, kGetBarcodes, kClear, kGetTime, setNow, kPowerDown};
    const std::vector<std::string> readAgain{kInterrogate, kGetBarcodes, kClear, kGetBarcodes, kGetTime, setNow, kPowerDown};
    const std::vector<std::string> clearedAgain{kInterrogate, kGetBarcodes, kClear,    kGetBarcodes,
                                                kClear,       kGetTime,     setNow, kPowerDown};
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        std::vector<std::string> messages;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"sound", Download(awake, scans, {cleared}), {loaded}, once},
        {"scans byte by byte, 300 ms apart", Download(awake, InPieces(scans, 1, milliseconds(300)), {cleared}), {loaded},
         once},
        {"scans in 7 bytes, 300 ms apart", Download(awake, InPieces(scans, 7, milliseconds(300)), {cleared}), {loaded},
         once},
        {"scans in 20 bytes, 1.5 s apart", Download(awake, InPieces(scans, 20, milliseconds(1500)), {cleared}),
         {loaded}, once},
        {"interrogate answer split, 300 ms apart", Download(InPieces(awake, 12, milliseconds(300)), scans, {cleared}),
         {loaded}, once},
        {"CR LF after the scans", Download(awake, strayCrLf, {cleared}), {loaded}, once},
        {"clear refused, scanner cleared", Download(awake, scans, {Refusal(), empty}), {loaded}, readAgain},
        {"clear answer cut, scanner cleared", Download(awake, scans, {CutInHalf(cleared), empty}), {loaded}, readAgain},
        {"clear refused, scans still there", Download(awake, scans, {Refusal(), scans, cleared}), {loaded},
         clearedAgain},
        {"clear refused twice", Download(awake, scans, {Refusal(), scans, Refusal()}), {loaded, notCleared},
         clearedAgain},
        {"clear refused, a scan more since", Download(awake, scans, {Refusal(), Answer(ScansOfPerson42(3, true))}),
         {loaded, notCleared}, readAgain},
        {"clear refused, scanner unreadable", Download(awake, scans, {Refusal(), Garbage(), Garbage()}),
         {loaded, notCleared},
         {kInterrogate, kGetBarcodes, kClear, kGetBarcodes, kGetBarcodes, kGetTime, setNow, kPowerDown}},
        {"clock marks a low battery", Download(awake, scans, {cleared}, Answer({6, 0xFF, 0, 10, 8, 3, 24})),
         {loaded, batteryLow}, once},
        {"status and clock mark a low battery",
         Download(Answer(Interrogated(cs1504::kStatusBatteryLow)), scans, {cleared}, Answer({6, 0xFF, 0, 10, 8, 3, 24})),
         {batteryLow, loaded}, once},
    };
    for (const Case& c : cases) {
        messages.clear();
        std::filesystem::remove(LinearFile());
        std::filesystem::remove(dir_ / "NichtGeloescht.log"); // what an unconfirmed clear left to remember
        ScriptedLineDriver driver(c.replies);
        auto reader = MakeReader(driver);
        std::string summary;
        ASSERT_TRUE(reader->DownloadAllPorts(summary)) << c.name;
        EXPECT_EQ(summary, "Port, 1") << c.name;
        EXPECT_EQ(test::ReadBytes(LinearFile()), kLinearOfPerson42) << c.name;
        EXPECT_EQ(messages, c.messages) << c.name;
        EXPECT_EQ(driver.Written(), c.written) << c.name;
    }
}

} // namespace
} // namespace barvik
