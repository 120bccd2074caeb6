/*
 * Turns the program's arguments into one request, and carries out the requests that need no
 * window. ParseCommandLine decides from the first argument alone. UsageText builds the help in
 * English or German, and HelpInEnglish picks the language from the locale first, then from the
 * Setting.Ini language setting. The one-shot download and the import both go through
 * RunWithoutWindow. It opens the settings, reads the start and run settings and closes them again.
 * It then runs PerformRun with each message printed on standard output, and lets RunEnd turn the
 * outcome into the exit status.
 */
#include "app/CommandLine.h"

#include "BuildVersion.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "platform/TerminationRequest.h"
#include "platform/TextCompare.h"
#include "platform/Error.h"
#include "platform/UserInterface.h"
#include "settings/Config.h"
#include "settings/MainSettings.h"
#include "settings/MemIniFile.h"
#include "settings/SettingsFiles.h"
#include "settings/StartSettings.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace barvik {

CommandLineRequest ParseCommandLine(const std::vector<std::string>& arguments, bool windowPossible)
{
    // With no arguments at all, the answer is the window where one can be shown, and NoDisplay
    // otherwise, never a usage error.
    if (arguments.empty())
        return windowPossible ? CommandLineRequest::Window : CommandLineRequest::NoDisplay;
    const std::string& first = arguments.front();
    // The two one-shot words go through SameText, while the options below must match exactly.
    if (SameText(first, "automatisch"))
        return CommandLineRequest::OneShot;
    if (SameText(first, "importieren"))
        return arguments.size() == 2 ? CommandLineRequest::Import : CommandLineRequest::UsageError;
    if (first == "--help" || first == "-h")
        return CommandLineRequest::Help;
    if (first == "--version")
        return CommandLineRequest::Version;
    // Any other word opens the window, but a leading '-' marks an unknown option, and without a
    // possible window every other word is a usage error.
    if (first.starts_with('-') || !windowPossible)
        return CommandLineRequest::UsageError;
    return CommandLineRequest::Window;
}

namespace {

// A name in the first column of the help, with the texts beside it lined up.
std::string Column(std::string name)
{
    // Pads to at least 14 characters and always leaves one space after the name: "automatisch"
    // (11) becomes 14 wide, and a 14-character name becomes 15. With the two-space indent the
    // description starts in column 16, and Column("") gives the 16 spaces that line continuation
    // lines up under it.
    name.resize(std::max<std::size_t>(name.size() + 1, 14), ' ');
    return "  " + name;
}

// substr(0, 2) of a shorter text is the whole text, so "en_US.UTF-8" gives "en" and true, while an
// empty language gives "" and false.
bool NamesEnglish(const std::string& language) { return SameText(language.substr(0, 2), "en"); }

// The locale's language, as the C library chooses it: the first of these that is set.
std::string LocaleLanguage()
{
    // The order matters: LC_ALL wins over LC_MESSAGES, and that over LANG. A variable set to an
    // empty text counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    // No variable is set, so the result is an empty text, which NamesEnglish takes as not English.
    return "";
}

// The exit statuses of the one-shot modes, for the help.
std::string ExitStatusHelp(bool english)
{
    if (english)
        return "Exit status of \"automatisch\" and \"importieren\":\n"
               "  0  the run ended normally, also when no scanner or no line was found\n"
               "  1  an error ended the run; the scanners keep their scans, and the messages say what\n"
               "     of an import is already in the Linear file\n"
               "  2  Setting.Ini or the global settings file was not found or is not used (\"importieren\"\n"
               "     then reads nothing)\n"
               "  3  Barvik could not start (its own path cannot be found, there is no display for the\n"
               "     window or it does not answer, the arguments are wrong, or \"importieren\" lacks\n"
               "     the directory)\n"
               "  4  every scan was delivered (and deleted), but something failed afterwards: a log (raw\n"
               "     device log or download info log) or a step after the clear\n";
    return "Exit-Status von \"automatisch\" und \"importieren\":\n"
           "  0  der Lauf ist normal beendet, auch wenn kein Scanner oder keine Zeile gefunden wurde\n"
           "  1  ein Fehler hat den Lauf beendet; die Scanner behalten ihre Scans, und die Meldungen\n"
           "     sagen, was vom Import schon in der Linear-Datei steht\n"
           "  2  Setting.Ini oder die globale Einstellungsdatei wurde nicht gefunden oder wird nicht\n"
           "     benutzt (\"importieren\" liest dann nichts)\n"
           "  3  Barvik konnte nicht starten (der eigene Pfad ist nicht zu ermitteln, für das Fenster\n"
           "     gibt es keine Anzeige oder sie antwortet nicht, ein Aufruf ist falsch, oder\n"
           "     \"importieren\" fehlt das Verzeichnis)\n"
           "  4  alle Scans sind geliefert (und gelöscht), aber danach ist etwas fehlgeschlagen: ein\n"
           "     Protokoll (Rohdaten-Log oder Downloadinfo) oder ein Schritt nach dem Löschen\n";
}

} // namespace

bool HelpInEnglish()
{
    // The locale is checked first, so Setting.Ini is only read when the locale does not already
    // say English.
    if (NamesEnglish(LocaleLanguage()))
        return true;
    try {
        const std::string settings = FindLocalSettingsFile();
        // An empty path means no Setting.Ini was found, and the help stays German. The file is
        // only read here, never written.
        return !settings.empty() &&
               NamesEnglish(TMemIniFile(settings).ReadString(kLanguage.Section, kLanguage.Key, kLanguage.Default));
    } catch (const Error&) {
        return false; // an unreadable Setting.Ini only leaves the help German
    }
}

std::string UsageText(const std::string& name, const std::string& dataDirectory, bool english)
{
    // Each piece of the help is given in both languages, and say keeps the one that english
    // selects.
    const auto say = [english](std::string german, std::string inEnglish) { return english ? inEnglish : german; };
    return say("Aufruf: ", "Usage: ") + name +
           say(" [automatisch | importieren VERZEICHNIS | --help | --version]\n",
               " [automatisch | importieren DIRECTORY | --help | --version]\n") +
           "\n" +
           say("Barvik lädt die Scans der CS1504-Scanner aus ihren Ladestationen an den seriellen\n"
               "Schnittstellen, ordnet sie den Personen zu und hängt sie an die Linear-Datei an.\n",
               "Barvik downloads the scans of CS1504 scanners in their cradles on the serial ports,\n"
               "assigns them to persons and appends them to the Linear file.\n") +
           "\n" + Column(say("(ohne)", "(none)")) + say("öffnet das Hauptfenster\n", "opens the main window\n") +
           Column("automatisch") +
           say("lädt einmal alle Scanner herunter, schreibt die Downloadinfo\n" + Column("") +
                   "und endet (für cron oder einen systemd-Timer); die Meldungen des\n" + Column("") +
                   "Laufs stehen auf der Standardausgabe, Meldungsfenster ohne\n" + Column("") +
                   "Bildschirm auf der Standardfehlerausgabe\n",
               "downloads every scanner once, writes the download info log and\n" + Column("") +
                   "ends (for cron or a systemd timer); the run's messages go to\n" + Column("") +
                   "standard output, message boxes without a display to standard\n" + Column("") +
                   "error\n") +
           Column("importieren") +
           say("liest die *.txt-Dateien des VERZEICHNISSES wie \"Aus Dateien\" in\n" + Column("") +
                   "die Linear-Datei, ohne Fenster; die Meldungen stehen auf der\n" + Column("") +
                   "Standardausgabe und in der Downloadinfo\n",
               "reads the *.txt files of DIRECTORY into the Linear file as \"Aus\n" + Column("") +
                   "Dateien\" does, without a window; the messages go to standard\n" + Column("") +
                   "output and into the download info log\n") +
           Column("-h, --help") + say("zeigt diese Hilfe\n", "shows this help\n") + Column("--version") +
           say("zeigt die Version\n", "shows the version\n") + "\n" +
           say("Einstellungsdateien:\n", "Settings files:\n") + Column("Setting.Ini") +
           say("im aktuellen Verzeichnis, sonst im Datenverzeichnis\n",
               "in the current directory, else in the data directory\n") +
           Column("") + dataDirectory + "\n" + Column("") + "(" + kDataDirectoryVariable +
           say(", sonst das Verzeichnis des Programms)\n", ", else the program's directory)\n") +
           Column(ChangeFileExt(name, ".ini")) +
           say("im Verzeichnis, das [INI-DATEI] Global in Setting.Ini\n" + Column("") +
                   "nennt (Vorgabe: das Datenverzeichnis)\n",
               "in the directory that [INI-DATEI] Global in Setting.Ini\n" + Column("") +
                   "names (default: the data directory)\n") +
           say("Die Linear-Datei (Vorgabe: Linear.txt) und das Verzeichnis Log/ mit den Protokollen\n"
               "entstehen im Datenverzeichnis.\n",
               "The Linear file (default: Linear.txt) and the directory Log/ with the logs are\n"
               "made in the data directory.\n") +
           "\n" +
           ExitStatusHelp(english);
}

std::string NoDisplayText(const std::string& name, bool english)
{
    // The program name is put into both commands it suggests, so the text names the program as it
    // was called.
    return english ? "The window of Barvik needs a display (DISPLAY or WAYLAND_DISPLAY is not set).\n"
                     "Without one, \"" + name + " automatisch\" downloads the scanners; \"" + name +
                         " --help\" lists what else it can do.\n"
                   : "Das Fenster von Barvik braucht eine Anzeige (DISPLAY oder WAYLAND_DISPLAY ist nicht gesetzt).\n"
                     "Ohne sie lädt \"" + name + " automatisch\" die Scanner herunter; \"" + name +
                         " --help\" nennt, was Barvik sonst kann.\n";
}

namespace {

// A run without a window, as the one-shot modes make it: the settings read as the window reads them
// at its start, the messages on standard output, boxes on standard error, the download info log and
// the data directory tidied after it.
int RunWithoutWindow(RunKind kind, const std::string& directory, const DriverFactory& drivers)
{
    tTranslate translator(false);
    RunRequest request;
    request.kind = kind;
    request.importDirectory = directory;
    RunEnd end;
    StartSettings start;
    // Whether the settings were found goes into RunEnd first, so the exit status can report it. A
    // download goes on without them, using a default request and default start settings, while an
    // import ends at once.
    const bool settingsFound = OpenSettings();
    end.SettingsFound(settingsFound);
    if (settingsFound) {
        start = ReadStartSettings();
        // The language is set before PerformRun, so the run's messages come out in the configured
        // language.
        translator.SetLanguage(start.language, false);
        request.settings = ReadRunSettings();
        // The settings are closed again before the run starts; the run works only from the copies
        // read into request and start.
        CloseSettings();
    } else if (kind == RunKind::Import) {
        return end.ExitStatus();
    }
    RunEvents events;
    // std::endl flushes each message, so that a message already printed shows even if the run ends
    // abnormally.
    events.message = [](const std::string& text) { std::cout << text << std::endl; };
    RunResult result = PerformRun(request, drivers, DownloadTexts::Translated(translator), events);
    translator.SaveNewTexts();
    // When no settings were found, start.infoLogDays is the value a default StartSettings holds.
    end.Ended(kind, result, start.infoLogDays, true);
    return end.ExitStatus();
}

} // namespace

int RunCommandLineDownload(const DriverFactory& drivers) { return RunWithoutWindow(RunKind::Download, "", drivers); }

// A directory that does not exist is refused rather than created, as "Aus Dateien" would: a mistyped
// path in a script must not end as a successful run that found nothing.
int RunCommandLineImport(const std::string& directory, const DriverFactory& drivers)
{
    // The check comes before the settings are opened and before termination is deferred, so a
    // wrong path ends with no other effect.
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
    // BARVIK_VERSION comes from BuildVersion.h and is joined as a C string after "Barvik ".
    return std::string("Barvik ") + BARVIK_VERSION + "\n";
}

} // namespace barvik
