// Barvik: collects the scans of CS1504 scanners in their serial cradles.
//   barvik               the main window
//   barvik automatisch   one download, its log, and the program ends (for cron); without a display
//                        it runs without Qt, and when the display does not answer on Qt's offscreen
//                        platform; message boxes go to standard error then
//   barvik importieren DIR   "Aus Dateien" with DIR, without a window and without Qt
//   barvik --help        usage, settings files and exit statuses; --version: the version
//   Without a display, any other start is refused: nobody would see the window.
#include "app/CommandLine.h"
#include "app/PlatformChoice.h"
#include "app/QtUserInterface.h"
#include "app/fMain.h"
#include "download/Cs1504SerialDriver.h"
#include "platform/Error.h"
#include "platform/ProgramPaths.h"
#include "settings/SettingsFiles.h"

#include <QApplication>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sys/stat.h>

using namespace barvik;

namespace {

bool HasDisplay()
{
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// Qt ends the process when the display it is given does not answer (a stale DISPLAY in cron), so
// unless the user chose a platform, Qt tries the display and falls back to the offscreen platform.
void ChoosePlatform()
{
    const std::string platforms = QtPlatforms(std::getenv("DISPLAY") != nullptr, std::getenv("WAYLAND_DISPLAY") != nullptr);
    setenv("QT_QPA_PLATFORM", platforms.c_str(), 1);
}

// "importieren", and "automatisch" without a display: no Qt at all.
int RunWithoutQt(CommandLineRequest request, const std::vector<std::string>& arguments, const DriverFactory& drivers)
{
    try {
        const int status = request == CommandLineRequest::Import ? RunCommandLineImport(arguments[1], drivers)
                                                                 : RunCommandLineDownload(drivers);
        FinalizeSettingsModule();
        return status;
    } catch (const std::exception& e) {
        ConsoleUserInterface().ShowError(e.what());
        return kExitRunFailed;
    }
}

int RunWithWindow(int argc, char** argv, CommandLineRequest request, const DriverFactory& drivers)
{
    const bool platformChosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
    if (!platformChosen)
        ChoosePlatform();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Barvik"));
    if (!platformChosen && HasDisplay() && request != CommandLineRequest::OneShot &&
        QApplication::platformName() == QStringLiteral("offscreen")) {
        ConsoleUserInterface().ShowError("Die Anzeige ist nicht erreichbar; das Fenster von Barvik kann nicht "
                                         "geöffnet werden.");
        return kExitStartFailed;
    }
    QtUserInterface ui;
    SetUserInterface(&ui);

    int status = kExitRunFailed;
    try {
        auto window = std::make_unique<TfmMain>(QApplication::arguments().mid(1), drivers);
        window->show();
        QApplication::exec();
        status = window->ExitStatus();
        ui.SetTearingDown();
        window.reset();
        FinalizeSettingsModule();
    } catch (const std::exception& e) {
        ui.ShowError(e.what());
    }
    SetUserInterface(nullptr);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // A file-size limit must end an append as a write error, which takes the partial lines back and
    // keeps the scans on the scanner, not as a signal that kills the run halfway through a line.
    std::signal(SIGXFSZ, SIG_IGN);
    // What a run makes is the group's that shares the data directory, never everyone's, whoever
    // starts the program and however (the launcher sets the same).
    umask(007);
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    // A window can be shown on a display, or on a Qt platform the user chose.
    const bool windowPossible = HasDisplay() || std::getenv("QT_QPA_PLATFORM") != nullptr;
    const CommandLineRequest request = ParseCommandLine(arguments, windowPossible);
    try {
        InitializeSettingsModule(); // before any window: records the start directory and the program file
        switch (request) {
        case CommandLineRequest::Help:
            std::cout << UsageText(ProgramFileName(), ProgramDirectory(), HelpInEnglish());
            return kExitOk;
        case CommandLineRequest::Version:
            std::cout << VersionText();
            return kExitOk;
        case CommandLineRequest::UsageError:
            std::cerr << UsageText(ProgramFileName(), ProgramDirectory(), HelpInEnglish());
            return kExitStartFailed;
        case CommandLineRequest::NoDisplay:
            std::cerr << NoDisplayText(ProgramFileName(), HelpInEnglish());
            return kExitStartFailed;
        default:
            break;
        }
    } catch (const std::exception& e) {
        ConsoleUserInterface().ShowError(e.what());
        return kExitStartFailed;
    }
    const DriverFactory drivers = [](PortResolver devices) { return std::make_unique<Cs1504SerialDriver>(std::move(devices)); };
    // Without a display the one-shot mode needs no window at all, whatever Qt platform is chosen.
    if (request == CommandLineRequest::Import || (request == CommandLineRequest::OneShot && !HasDisplay()))
        return RunWithoutQt(request, arguments, drivers);
    return RunWithWindow(argc, argv, request, drivers);
}
