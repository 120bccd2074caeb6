#include "download/Cs1504SerialDriver.h"
#include "download/ScannerSearch.h"
#include "emulator/Cs1504Emulator.h"
#include "support/FakeDeviceTree.h"
#include "support/LockHolder.h"
#include "support/ShortTiming.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

namespace barvik {
namespace {

using test::FakeDeviceTree;

EmulatorConfig Scanner(std::array<std::uint8_t, 8> id)
{
    EmulatorConfig config;
    config.deviceId = id;
    return config;
}

// Serial drivers that note every device they open. Each open waits until every device expected
// is being opened, so that asking them one after another shows as not all at once.
class RecordingDrivers {
public:
    explicit RecordingDrivers(std::size_t expected, Cs1504Timing timing = test::kShortTiming)
        : expected_(expected), timing_(timing)
    {
    }

    DriverFactory Factory()
    {
        return [this](PortResolver devices) {
            return std::make_unique<Cs1504SerialDriver>(
                [this, resolve = std::move(devices)](int port) {
                    PortDevice device = resolve(port);
                    std::unique_lock lock(mutex_);
                    opened_.insert(device.path);
                    arrived_.notify_all();
                    if (!arrived_.wait_for(lock, std::chrono::seconds(5), [this] { return opened_.size() >= expected_; }))
                        allAtOnce_ = false;
                    return device;
                },
                timing_);
        };
    }
    void WaitUntilAllOpened()
    {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return opened_.size() >= expected_; });
    }
    std::set<std::string> Opened()
    {
        std::lock_guard lock(mutex_);
        return opened_;
    }
    bool AllAtOnce()
    {
        std::lock_guard lock(mutex_);
        return allAtOnce_;
    }

private:
    const std::size_t expected_;
    const Cs1504Timing timing_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::set<std::string> opened_;
    bool allAtOnce_ = true;
};

DownloadTexts GermanTexts()
{
    tTranslate translator(false);
    return DownloadTexts::Translated(translator);
}

// Devices that no port uses.
std::vector<AskedDevice> Unported(const std::vector<std::string>& paths)
{
    std::vector<AskedDevice> devices;
    for (const std::string& path : paths)
        devices.push_back({0, path});
    return devices;
}

std::vector<std::string> Paths(const std::vector<AskedDevice>& devices)
{
    std::vector<std::string> paths;
    for (const AskedDevice& device : devices)
        paths.push_back(device.path);
    return paths;
}

// A machine with a scanner on a USB adapter, a silent adapter, an adapter another program holds,
// an adapter a port already uses and a UART, each of the last three with a scanner that would answer.
TEST(ScannerSearchTest, asksOnlyTheFreeUsbAdaptersAllAtOnceAndFindsTheScanner)
{
    Cs1504Emulator scanner(Scanner({0, 0, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B}));
    test::SilentTerminal silent;
    Cs1504Emulator held(Scanner({0, 0, 0, 0, 0, 0, 0x0B, 0x0B}));
    Cs1504Emulator assigned(Scanner({0, 0, 0, 0, 0, 0, 0x0C, 0x0C}));
    Cs1504Emulator console(Scanner({0, 0, 0, 0, 0, 0, 0x0D, 0x0D}));
    FakeDeviceTree tree;
    const std::string found = tree.AddUsbAdapter("ttyUSB0", "usb-FTDI_FT232R_USB_UART_A1-if00-port0", "FTDI",
                                                 "FT232R USB UART", scanner.TerminalPath());
    const std::string quiet = tree.AddUsbAdapter("ttyUSB1", "usb-Prolific_USB-Serial_Controller-if00-port0", "Prolific",
                                                 "USB-Serial Controller", silent.Path());
    tree.AddUsbAdapter("ttyUSB2", "usb-FTDI_FT232R_USB_UART_C3-if00-port0", "FTDI", "FT232R USB UART",
                       assigned.TerminalPath());
    const std::string busy = tree.AddNode("ttyACM0", held.TerminalPath());
    tree.AddUart("ttyS0", 4, console.TerminalPath());
    test::LockHolder otherProgram(held.TerminalPath(), test::LockHolder::Kind::SerialDevice);

    // The port names the adapter by its kernel name, the list by its lasting name: the same device. An
    // unticked port's device is in use all the same.
    PortTable ports;
    ports.SetPath(4, tree.Root() + "/dev/ttyUSB2");
    ports.SetPath(1, tree.Root() + "/dev/ttyS0");
    ports.Tick(1, true);
    const std::vector<AskedDevice> asked = UnusedUsbAdapters(ListSerialDevices(tree.Root()), ports);
    ASSERT_EQ(Paths(asked), (std::vector<std::string>{found, quiet, busy}));

    RecordingDrivers drivers(asked.size());
    const RunResult result = PerformRun(AskScannersRequest(asked, ports), drivers.Factory(), GermanTexts(), {});

    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.answers.size(), 3u);
    for (const ScannerAnswer& answer : result.answers)
        EXPECT_EQ(answer.port, 0) << answer.device; // an adapter no port uses stands for no port
    EXPECT_EQ(result.answers[0].device, found);
    EXPECT_EQ(result.answers[0].code, 0);
    EXPECT_EQ(result.answers[0].deviceId, "1A2003F100B");
    EXPECT_EQ(result.answers[1].code, kScannerNoAnswer);
    EXPECT_EQ(result.answers[2].code, kPortBusy);
    EXPECT_EQ(drivers.Opened(), (std::set<std::string>{found, quiet, busy}));
    EXPECT_TRUE(drivers.AllAtOnce());
    for (const Cs1504Emulator* untouched : {&held, &assigned, &console})
        EXPECT_EQ(untouched->BytesReceived(), 0u);
    EXPECT_EQ(scanner.RemainingScans(), 0u); // it had none; asking takes nothing and clears nothing
    for (const std::uint8_t command : scanner.ReceivedCommands())
        EXPECT_TRUE(command == cs1504::kInterrogate || command == cs1504::kPowerDown) << int(command);
}

// The settings dialog's picture: the ticked ports are asked all at once, each answer names its port,
// and the first scanner in port order gives the ID, whichever answered first.
TEST(ScannerSearchTest, theTickedPortsAreAskedAllAtOnceAndTheFirstInPortOrderGivesTheId)
{
    test::SilentTerminal empty;
    Cs1504Emulator second(Scanner({0, 0, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B}));
    Cs1504Emulator third(Scanner({0, 0, 0, 0, 0, 0, 0x0C, 0x0C}));
    Cs1504Emulator unticked(Scanner({0, 0, 0, 0, 0, 0, 0x0D, 0x0D}));
    PortTable ports;
    for (const auto& [port, path, ticked] : {std::tuple{38, third.TerminalPath(), true}, {33, empty.Path(), true},
                                             {35, second.TerminalPath(), true}, {34, unticked.TerminalPath(), false}}) {
        ports.SetPath(port, path);
        ports.Tick(port, ticked);
    }
    RecordingDrivers drivers(3);
    const RunResult result = PerformRun(AskScannersRequest(TickedDevices(ports), ports), drivers.Factory(), GermanTexts(), {});

    ASSERT_EQ(result.error, "");
    std::vector<std::int32_t> answered;
    for (const ScannerAnswer& answer : result.answers) {
        answered.push_back(answer.port);
        EXPECT_EQ(answer.device, ports.PathOf(answer.port));
    }
    EXPECT_EQ(answered, (std::vector<std::int32_t>{33, 35, 38}));
    EXPECT_TRUE(drivers.AllAtOnce());
    EXPECT_EQ(unticked.BytesReceived(), 0u);
    EXPECT_EQ(FirstDeviceIdFound(result.answers), "1A2003F100B");
    EXPECT_EQ(FirstDeviceIdFound({}), "");
}

TEST(ScannerSearchTest, aStopBeforeTheSearchAsksNothing)
{
    Cs1504Emulator scanner(Scanner({0, 0, 0, 0, 0, 0, 0x0B, 0x0B}));
    std::stop_source stop;
    stop.request_stop();
    RecordingDrivers drivers(1);
    RunRequest request = AskScannersRequest(Unported({scanner.TerminalPath()}), {});
    request.stop = stop.get_token();
    const RunResult result = PerformRun(request, drivers.Factory(), GermanTexts(), {});
    EXPECT_TRUE(result.answers.empty());
    EXPECT_TRUE(drivers.Opened().empty());
    EXPECT_EQ(scanner.BytesReceived(), 0u);
}

// Sleeping scanners are woken for as long as they may take; a stop ends that at once for all of
// them, and what they did not answer by then is left out.
TEST(ScannerSearchTest, aStopDuringTheSearchEndsTheWakingOfEveryCradle)
{
    EmulatorConfig sleeping;
    sleeping.fault = EmulatorFault::NoAnswer;
    Cs1504Emulator first(sleeping);
    Cs1504Emulator second(sleeping);
    Cs1504Timing patient = test::kShortTiming;
    patient.wakeUpTime = std::chrono::seconds(60);
    RecordingDrivers drivers(2, patient);
    std::stop_source stop;
    RunRequest request = AskScannersRequest(Unported({first.TerminalPath(), second.TerminalPath()}), {});
    request.stop = stop.get_token();
    std::jthread stopper([&] {
        drivers.WaitUntilAllOpened();
        stop.request_stop();
    });
    const RunResult result = PerformRun(request, drivers.Factory(), GermanTexts(), {});
    EXPECT_TRUE(result.answers.empty());
    // A minute of waking would have taken some 240 interrogates each.
    for (const Cs1504Emulator* cradle : {&first, &second})
        EXPECT_LT(cradle->ReceivedCommands().size(), 20u);
}

// What "Testen" tells for each way asking a port can end.
TEST(ScannerSearchTest, everyAnswerIsToldInWords)
{
    const DownloadTexts texts = GermanTexts();
    const StringList mapping{"1A2003F100B=42"};
    const struct {
        ScannerAnswer answer;
        const char* told;
    } cases[] = {
        {{31, "/dev/ttyUSB0", 0, "1A2003F100B"}, "Scanner gefunden: Geräte-ID 1A2003F100B, Person 42."},
        {{31, "/dev/ttyUSB0", 0, "B0B"}, "Scanner gefunden: Geräte-ID B0B, noch keiner Person zugeordnet."},
        {{31, "/dev/ttyUSB0", kScannerNoAnswer, ""}, "Kein Scanner in der Ladestation: das Gerät antwortet nicht."},
        {{31, "/dev/ttyUSB0", kScannerWrongChecksum, ""}, "Der Scanner antwortet nicht richtig (falsche Prüfsumme)."},
        {{31, "/dev/ttyUSB0", 0, ""}, "Der Scanner antwortet nicht richtig (unlesbare Antwort)."},
        {{31, "/dev/ttyUSB0", kPortNoSuchDevice, ""},
         "Das Gerät /dev/ttyUSB0 ist nicht erreichbar: es ist nicht vorhanden (Adapter nicht eingesteckt?)."},
        {{31, "/dev/ttyUSB0", kPortAccessDenied, ""},
         "Das Gerät /dev/ttyUSB0 ist nicht erreichbar: keine Berechtigung (Abhilfe: Benutzer zur Gruppe dialout "
         "hinzufügen und neu anmelden)."},
        {{31, "/dev/ttyUSB0", kPortBusy, ""}, "Das Gerät /dev/ttyUSB0 ist nicht erreichbar: ein anderes Programm benutzt es."},
        {{31, "/tmp", kPortNotATerminal, ""}, "Das Gerät /tmp ist nicht erreichbar: es ist keine serielle Schnittstelle."},
        {{31, "/dev/ttyUSB0", kPortCannotConfigure, ""},
         "Das Gerät /dev/ttyUSB0 ist nicht erreichbar: es nimmt die Einstellung 9600 Baud 8O1 nicht an."},
        {{31, "/dev/ttyUSB0", kPortWriteFailed, ""}, "Das Gerät /dev/ttyUSB0 ist nicht erreichbar: Senden fehlgeschlagen."},
        {{31, "", kPortNoSuchDevice, ""}, "Für den Port ist kein Gerät eingestellt."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeAnswer(c.answer, mapping, texts), c.told) << c.answer.code;
}

// The codes of the table above, as the serial driver gives them for real devices.
TEST(ScannerSearchTest, theSerialDriverGivesTheCodesOfEachWayOfFailing)
{
    Cs1504Emulator held(Scanner({0, 0, 0, 0, 0, 0, 0x0B, 0x0B}));
    test::SilentTerminal silent;
    test::LockHolder otherProgram(held.TerminalPath(), test::LockHolder::Kind::SerialDevice);
    const std::vector<std::string> devices{"/nonexistent/ttyUSB9", "/tmp", silent.Path(), held.TerminalPath()};
    RecordingDrivers drivers(devices.size());
    const RunResult result = PerformRun(AskScannersRequest(Unported(devices), {}), drivers.Factory(), GermanTexts(), {});
    std::vector<std::int32_t> codes;
    for (const ScannerAnswer& answer : result.answers)
        codes.push_back(answer.code);
    EXPECT_EQ(codes, (std::vector<std::int32_t>{kPortNoSuchDevice, kPortNotATerminal, kScannerNoAnswer, kPortBusy}));
}

} // namespace
} // namespace barvik
