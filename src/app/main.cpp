// Barvik: collects the scans of CS1504 scanners in their serial cradles.
//   barvik               the main window
//   barvik automatisch   one download, its log, and the program ends (for cron); without a display
//                        it runs on Qt's offscreen platform and message boxes go to standard error
//   barvik --help        usage, settings files and exit statuses; --version: the version
#include "app/CommandLine.h"
#include "app/QtUserInterface.h"
#include "app/fMain.h"
#include "download/Cs1504SerialDriver.h"
#include "platform/Error.h"
#include "platform/ProgramPaths.h"
#include "settings/SettingsFiles.h"

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <iostream>

using namespace barvik;

namespace {

bool HasDisplay()
{
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    switch (ParseCommandLine(arguments)) {
    case CommandLineRequest::Help:
        std::cout << UsageText(ProgramFile());
        return kExitOk;
    case CommandLineRequest::Version:
        std::cout << VersionText();
        return kExitOk;
    default:
        break;
    }

    InitializeSettingsModule(); // before any window: records the start directory
    if (!HasDisplay() && std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Barvik"));
    QtUserInterface ui;
    SetUserInterface(&ui);

    int status = kExitRunFailed;
    try {
        Cs1504SerialDriver driver;
        auto window = std::make_unique<TfmMain>(QApplication::arguments().mid(1), driver);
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
