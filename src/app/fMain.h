#pragma once

#include "app/CommandLine.h"
#include "app/CommonDialogs.h"
#include "app/CradlePanel.h"
#include "app/KeyboardAccess.h"
#include "app/WindowState.h"
#include "download/DownloadTexts.h"
#include "download/Run.h"
#include "download/RunEnd.h"
#include "platform/BackgroundRun.h"
#include "platform/DateTime.h"
#include "translation/Translate.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace barvik {

// Barvik's main window. It starts downloads by hand ("Man. Download"), on a timer every 4 seconds
// while automatic mode is on, or once when started with "automatisch", and the clock setting and
// imports. Each run is taken from the settings as they are when it starts and runs on a thread
// beside the window, one at a time, so the window stays live; the window only shows what the run
// tells (every message reaches the memo as it happens) and how it ended.
class TfmMain : public QWidget {
    Q_OBJECT
public:
    // arguments: the command-line arguments after the program name. drivers: makes the driver of a
    // run for its ports' devices.
    TfmMain(const QStringList& arguments, DriverFactory drivers);
    ~TfmMain() override;

    // How the one-shot mode went (kExit...).
    int ExitStatus() const { return end_.ExitStatus(); }
    // A download, clock setting or import is going on; its end has not been handled yet.
    bool Running() const { return run_->Running(); }
    // What the next run starts from.
    const RunSettings& NextRunSettings() const { return settings_; }
    // A message of the run: into the memo and the run's list, and in the one-shot mode onto
    // standard output.
    void AddMessage(const std::string& text);
    // Showing the window places it where it was left.
    void setVisible(bool visible) override;

    // Controls.
    QPushButton* btTimer;
    QPushButton* btCheckData;
    QPushButton* btSetTime;
    QPushButton* btnAusDateien;
    QPushButton* btSetup;
    // Above the memo: each ticked port's cradle as the last passes found it.
    CradlePanel* grCradles;
    QPlainTextEdit* meInfo;
    // Under the memo: how far a run has got, and when idle the time of the last successful download.
    QLabel* lbStatus;
    // Beside the status: shows or hides the cradles.
    QCheckBox* cbCradles;
    QTimer* tiUpdate;
    TOpenDialog* OpenDialog;

    // State.
    bool AutoMode = false;
    bool TimerActive = false;
    bool AutoDownloadAllowed = false;
    StringList MessageList; // of the last run

public slots:
    void btCheckDataClick();
    void btTimerClick();
    void btSetTimeClick();
    void btnAusDateienClick();
    void btSetupClick();
    void cbCradlesClick(bool shown);
    void tiUpdateTimer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void FitButtonsToCaptions();
    // Alt letters, Enter on buttons and the Tab order, once the captions are translated.
    void SetUpKeyboard();
    void LayOutControls(int width, int height);
    // The settings of the window and of the next run; the language only at the start.
    void LoadMainSettings(bool withLanguage);
    void TranslateTexts();
    // Puts the window's placement into the window memory while it is on the screen.
    void RememberPlacement();
    void Apply(WindowEvent event);
    // Buttons, timer and pointer as the state and the user's choices say.
    void ShowState();
    WindowChoices Choices() const;
    void StartRun(RunKind kind, const std::string& directory = {});
    void EndRun(RunKind kind, RunResult& result);
    // Called by name from the run's thread, for the thread sanitizer's sake as DialogRun::Deliver.
    Q_INVOKABLE void DeliverReports();
    void ShowProgress(std::int32_t port, std::int32_t done, std::int32_t count);
    void ShowIdleStatus();
    // The settings dialog; with a device ID, that one stands under "Gerät", ready for its Stempelnummer.
    void OpenSettingsDialog(const std::string& deviceId);
    // What the pass tells of the ports goes into the cradle rows.
    void ShowCradlesStarting();
    void ShowCradleTold(const PortOutcome& outcome);
    void ShowCradlesEnded();

    DriverFactory drivers_;
    tTranslate translator_{false};
    DownloadTexts texts_;
    RunSettings settings_;
    WindowState state_ = WindowState::Idle;
    std::unique_ptr<TBackgroundRun> run_;
    std::stop_source stop_; // of the run going on
    // Monotonic start of the last timer-driven download; none before the first.
    std::optional<std::int64_t> lastAutoStart_;
    // A directory chosen for "Aus Dateien" while another run went on; imported after it.
    std::optional<std::string> pendingImport_;
    std::optional<DateTimeParts> lastSuccessfulDownload_;
    RunEnd end_; // of the runs since the start, and the settings' last read
    std::optional<CradleBoard> cradles_; // made once its texts are translated
    int infoLogDays_ = 0;
    // Monotonic time of the last tidying of the program directory, and of the last progress shown.
    std::optional<std::int64_t> lastTidy_;
    std::int64_t lastProgressShown_ = 0;
    // Texts kept for the life of the window, translated once.
    std::string captionStart_;
    std::string captionStop_;
    std::string msgRunning_;
    std::string msgProgress_;
    std::string msgProgressOfOne_;
    std::string msgProgressUncounted_;
    std::string msgProgressOne_;
    std::string msgLastDownload_;
    TAccelerators accelerators_;
};

} // namespace barvik
