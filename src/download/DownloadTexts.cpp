/*
 * Builds each download message once by passing its German text through the translator's message
 * dictionary, and turns driver result codes into reason texts. Two code tables, one for reading a
 * scanner and one for opening a port, are translated whole into maps held by DownloadTexts.
 * ReadFailure, OnPort and OpenFailure then fill the translated templates through FormatText, and
 * fall back to the bare number for a code that no table knows.
 */
#include "download/DownloadTexts.h"

#include "download/Csp2Driver.h"
#include "platform/TextFormat.h"

namespace barvik {
namespace {

// Why a scanner could not be read, by the driver's code.
const std::map<std::int32_t, const char*> kReadFailureReasons = {
    {kScannerNoAnswer, "keine Antwort"},
    {kScannerBadAnswer, "unlesbare Antwort"},
    {kScannerWrongChecksum, "falsche Prüfsumme"},
    {kScannerAnswerCut, "unvollständige Antwort"},
    {kScannerRefused, "der Scanner hat den Befehl abgelehnt"},
    {kPortWriteFailed, "Senden fehlgeschlagen"},
};

// Why a port's device could not be opened, by the driver's code.
const std::map<std::int32_t, const char*> kOpenFailureReasons = {
    {kPortNoSuchDevice, "es ist nicht vorhanden (Adapter nicht eingesteckt?)"},
    {kPortAccessDenied, "keine Berechtigung (Abhilfe: Benutzer zur Gruppe dialout hinzufügen und neu anmelden)"},
    {kPortBusy, "ein anderes Programm benutzt es"},
    {kPortNotATerminal, "es ist keine serielle Schnittstelle"},
    {kPortCannotConfigure, "es nimmt die Einstellung 9600 Baud 8O1 nicht an"},
};

// Keeps the codes and swaps each German reason for its translation. The callable passed in by
// Translated looks texts up in the same message dictionary as the templates.
template <typename Translate>
std::map<std::int32_t, std::string> TranslatedReasons(const Translate& text,
                                                      const std::map<std::int32_t, const char*>& germanReasons)
{
    std::map<std::int32_t, std::string> reasons;
    for (const auto& [code, reason] : germanReasons)
        reasons[code] = text(reason);
    return reasons;
}

// The text for the code, or the code itself for one that has none.
std::string ReasonFor(const std::map<std::int32_t, std::string>& reasons, std::int32_t code)
{
    const auto reason = reasons.find(code);
    // A code with no entry, such as kPortNotOpen (-12), comes out as "-12".
    return reason != reasons.end() ? reason->second : std::to_string(code);
}

} // namespace

DownloadTexts DownloadTexts::Translated(tTranslate& translator)
{
    // Each template is looked up by its German wording, so a translation must keep the
    // placeholders: %0:s takes FormatText's first argument and %1:s the second, in the order that
    // ReadFailure, OnPort and OpenFailure pass them.
    constexpr std::uint8_t kMessages = tTranslate::kMessageDictionary;
    const auto text = [&translator](const char* german) { return translator.TranslateText(german, kMessages); };
    DownloadTexts texts;
    texts.unmapped = text("Die DeviceID %s ist keiner Person zugeordnet");
    texts.invalidPerson = text("Die Zuordnung %0:s gilt nicht: Stempelnummern reichen von 1 bis 999999.");
    texts.lineError = text("Zeile: %0:s - Fehler: %1:s");
    texts.loaded = text("Person %0:s: %1:s Barcodes erfolgreich geladen.");
    texts.logFailed = text("Die Logdatei konnte nicht erstellt werden.");
    texts.timeSet = text("Die Zeit wurde an Geräte %0:s übertragen.");
    texts.timeNotSet = text("ACHTUNG!! Die Zeit nicht wurde an Geräte %0:s übertragen.");
    // notCleared and keptForLog take the person first and the port number second, and the port
    // number goes right after "COM".
    texts.notCleared = text("ACHTUNG!! Das Gerät von Person %0:s an COM%1:s hat das Löschen der Barcodes nicht "
                            "bestätigt. Sie sind in der Linear-Datei und können beim nächsten Download ein zweites "
                            "Mal ankommen.");
    texts.alreadyDelivered = text("Person %0:s: %1:s Barcodes standen schon in der Linear-Datei und wurden nicht noch "
                                  "einmal geschrieben.");
    texts.keptForLog = text("Der Scanner von Person %0:s an COM%1:s wird nicht gelöscht: ein Barcode mit unlesbarer "
                            "Zeit steht nur im Rohdaten-Log, und das konnte nicht geschrieben werden. Die übrigen "
                            "Barcodes sind in der Linear-Datei und werden nicht noch einmal geschrieben.");
    // readFailed takes the port number after "COM" and a reason text, which ReadFailure fills from
    // readFailureReasons.
    texts.readFailed = text("COM%0:s: Der Scanner konnte nicht gelesen werden (%1:s). Seine Barcodes bleiben auf dem "
                            "Scanner.");
    texts.batteryLow = text("Batterie des Gerätes %0:s ist schwach.");
    texts.clockDrift = text("Die Uhr des Gerätes %0:s wich um %1:s Sekunden von der Zeit des PCs ab.");
    texts.importNothingWritten = text("Der Import ist abgebrochen. In die Linear-Datei wurde nichts geschrieben.");
    // The import templates take their arguments in the order their placeholders number them:
    // importTailShort, for one, puts the file's size second and the import directory third.
    texts.importPartlyWritten = text("Der Import ist abgebrochen. %0:s Zeilen stehen schon in der Linear-Datei. "
                                     "Derselbe Import ergänzt beim nächsten Mal nur die fehlenden.");
    texts.importResumed = text("Der Import aus diesem Verzeichnis war nicht fertig geworden: %0:s Zeilen stehen "
                               "schon in der Linear-Datei und werden übersprungen.");
    texts.importTailCut = text("Die Linear-Datei \"%0:s\" endete mit einem halb geschriebenen Teil des abgebrochenen "
                               "Imports aus \"%1:s\": die letzten %2:s Bytes wurden entfernt. Derselbe Import "
                               "ergänzt die fehlenden Zeilen, wenn er noch einmal ausgeführt wird.");
    texts.importTailShort = text("Die Linear-Datei \"%0:s\" ist mit %1:s Bytes kürzer, als der abgebrochene Import "
                                 "aus \"%2:s\" sie hinterlassen hat (%3:s Bytes). Sie bleibt, wie sie ist.");
    texts.manualDone = text("Manueller Download durchgeführt");
    texts.noDevice = text("Kein Gerät gefunden.");
    texts.readFailureReasons = TranslatedReasons(text, kReadFailureReasons);
    texts.onPort = text("COM%0:s: %1:s");
    texts.unreachable = text("Das Gerät %0:s ist nicht erreichbar: %1:s.");
    texts.noDeviceSet = text("Für den Port ist kein Gerät eingestellt.");
    texts.scannerFound = text("Scanner gefunden: Geräte-ID %0:s, Person %1:s.");
    texts.scannerFoundUnmapped = text("Scanner gefunden: Geräte-ID %0:s, noch keiner Person zugeordnet.");
    texts.noScanner = text("Kein Scanner in der Ladestation: das Gerät antwortet nicht.");
    texts.scannerUnreadable = text("Der Scanner antwortet nicht richtig (%0:s).");
    // openFailureReasons covers only the five csp2Init errors, so OpenFailure falls back to the
    // read reasons for the rest.
    texts.openFailureReasons = TranslatedReasons(text, kOpenFailureReasons);
    return texts;
}

std::string DownloadTexts::ReadFailure(std::int32_t port, std::int32_t code) const
{
    // Port 3 with kScannerNoAnswer gives the readFailed text filled with "3" and the translated
    // "keine Antwort".
    return FormatText(readFailed, {std::to_string(port), ReadFailureReason(code)});
}

std::string DownloadTexts::ReadFailureReason(std::int32_t code) const { return ReasonFor(readFailureReasons, code); }

std::string DownloadTexts::OnPort(std::int32_t port, const std::string& text) const
{
    // Prefixes any finished text with "COM" and the port number.
    return FormatText(onPort, {std::to_string(port), text});
}

std::string DownloadTexts::OpenFailure(const std::string& device, std::int32_t code) const
{
    // An empty device path means that no device is set for the port, so the code is not looked at.
    if (device.empty())
        return noDeviceSet;
    // A port error such as kPortBusy takes its reason from openFailureReasons. Any other code,
    // kScannerNoAnswer for instance, goes through ReadFailureReason and so ends as its number when
    // neither table knows it.
    const bool opening = openFailureReasons.contains(code);
    return FormatText(unreachable, {device, opening ? openFailureReasons.at(code) : ReadFailureReason(code)});
}

} // namespace barvik
