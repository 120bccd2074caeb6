#include "app/CommandLine.h"

#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "platform/TerminationRequest.h"
#include "platform/TextCompare.h"
#include "platform/UserInterface.h"
#include "settings/Config.h"
#include "settings/MainSettings.h"
#include "settings/SettingsFiles.h"

#include <algorithm>
#include <iostream>

namespace barvik {

CommandLineRequest ParseCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return CommandLineRequest::Window;
    const std::string& first = arguments.front();
    if (SameText(first, "automatisch"))
        return CommandLineRequest::OneShot;
    if (SameText(first, "importieren"))
        return arguments.size() == 2 ? CommandLineRequest::Import : CommandLineRequest::UsageError;
    if (first == "--help")
        return CommandLineRequest::Help;
    if (first == "--version")
        return CommandLineRequest::Version;
    return CommandLineRequest::Window;
}

namespace {

// A name in the first column of the help, with the texts beside it lined up.
std::string Column(std::string name)
{
    name.resize(std::max<std::size_t>(name.size() + 1, 14), ' ');
    return "  " + name;
}

} // namespace

std::string UsageText(const std::string& name, const std::string& dataDirectory)
{
    return "Aufruf: " + name + " [automatisch | importieren VERZEICHNIS | --help | --version]\n"
           "\n"
           "Barvik lädt die Scans der CS1504-Scanner aus ihren Ladestationen an den seriellen\n"
           "Schnittstellen, ordnet sie den Personen zu und hängt sie an die Linear-Datei an.\n"
           "\n" +
           Column("(ohne)") + "öffnet das Hauptfenster\n" +
           Column("automatisch") + "lädt einmal alle Scanner herunter, schreibt die Downloadinfo\n" +
           Column("") + "und endet (für cron oder einen systemd-Timer); die Meldungen des\n" +
           Column("") + "Laufs stehen auf der Standardausgabe, Meldungsfenster ohne\n" +
           Column("") + "Bildschirm auf der Standardfehlerausgabe\n" +
           Column("importieren") + "liest die *.txt-Dateien des VERZEICHNISSES wie \"Aus Dateien\" in\n" +
           Column("") + "die Linear-Datei, ohne Fenster; die Meldungen stehen auf der\n" +
           Column("") + "Standardausgabe und in der Downloadinfo\n" +
           Column("--help") + "zeigt diese Hilfe\n" +
           Column("--version") + "zeigt die Version\n"
           "\n"
           "Einstellungsdateien:\n" +
           Column("Setting.Ini") + "im aktuellen Verzeichnis, sonst im Programmverzeichnis\n" +
           Column("") + dataDirectory + "\n" +
           Column("") + "(" + kDataDirectoryVariable + ", sonst das Verzeichnis des Programms)\n" +
           Column(ChangeFileExt(name, ".ini")) + "im Verzeichnis, das [INI-DATEI] Global in Setting.Ini\n" +
           Column("") + "nennt (Vorgabe: das Programmverzeichnis)\n"
           "Die Linear-Datei (Vorgabe: Linear.txt) und das Verzeichnis Log/ mit den Protokollen\n"
           "entstehen im Programmverzeichnis.\n"
           "\n"
           "Exit-Status von \"automatisch\" und \"importieren\":\n"
           "  0  der Lauf ist normal beendet, auch wenn kein Scanner oder keine Zeile gefunden wurde\n"
           "  1  ein Fehler hat den Lauf beendet; die Scanner behalten ihre Scans, und die Meldungen\n"
           "     sagen, was vom Import schon in der Linear-Datei steht\n"
           "  2  Setting.Ini oder die globale Einstellungsdatei wurde nicht gefunden oder wird nicht\n"
           "     benutzt (\"importieren\" liest dann nichts)\n"
           "  3  Barvik konnte nicht starten (der eigene Pfad ist nicht zu ermitteln, die Anzeige für\n"
           "     das Fenster antwortet nicht, oder \"importieren\" fehlt das Verzeichnis)\n"
           "  4  alle Scans sind geliefert (und gelöscht), aber danach ist etwas fehlgeschlagen: ein\n"
           "     Protokoll (Rohdaten-Log oder Downloadinfo) oder ein Schritt nach dem Löschen\n";
}

namespace {

// A run without a window, as the one-shot modes make it: the messages on standard output, boxes on
// standard error, the download info log and the data directory tidied after it.
int RunWithoutWindow(RunKind kind, const std::string& directory, const DriverFactory& drivers)
{
    tTranslate translator(false);
    RunRequest request;
    request.kind = kind;
    request.importDirectory = directory;
    int infoLogDays = 0;
    const bool settingsFound = OpenSettings();
    if (settingsFound) {
        translator.SetLanguage(ReadSetting(kLanguage), false);
        request.settings = ReadRunSettings();
        infoLogDays = ReadInfoLogDays();
        CloseSettings();
    } else if (kind == RunKind::Import) {
        return kExitSettingsMissing;
    }
    RunEvents events;
    events.message = [](const std::string& text) { std::cout << text << std::endl; };
    RunResult result = PerformRun(request, drivers, DownloadTexts::Translated(translator), events);
    translator.SaveNewTexts();
    if (!result.error.empty()) {
        CurrentUserInterface().ShowError(result.error);
        return kExitRunFailed;
    }
    SaveRunLog(result, infoLogDays, true);
    return settingsFound ? ExitStatusOf(result) : kExitSettingsMissing;
}

} // namespace

int RunCommandLineDownload(const DriverFactory& drivers) { return RunWithoutWindow(RunKind::Download, "", drivers); }

// A directory that does not exist is refused rather than created, as "Aus Dateien" would: a mistyped
// path in a script must not end as a successful run that found nothing.
int RunCommandLineImport(const std::string& directory, const DriverFactory& drivers)
{
    if (!DirectoryExists(directory)) {
        CurrentUserInterface().ShowError("Das Verzeichnis \"" + directory + "\" gibt es nicht.");
        return kExitRunFailed;
    }
    // systemd stops a service with SIGTERM: the import ends after its last whole piece, status 1.
    const DeferredTermination atAPieceBoundary;
    return RunWithoutWindow(RunKind::Import, directory, drivers);
}

std::string VersionText()
{
    return std::string("Barvik ") + BARVIK_VERSION + "\n";
}

} // namespace barvik
