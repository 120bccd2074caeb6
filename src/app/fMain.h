#pragma once

#include "app/CommonDialogs.h"
#include "download/Csp2Driver.h"
#include "download/PortSettings.h"
#include "download/SymbolReader.h"
#include "platform/DateTime.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace barvik {

// Exit statuses of the one-shot mode "automatisch".
inline constexpr int kExitOk = 0;
inline constexpr int kExitRunFailed = 1;        // an error ended the download
inline constexpr int kExitSettingsMissing = 2;  // Setting.Ini or the global file could not be opened
inline constexpr int kExitStartFailed = 3;      // Barvik could not start (its own path, the display)

// Barvik's main window. It owns the download engine and drives it by hand ("Man. Download"), on a
// timer every 4 seconds while automatic mode is on, or once when started with "automatisch".
// Every message is shown in the memo and collected for the run's download info log.
class TfmMain : public QWidget {
    Q_OBJECT
public:
    // arguments: the command-line arguments after the program name. portDevices: the table the
    // driver opens ports by; the window fills it with its settings.
    TfmMain(const QStringList& arguments, Csp2Driver& driver, TPortDevices& portDevices);
    ~TfmMain() override;

    // How the one-shot mode went (kExit...).
    int ExitStatus() const;

    // Controls.
    QPushButton* btTimer;
    QPushButton* btCheckData;
    QPushButton* btSetTime;
    QPushButton* btnAusDateien;
    QPushButton* btSetup;
    QPlainTextEdit* meInfo;
    QTimer* tiUpdate;
    TOpenDialog* OpenDialog;

    // State.
    bool AutoMode = false;
    TDateTime LastAutoDownload = 0;
    bool TimerActive = false;
    bool AutoDownloadAllowed = false;
    StringList MessageList;
    std::unique_ptr<TSymbolReader> Reader;

public slots:
    void btCheckDataClick();
    void btTimerClick();
    void btSetTimeClick();
    void btnAusDateienClick();
    void btSetupClick();
    void tiUpdateTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void FitButtonsToCaptions();
    void LayOutControls(int width, int height);
    void LoadMainSettings();
    void UpdateButtons();
    void SetTimerEnabled(bool enabled);
    void RunDownload();
    void RunImport();
    void AddMessage(const std::string& text);
    void SaveDownloadInfoLog() const;
    // Runs an action of the window; an error that escapes it is shown with its own text.
    void Guarded(const std::function<void()>& action);

    TPortDevices& portDevices_;
    bool settingsMissing_ = false;
    bool runFailed_ = false;
    bool quitRequested_ = false;
    // The four texts kept for the life of the window, translated once.
    std::string msgManualDone_;
    std::string msgNoDevice_;
    std::string captionStart_;
    std::string captionStop_;
};

} // namespace barvik
