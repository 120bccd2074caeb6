#include "app/CommandLine.h"

#include "platform/ProgramPaths.h"
#include "platform/TextCompare.h"

#include <algorithm>

namespace barvik {

CommandLineRequest ParseCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return CommandLineRequest::Window;
    const std::string& first = arguments.front();
    if (SameText(first, "automatisch"))
        return CommandLineRequest::OneShot;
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
    return "Aufruf: " + name + " [automatisch | --help | --version]\n"
           "\n"
           "Barvik lädt die Scans der CS1504-Scanner aus ihren Ladestationen an den seriellen\n"
           "Schnittstellen, ordnet sie den Personen zu und hängt sie an die Linear-Datei an.\n"
           "\n" +
           Column("(ohne)") + "öffnet das Hauptfenster\n" +
           Column("automatisch") + "lädt einmal alle Scanner herunter, schreibt die Downloadinfo\n" +
           Column("") + "und endet (für cron oder einen systemd-Timer); die Meldungen des\n" +
           Column("") + "Laufs stehen auf der Standardausgabe, Meldungsfenster ohne\n" +
           Column("") + "Bildschirm auf der Standardfehlerausgabe\n" +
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
           "Exit-Status von \"automatisch\":\n"
           "  0  der Lauf ist normal beendet, auch wenn kein Scanner gefunden wurde\n"
           "  1  ein Fehler hat den Lauf beendet; die Scanner behalten ihre Scans\n"
           "  2  Setting.Ini oder die globale Einstellungsdatei wurde nicht gefunden\n"
           "  3  Barvik konnte nicht starten (der eigene Pfad ist nicht zu ermitteln, oder die\n"
           "     Anzeige für das Fenster antwortet nicht)\n"
           "  4  alle Scans sind geliefert und gelöscht, aber ein Protokoll (Rohdaten-Log oder\n"
           "     Downloadinfo) konnte nicht geschrieben werden\n";
}

std::string VersionText()
{
    return std::string("Barvik ") + BARVIK_VERSION + "\n";
}

} // namespace barvik
