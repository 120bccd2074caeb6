#pragma once

#include "app/CommandLine.h"
#include "app/CommonDialogs.h"
#include "download/Csp2Driver.h"
#include "download/PortSettings.h"
#include "download/SymbolReader.h"
#include "platform/BackgroundRun.h"
#include "platform/DateTime.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace barvik {

// Barvik's main window. It owns the download engine and drives it by hand ("Man. Download"), on a
// timer every 4 seconds while automatic mode is on, or once when started with "automatisch".
// Downloads, the clock setting and imports run on a thread beside the window, one at a time, so the
// window stays live; every message reaches the memo as it happens, in the order of events, and is
// collected for the run's download info log.
class TfmMain : public QWidget {
    Q_OBJECT
public:
    // arguments: the command-line arguments after the program name. portDevices: the table the
    // driver opens ports by; the window fills it with its settings.
    TfmMain(const QStringList& arguments, Csp2Driver& driver, TPortDevices& portDevices);
    ~TfmMain() override;

    // How the one-shot mode went (kExit...).
    int ExitStatus() const;
    // A download, clock setting or import is going on; its end has not been handled yet.
    bool Running() const { return run_->Running(); }
    // Showing the window places it where it was left.
    void setVisible(bool visible) override;

    // Controls.
    QPushButton* btTimer;
    QPushButton* btCheckData;
    QPushButton* btSetTime;
    QPushButton* btnAusDateien;
    QPushButton* btSetup;
    QPlainTextEdit* meInfo;
    // Under the memo: how far a run has got, and when idle the time of the last successful download.
    QLabel* lbStatus;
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
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void FitButtonsToCaptions();
    void LayOutControls(int width, int height);
    void LoadMainSettings();
    // Puts the window's placement into the window memory while it is on the screen.
    void RememberPlacement();
    void UpdateButtons();
    void SetTimerEnabled(bool enabled);
    void RunDownload();
    void RunImport(const std::string& directory);
    // Runs job beside the window; done follows on the window's thread unless an error ended the job.
    void StartRun(std::function<void()> job, std::function<void()> done);
    void EndRun(const std::string& error, const std::function<void()>& done);
    void DeliverReports();
    void AddMessage(const std::string& text);
    void ShowProgress(std::int32_t port, std::int32_t done, std::int32_t count);
    void ShowIdleStatus();
    // Writes the run's download info log and tidies the program directory; a log that cannot be
    // written is a warning, since the scans are delivered already.
    void SaveDownloadInfoLog();
    // Runs an action of the window; an error that escapes it is shown with its own text.
    void Guarded(const std::function<void()>& action);

    TPortDevices& portDevices_;
    std::unique_ptr<TBackgroundRun> run_;
    // Monotonic start of the last timer-driven download; none before the first.
    std::optional<std::int64_t> lastAutoStart_;
    // A directory chosen for "Aus Dateien" while another run went on; imported after it.
    std::optional<std::string> pendingImport_;
    bool importing_ = false;
    bool closeAfterRun_ = false;
    std::optional<DateTimeParts> lastSuccessfulDownload_;
    bool settingsMissing_ = false;
    bool runFailed_ = false;
    bool logFailed_ = false;
    int infoLogDays_ = 0;
    // Monotonic time of the last tidying of the program directory.
    std::optional<std::int64_t> lastTidy_;
    // The four texts kept for the life of the window, translated once.
    std::string msgManualDone_;
    std::string msgNoDevice_;
    std::string captionStart_;
    std::string captionStop_;
    // Texts of the status line.
    std::string msgRunning_;
    std::string msgProgress_;
    std::string msgLastDownload_;
};

} // namespace barvik
