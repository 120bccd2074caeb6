#include "app/fMain.h"

#include "app/CommandLine.h"
#include "app/DesignFont.h"
#include "app/QtPublishedObject.h"
#include "app/QtTranslations.h"
#include "app/QtWindowPlacement.h"
#include "app/fInidaten.h"
#include "controls/QtText.h"
#include "download/DownloadInfoLog.h"
#include "platform/Error.h"
#include "platform/MonotonicClock.h"
#include "platform/ProgramPaths.h"
#include "platform/TextFormat.h"
#include "platform/UserInterface.h"
#include "settings/Config.h"
#include "settings/MainSettings.h"
#include "settings/SettingsFiles.h"
#include "settings/WindowLayouts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <iostream>

namespace barvik {
namespace {

constexpr int kDesignWidth = 820;
constexpr int kDesignHeight = 615;
// The button row as designed for the German captions: widths, and the distances that the two right
// buttons keep to the window's right edge.
constexpr int kButtonTop = 4;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 3;
constexpr int kTimerWidth = 173;
constexpr int kHandButtonWidth = 109;
constexpr int kRightButtonWidth = 75;
constexpr int kImportRightGap = kDesignWidth - 564 - kRightButtonWidth;
constexpr int kSetupRightGap = kDesignWidth - 724 - kRightButtonWidth;
constexpr int kMemoTop = 32;
constexpr int kMinimumMemoHeight = 120;
constexpr int kStatusHeight = 18;
// The memo keeps the most recent lines only, so that weeks of automatic downloads do not fill the memory.
constexpr int kMemoLines = 10000;
constexpr std::int64_t kAutoDownloadIntervalMs = 4000;
constexpr int kTimerIntervalMs = 250;
constexpr std::int64_t kTidyIntervalMs = 60000;
constexpr std::uint8_t kForm = tTranslate::kFormDictionary;
constexpr std::uint8_t kMessages = tTranslate::kMessageDictionary;

} // namespace

TfmMain::TfmMain(const QStringList& arguments, Csp2Driver& driver, TPortDevices& portDevices)
    : portDevices_(portDevices),
      run_(std::make_unique<TBackgroundRun>(
          [this] { QMetaObject::invokeMethod(this, &TfmMain::DeliverReports, Qt::QueuedConnection); }))
{
    CreateControls();

    std::vector<std::string> words;
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    AutoMode = ParseCommandLine(words) == CommandLineRequest::OneShot;
    Reader = std::make_unique<TSymbolReader>(driver);
    Reader->OnMessage = [this](const std::string& text) { run_->Queue([this, text] { AddMessage(text); }); };
    Reader->OnProgress = [this](std::int32_t port, std::int32_t done, std::int32_t count) {
        run_->Queue([this, port, done, count] { ShowProgress(port, done, count); });
    };
    TimerActive = false;
    LoadMainSettings();

    tTranslate& translator = Reader->Translator();
    QtPublishedObject self(this);
    translator.TranslateForm(self);
    msgManualDone_ = translator.TranslateText("Manueller Download durchgeführt", kMessages);
    msgNoDevice_ = translator.TranslateText("Kein Gerät gefunden.", kMessages);
    captionStart_ = translator.TranslateText("Start Autom. Download", kForm);
    captionStop_ = translator.TranslateText("Stop Autom. Download", kForm);
    msgRunning_ = translator.TranslateText("Bitte warten ...", kMessages);
    msgProgress_ = translator.TranslateText("COM%0:s: %1:s von %2:s Barcodes gelesen", kMessages);
    msgLastDownload_ = translator.TranslateText("Letzter erfolgreicher Download: %0:s", kMessages);
    CurrentUserInterface().SetBoxTitles(translator.TranslateText("Fehler", kMessages),
                                        translator.TranslateText("Warnung", kMessages));
    InstallQtTranslations(translator.Language);
    FitButtonsToCaptions();

    MessageList.clear();
    UpdateButtons();
    if (AutoMode) {
        tiUpdate->stop();
        RunDownload();
    } else {
        SetTimerEnabled(TimerActive);
    }
}

TfmMain::~TfmMain()
{
    Reader->StopRequested = true;
    run_.reset(); // waits for a run that is still going
    MessageList.clear();
    Reader.reset(); // saves the texts the translator met for the first time
    try {
        RememberPlacement();
        if (OpenSettings()) {
            SaveLayouts();
            CloseSettings();
        }
    } catch (const std::exception& e) {
        CurrentUserInterface().ShowError(e.what());
    }
}

void TfmMain::CreateControls()
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QStringLiteral("Barvik CS1504"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(kDesignWidth, kDesignHeight);
    UseDesignFont(*this);

    const auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btTimer = button("btTimer", "Start Autom. Download");
    btCheckData = button("btCheckData", "Man. Download");
    btSetTime = button("btSetTime", "Zeit setzen");
    btnAusDateien = button("btnAusDateien", "Aus Dateien");
    btSetup = button("btSetup", "Einstellungen");

    meInfo = new QPlainTextEdit(this);
    meInfo->setObjectName(QStringLiteral("meInfo"));
    meInfo->setReadOnly(true);
    meInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meInfo->setMaximumBlockCount(kMemoLines);

    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));

    tiUpdate = new QTimer(this);
    tiUpdate->setObjectName(QStringLiteral("tiUpdate"));
    tiUpdate->setInterval(kTimerIntervalMs);

    OpenDialog = new TOpenDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->Title = QStringLiteral("Verzeichniss für Import der Stammdaten");
    OpenDialog->FileName = QStringLiteral("Dateien werden nicht berücksichtigt");
    OpenDialog->DefaultExt = QStringLiteral("*.*");

    connect(btCheckData, &QPushButton::clicked, this, &TfmMain::btCheckDataClick);
    connect(btTimer, &QPushButton::clicked, this, &TfmMain::btTimerClick);
    connect(btSetTime, &QPushButton::clicked, this, &TfmMain::btSetTimeClick);
    connect(btnAusDateien, &QPushButton::clicked, this, &TfmMain::btnAusDateienClick);
    connect(btSetup, &QPushButton::clicked, this, &TfmMain::btSetupClick);
    connect(tiUpdate, &QTimer::timeout, this, &TfmMain::tiUpdateTimer);
}

// Each button keeps its designed width unless a caption (a translated one, or either caption of the
// Start/Stop button) is wider, with the font the machine has, than the area inside the button's frame
// where the style draws it; then the button grows to hold it with the style's margin beside it. The
// window may not become narrower than the row of buttons.
void TfmMain::FitButtonsToCaptions()
{
    const auto fit = [](QPushButton* button, int designWidth, const QStringList& captions) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect.setWidth(designWidth);
        const int frame = designWidth - button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        int width = designWidth;
        for (const QString& caption : captions) {
            const int captionWidth = button->fontMetrics().horizontalAdvance(caption);
            if (captionWidth > designWidth - frame)
                width = std::max(width, captionWidth + frame + margin);
        }
        button->resize(width, kButtonHeight);
    };
    fit(btTimer, kTimerWidth, {ToQt(captionStart_), ToQt(captionStop_)});
    fit(btCheckData, kHandButtonWidth, {btCheckData->text()});
    fit(btSetTime, kHandButtonWidth, {btSetTime->text()});
    fit(btnAusDateien, kRightButtonWidth, {btnAusDateien->text()});
    fit(btSetup, kRightButtonWidth, {btSetup->text()});

    const int leftRow = 4 + btTimer->width() + kButtonGap + btCheckData->width() + kButtonGap + btSetTime->width();
    const int rightRow = std::max(kImportRightGap, kSetupRightGap + btSetup->width() + kButtonGap) + btnAusDateien->width();
    setMinimumSize(leftRow + kButtonGap + rightRow, kMemoTop + kMinimumMemoHeight + kStatusHeight + 6);
    LayOutControls(width(), height());
}

// The left buttons stand side by side; the right ones keep their distance to the right edge and never
// overlap each other; the memo fills the rest.
void TfmMain::LayOutControls(int width, int height)
{
    btTimer->move(4, kButtonTop);
    btCheckData->move(btTimer->geometry().right() + 1 + kButtonGap, kButtonTop);
    btSetTime->move(btCheckData->geometry().right() + 1 + kButtonGap, kButtonTop);
    btSetup->move(width - kSetupRightGap - btSetup->width(), kButtonTop);
    const int importRight = std::min(width - kImportRightGap, btSetup->x() - kButtonGap);
    btnAusDateien->move(importRight - btnAusDateien->width(), kButtonTop);
    const int statusTop = height - 4 - kStatusHeight;
    meInfo->setGeometry(4, kMemoTop, std::max(0, width - 8), std::max(0, statusTop - 2 - kMemoTop));
    lbStatus->setGeometry(4, statusTop, std::max(0, width - 8), kStatusHeight);
}

void TfmMain::resizeEvent(QResizeEvent* event)
{
    LayOutControls(event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

// The window reopens where it was left. It is placed when the program shows it (not when the window
// manager restores it from an icon), before its native window exists: the window manager then puts
// the frame's corner where it is asked to, which is the corner that the window memory keeps.
void TfmMain::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        QtPlacedWindow placed(this);
        GetWindowPosition(placed, QtScreenLayout(this));
    }
    QWidget::setVisible(visible);
}

// Only a window on the screen has a place to keep: once hidden, X11 no longer knows its frame.
void TfmMain::RememberPlacement()
{
    if (isVisible())
        StoreWindowPlacement(QtPlacedWindow(this), QtScreenLayout(this));
}

// The place is kept as the window is closed, also when a run goes on. Closing the window during a
// run stops it like "Stop Autom. Download": the run ends after the port it is on, its messages and
// download info log are written, and then the program ends.
void TfmMain::closeEvent(QCloseEvent* event)
{
    RememberPlacement();
    if (!Running()) {
        QWidget::closeEvent(event);
        return;
    }
    closeAfterRun_ = true;
    pendingImport_.reset();
    Reader->StopRequested = true;
    tiUpdate->stop();
    hide();
    event->ignore();
}

int TfmMain::ExitStatus() const
{
    if (runFailed_)
        return kExitRunFailed;
    if (settingsMissing_)
        return kExitSettingsMissing;
    return logFailed_ ? kExitLogFailed : kExitOk;
}

void TfmMain::LoadMainSettings()
{
    if (!OpenSettings()) {
        settingsMissing_ = true;
        return;
    }
    LoadLayouts();
    Reader->ClearPorts();
    portDevices_.Clear();
    for (int port = 1; port <= kComPortCount; ++port) {
        if (ReadPortTicked(port)) {
            Reader->AddPort(port);
            portDevices_.Read(port);
        }
    }
    Reader->LinearFileName = ReadLinearFileName();
    Reader->CheckDataAvailable = ReadSetting(kCheckDataAvailable);
    TimerActive = ReadSetting(kAutodownload);
    AutoDownloadAllowed = ReadSetting(kAutodownloadActive);
    infoLogDays_ = ReadInfoLogDays();
    ReadGlobalSection(kDeviceMappingSection, Reader->DeviceMapping);
    CloseSettings();
    settingsMissing_ = false;
}

void TfmMain::SetTimerEnabled(bool enabled)
{
    if (enabled)
        tiUpdate->start();
    else
        tiUpdate->stop();
}

void TfmMain::UpdateButtons()
{
    const bool idle = !Running();
    btCheckData->setEnabled(idle && !TimerActive);
    btSetTime->setEnabled(idle && !TimerActive);
    btSetup->setEnabled(idle && !TimerActive);
    btnAusDateien->setEnabled(!importing_ && !pendingImport_);
    btTimer->setEnabled(AutoDownloadAllowed);
    btTimer->setText(ToQt(TimerActive ? captionStop_ : captionStart_));
}

void TfmMain::DeliverReports() { run_->Deliver(); }

void TfmMain::ShowProgress(std::int32_t port, std::int32_t done, std::int32_t count)
{
    lbStatus->setText(ToQt(FormatText(msgProgress_, {std::to_string(port), std::to_string(done), std::to_string(count)})));
}

void TfmMain::ShowIdleStatus()
{
    lbStatus->setText(lastSuccessfulDownload_
                          ? ToQt(FormatText(msgLastDownload_, {FormatDateTime("dd.mm.yyyy hh:nn:ss", *lastSuccessfulDownload_)}))
                          : QString());
}

void TfmMain::AddMessage(const std::string& text)
{
    meInfo->appendPlainText(ToQt(text));
    MessageList.push_back(text);
    if (AutoMode) // for cron's mail and the journal of a systemd timer
        std::cout << text << std::endl;
}

void TfmMain::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        runFailed_ = true;
        CurrentUserInterface().ShowError(e.what());
    }
}

void TfmMain::btCheckDataClick()
{
    if (!Running())
        RunDownload();
}

// Stop takes effect at once: automatic mode is off from the click, and a running pass ends after
// the port it is on. A second click switches automatic mode on again; the timer then resumes after
// the pass.
void TfmMain::btTimerClick()
{
    TimerActive = !TimerActive;
    if (Running()) {
        if (!TimerActive)
            Reader->StopRequested = true;
    } else {
        SetTimerEnabled(TimerActive);
    }
    UpdateButtons();
}

void TfmMain::btSetTimeClick()
{
    if (!Running())
        StartRun([this] { Reader->SetAllClocks(); }, [this] { logFailed_ = logFailed_ || Reader->LogFailed; });
}

// Reads the "*.txt" files of a directory that the clerk chooses into the Linear file; the scanners
// are not touched. Possible also while automatic mode is on: a download that runs when the
// directory has been chosen finishes first.
void TfmMain::btnAusDateienClick()
{
    if (importing_ || pendingImport_ || !OpenDialog->Execute(this))
        return;
    const std::string directory = ExtractFileDir(OpenDialog->FileName.toStdString());
    if (Running()) {
        pendingImport_ = directory;
        UpdateButtons();
    } else {
        RunImport(directory);
    }
}

// After OK the buttons and the timer follow the settings just saved, as at start-up; otherwise a
// dialog saved with automatic mode on would leave the timer off under a "Start" button whose next
// click switches automatic mode off.
void TfmMain::btSetupClick()
{
    Guarded([this] {
        TfmInidaten dialog(this, *Reader, portDevices_);
        if (dialog.exec() != QDialog::Accepted)
            return;
        LoadMainSettings();
        UpdateButtons();
        SetTimerEnabled(TimerActive);
    });
}

// No tick starts a run while one goes on. The interval is measured on a monotonic clock, so that a
// step of the PC's clock never stops automatic downloads.
void TfmMain::tiUpdateTimer()
{
    if (Running())
        return;
    const std::int64_t now = MonotonicMilliseconds();
    if (lastAutoStart_ && now < *lastAutoStart_ + kAutoDownloadIntervalMs)
        return;
    lastAutoStart_ = now;
    LastAutoDownload = Now();
    RunDownload();
}

void TfmMain::StartRun(std::function<void()> job, std::function<void()> done)
{
    tiUpdate->stop();
    Reader->StopRequested = false;
    run_->Start(std::move(job), [this, done = std::move(done)](const std::string& error) { EndRun(error, done); });
    UpdateButtons();
    setCursor(Qt::BusyCursor);
    lbStatus->setText(ToQt(msgRunning_));
}

// After an error box the timer runs again as TimerActive says, so that automatic mode goes on once
// the cause is gone; the scanners keep their scans meanwhile.
void TfmMain::EndRun(const std::string& error, const std::function<void()>& done)
{
    importing_ = false;
    if (error.empty()) {
        Guarded(done);
    } else {
        runFailed_ = true;
        CurrentUserInterface().ShowError(error);
    }
    if (!AutoMode && !closeAfterRun_)
        SetTimerEnabled(TimerActive);
    UpdateButtons();
    unsetCursor();
    ShowIdleStatus();
    if (closeAfterRun_ || AutoMode) {
        QCoreApplication::quit();
    } else if (pendingImport_) {
        const std::string directory = *pendingImport_;
        pendingImport_.reset();
        RunImport(directory);
    }
}

void TfmMain::RunDownload()
{
    MessageList.clear();
    struct Outcome {
        bool found = false;
        std::string summary;
    };
    auto outcome = std::make_shared<Outcome>();
    StartRun(
        [this, outcome] {
            outcome->found = Reader->DownloadAllPorts(outcome->summary);
            if (outcome->found)
                Reader->WriteLinearFile();
        },
        [this, outcome] {
            AddMessage(outcome->summary);
            AddMessage(outcome->found ? msgManualDone_ : msgNoDevice_);
            if (outcome->found)
                lastSuccessfulDownload_ = NowParts();
            logFailed_ = logFailed_ || Reader->LogFailed;
            SaveDownloadInfoLog();
        });
}

void TfmMain::RunImport(const std::string& directory)
{
    MessageList.clear();
    importing_ = true;
    auto found = std::make_shared<bool>(false);
    StartRun(
        [this, directory, found] { *found = Reader->ImportFromDirectory(directory); },
        [this, found] {
            AddMessage(*found ? msgManualDone_ : msgNoDevice_);
            SaveDownloadInfoLog();
        });
}

// In automatic mode a run every 4 seconds adds a log each time; the directory is looked through at
// most once a minute there, and after every run of the one-shot mode.
void TfmMain::SaveDownloadInfoLog()
{
    const DateTimeParts now = NowParts();
    if (!barvik::SaveDownloadInfoLog(MessageList, now))
        logFailed_ = true;
    const std::int64_t monotonicNow = MonotonicMilliseconds();
    if (AutoMode || !lastTidy_ || monotonicNow >= *lastTidy_ + kTidyIntervalMs) {
        lastTidy_ = monotonicNow;
        TidyProgramDirectory(infoLogDays_, now);
    }
}

} // namespace barvik
