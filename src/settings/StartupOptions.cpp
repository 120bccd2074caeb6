/*
 * Turns settings keys into effects for the whole run. The diagnostic log switches come from the
 * local file, the forced German formats from the global file, and the taskbar choice from both
 * combined. All three read through the open files, so they belong between OpenSettings and
 * CloseSettings.
 */
#include "settings/StartupOptions.h"

#include "platform/DiagnosticLog.h"
#include "platform/FormatSettings.h"
#include "platform/ProgramPaths.h"
#include "platform/TextCompare.h"
#include "settings/Config.h"

namespace barvik {

void ApplyCodeSiteOptions()
{
    // With the master switch off the log keeps its own defaults and the other [CodeSite] keys are
    // never read, so they are not created either.
    if (!ReadLocalBool("CodeSite", "EinstellungenSetzen", false))
        return;
    DiagnosticLog& log = CodeSite();
    log.Enabled = ReadLocalBool("CodeSite", "Aktiv", false);
    log.ViewerActive = ReadLocalBool("CodeSite", "LiveViewer", false);
    log.LogFileActive = ReadLocalBool("CodeSite", "LogFile", true);
    log.LogFileName = ChangeFileExt(ProgramFileName(), ".csl");
    log.LogFilePath = ProgramDirectory();
    log.SendNamedValue("CodeSite Einstellungen überschrieben", log.DestinationDescription());
}

void ApplyDateFormatOption()
{
    if (ReadGlobalBool("System", "DatumsformatDeutschErzwingen", false))
        ForceGermanFormats();
}

bool ReadTaskbarButtonPerWindow()
{
    const bool global = ReadGlobalBool("System", "ProFensterEinTaskicon", false);
    const std::string local = ReadLocalString("System", "ProFensterEinTaskiconLokal", "Standard");
    // "Standard" defers to the global key; any other value is true only for "true" in any case, so
    // "yes" or "1" give false.
    if (local == "Standard")
        return global;
    return AnsiUpperCase(local) == "TRUE";
}

} // namespace barvik
