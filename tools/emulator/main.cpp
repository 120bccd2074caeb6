// cs1504-emulator: plays one CS1504 scanner behind a pseudo-terminal, so that Barvik can download
// it without hardware. Prints the device path, then a line for every command it receives.
#include "download/ScannerTime.h"
#include "emulator/Cs1504Emulator.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/TextUtils.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>

using namespace barvik;

namespace {

// Printed for --help and after every argument error.
const char* const kUsage = R"(Aufruf: cs1504-emulator [Optionen]
  --id HEX             Geräte-ID, bis zu 16 Hex-Ziffern (Vorgabe 00 00 01 A2 00 3F 10 0B)
  --battery-low        Status "Batterie schwach"
  --software TEXT      Software-Version, 8 Zeichen
  --clock ZEIT         Uhr des Scanners beim Start, "TT.MM.JJJJ hh:mm:ss" (Vorgabe: jetzt)
  --scan CODE[@ZEIT][@SYM]
                       ein gespeicherter Scan (mehrfach möglich; Vorgabe-Zeit: jetzt), SYM die
                       Symbologie als Hex-Zahl 00 bis FF (Vorgabe 16)
  --scans DATEI        Scans aus einer Datei: je Zeile "CODE [TT.MM.JJJJ hh:mm:ss] [@SYM]",
                       # für Kommentare
  --link PFAD          legt einen symbolischen Verweis PFAD auf das Gerät an
  --paced              antwortet mit der echten Leitungsgeschwindigkeit (9600 Baud)
  --pieces N@MS        antwortet in Stücken von N Bytes, MS Millisekunden auseinander
  --fault ART          none, no-answer, late, wrong-crc, truncated, garbage, endless,
                       battery-clock (Sekunde der Uhr 0xFF), battery-scans (Sekunde der Scans 63),
                       refuse (lehnt jeden Befehl ab wie einen unbekannten)
Unbekannte Befehle lehnt der Emulator ab: 15 02 05 00 und CRC.
  --sleep N            schläft beim Start, die ersten N Interrogates bleiben unbeantwortet
Beendet sich mit Strg+C oder SIGTERM.
)";

[[noreturn]] void Fail(const std::string& text)
{
    std::cerr << "cs1504-emulator: " << text << "\n\n" << kUsage;
    // Argument errors exit with 2, which keeps them apart from the 1 that main returns when the
    // emulator cannot start.
    std::exit(2);
}

DateTimeParts ParseTime(const std::string& text)
{
    const TDateTime value = TimeStampToDateTime(text);
    // Text is refused unless IsLogTimeText accepts its form and the conversion is non-zero; a
    // result of 0 counts as failure.
    if (!IsLogTimeText(text) || value == 0)
        Fail("ungültige Zeit \"" + text + "\"");
    return DecodeDateTime(value);
}

bool IsSymbology(const std::string& text)
{
    // One or two hex digits count as a symbology, so in "CODE@1F" the field is a symbology and any
    // longer field is parsed as a time.
    return !text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// The barcode up to the first separator, then, each after an @, the time and the symbology, either
// of them left out.
EmulatedScan ParseScan(const std::string& text, char separator)
{
    // --scan separates with '@', the scan file with a space. The rest is split only on '@', so the
    // space inside a file line's time stays within one field.
    const std::size_t end = text.find(separator);
    EmulatedScan scan;
    // The length is checked after CP1252 encoding, so it counts bytes.
    scan.barcode = EncodeCp1252(Trim(text.substr(0, end))); // the scanner holds one byte per character
    scan.time = NowParts();
    if (scan.barcode.empty() || scan.barcode.size() > cs1504::kMaxBarcodeLength)
        Fail("ungültiger Barcode in \"" + text + "\"");
    const std::string rest = end == std::string::npos ? "" : text.substr(end + 1);
    // With <= an empty rest still runs once with an empty field, which is skipped, and a trailing
    // '@' is also harmless. A later time or symbology replaces an earlier one.
    for (std::size_t from = 0; from <= rest.size();) {
        const std::size_t at = std::min(rest.find('@', from), rest.size());
        const std::string field = Trim(rest.substr(from, at - from));
        // Two hex digits at most, so the value lies in 0 to 255 and fits the byte.
        if (IsSymbology(field))
            scan.symbology = static_cast<std::uint8_t>(std::stoi(field, nullptr, 16));
        else if (!field.empty())
            scan.time = ParseTime(field);
        from = at + 1;
    }
    return scan;
}

std::array<std::uint8_t, 8> ParseDeviceId(const std::string& hex)
{
    if (hex.empty() || hex.size() > 16 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        Fail("ungültige Geräte-ID \"" + hex + "\"");
    // Short IDs are left-padded with zeros: "1A2" becomes bytes 00 00 00 00 00 00 01 A2.
    const std::string padded = std::string(16 - hex.size(), '0') + hex;
    std::array<std::uint8_t, 8> id{};
    for (std::size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<std::uint8_t>(std::stoi(padded.substr(2 * i, 2), nullptr, 16));
    return id;
}

EmulatorFault ParseFault(const std::string& name)
{
    if (name == "none") return EmulatorFault::None;
    if (name == "no-answer") return EmulatorFault::NoAnswer;
    if (name == "late") return EmulatorFault::LateAnswer;
    if (name == "wrong-crc") return EmulatorFault::WrongCrc;
    if (name == "truncated") return EmulatorFault::Truncated;
    if (name == "garbage") return EmulatorFault::Garbage;
    if (name == "endless") return EmulatorFault::Endless;
    if (name == "battery-clock") return EmulatorFault::ClockBatteryMark;
    if (name == "battery-scans") return EmulatorFault::ScanBatteryMark;
    if (name == "refuse") return EmulatorFault::Refusal;
    // Fail never returns, so the function needs no return after it.
    Fail("unbekannte Störung \"" + name + "\"");
}

void ParsePieces(const std::string& text, EmulatorConfig& config)
{
    const std::size_t at = text.find('@');
    // "4@50" gives 4-byte pieces 50 ms apart; without '@' the gap is -1 and the text is refused,
    // while a gap of 0 is accepted.
    const int size = StrToIntDef(text.substr(0, at), 0);
    const int gap = at == std::string::npos ? -1 : StrToIntDef(text.substr(at + 1), -1);
    if (size <= 0 || gap < 0)
        Fail("ungültige Stücke \"" + text + "\"");
    config.pieceSize = static_cast<std::size_t>(size);
    config.pieceGap = std::chrono::milliseconds(gap);
}

void ReadScanFile(const std::string& path, std::vector<EmulatedScan>& scans)
{
    std::ifstream file(path);
    if (!file)
        Fail("die Datei \"" + path + "\" kann nicht gelesen werden");
    std::string line;
    while (std::getline(file, line)) {
        line = Trim(line);
        // Lines are trimmed first, so a '#' after leading blanks still starts a comment; blank
        // lines are skipped.
        if (!line.empty() && line[0] != '#')
            scans.push_back(ParseScan(line, ' '));
    }
}

EmulatorConfig ParseArguments(int argc, char** argv)
{
    EmulatorConfig config;
    // Options apply in order: a later value replaces an earlier one, except --scan and --scans,
    // which append.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Advances i past the value, so the loop does not read it again as an option.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Fail(option + " braucht einen Wert");
            return argv[++i];
        };
        if (option == "--id") config.deviceId = ParseDeviceId(value());
        else if (option == "--battery-low") config.status = cs1504::kStatusBatteryLow;
        else if (option == "--software") config.softwareVersion = value();
        else if (option == "--clock") config.clock = ParseTime(value());
        else if (option == "--scan") config.scans.push_back(ParseScan(value(), '@'));
        else if (option == "--scans") ReadScanFile(value(), config.scans);
        else if (option == "--link") config.linkPath = value();
        else if (option == "--paced") config.paced = true;
        else if (option == "--pieces") ParsePieces(value(), config);
        else if (option == "--fault") config.fault = ParseFault(value());
        else if (option == "--sleep") config.sleepThroughInterrogates = StrToIntDef(value(), 0);
        else if (option == "--help" || option == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else Fail("unbekannte Option \"" + option + "\"");
    }
    return config;
}

} // namespace

int main(int argc, char** argv)
{
    const EmulatorConfig config = ParseArguments(argc, argv);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocking before the emulator's thread exists means that no thread handles SIGINT or SIGTERM
    // by default and ends the process at once. Only sigwait below receives them, and the
    // destructor can remove the link.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // the emulator's thread inherits the mask

    try {
        Cs1504Emulator emulator(config);
        std::mutex output;
        // The reporter runs on the emulator's thread; the output mutex keeps its lines from mixing
        // with the device path line.
        emulator.SetReporter([&output](const std::string& line) {
            const std::lock_guard lock(output);
            std::cout << line << std::endl;
        });
        {
            const std::lock_guard lock(output);
            // The device path is the first line printed, before any command report.
            std::cout << emulator.DevicePath() << std::endl;
        }
        int received = 0;
        // Blocks until SIGINT or SIGTERM; leaving the scope destroys the emulator, which stops its
        // thread and removes the link, and main returns 0.
        sigwait(&signals, &received);
    } catch (const Error& e) {
        // Errors from setting up the emulator end the program with 1.
        std::cerr << "cs1504-emulator: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
