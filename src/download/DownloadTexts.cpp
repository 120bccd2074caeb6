#include "download/DownloadTexts.h"

#include "download/Csp2Driver.h"
#include "platform/TextFormat.h"

namespace barvik {

DownloadTexts DownloadTexts::Translated(tTranslate& translator)
{
    constexpr std::uint8_t kMessages = tTranslate::kMessageDictionary;
    const auto text = [&translator](const char* german) { return translator.TranslateText(german, kMessages); };
    DownloadTexts texts;
    texts.unmapped = text("Die DeviceID %s ist keiner Person zugeordnet");
    texts.lineError = text("Zeile: %0:s - Fehler: %1:s");
    texts.loaded = text("Person %0:s: %1:s Barcodes erfolgreich geladen.");
    texts.logFailed = text("Die Logdatei konnte nicht erstellt werden.");
    texts.timeSet = text("Die Zeit wurde an Geräte %0:s übertragen.");
    texts.timeNotSet = text("ACHTUNG!! Die Zeit nicht wurde an Geräte %0:s übertragen.");
    texts.notCleared = text("ACHTUNG!! Das Gerät von Person %0:s an COM%1:s hat das Löschen der Barcodes nicht "
                            "bestätigt. Sie sind in der Linear-Datei und können beim nächsten Download ein zweites "
                            "Mal ankommen.");
    texts.readFailed = text("COM%0:s: Der Scanner konnte nicht gelesen werden (%1:s). Seine Barcodes bleiben auf dem "
                            "Scanner.");
    texts.batteryLow = text("Batterie des Gerätes %0:s ist schwach.");
    texts.clockDrift = text("Die Uhr des Gerätes %0:s wich um %1:s Sekunden von der Zeit des PCs ab.");
    texts.importNothingWritten = text("Der Import ist abgebrochen. In die Linear-Datei wurde nichts geschrieben.");
    texts.importPartlyWritten = text("Der Import ist abgebrochen. %0:s Zeilen stehen schon in der Linear-Datei.");
    texts.manualDone = text("Manueller Download durchgeführt");
    texts.noDevice = text("Kein Gerät gefunden.");
    for (const auto& [code, reason] : std::map<std::int32_t, const char*>{
             {kScannerNoAnswer, "keine Antwort"},
             {kScannerBadAnswer, "unlesbare Antwort"},
             {kScannerWrongChecksum, "falsche Prüfsumme"},
             {kScannerAnswerCut, "unvollständige Antwort"},
             {kPortWriteFailed, "Senden fehlgeschlagen"},
         })
        texts.readFailureReasons[code] = text(reason);
    return texts;
}

std::string DownloadTexts::ReadFailure(std::int32_t port, std::int32_t code) const
{
    const auto reason = readFailureReasons.find(code);
    return FormatText(readFailed, {std::to_string(port),
                                   reason != readFailureReasons.end() ? reason->second : std::to_string(code)});
}

} // namespace barvik
