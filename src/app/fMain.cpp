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
#include "platform/TextCompare.h"
#include "platform/TextFormat.h"
#include "platform/UserInterface.h"
#include "settings/Config.h"
#include "settings/MainSettings.h"
#include "settings/SettingsFiles.h"
#include "settings/StartSettings.h"
#include "settings/WindowLayouts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QSignalBlocker>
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
constexpr int kPanelGap = 2;
constexpr int kStatusHeight = 18;
// The memo keeps the most recent lines only, so that weeks of automatic downloads do not fill the memory.
constexpr int kMemoLines = 10000;
constexpr std::int64_t kAutoDownloadIntervalMs = 4000;
constexpr int kTimerIntervalMs = 250;
constexpr std::int64_t kTidyIntervalMs = 60000;
constexpr std::uint8_t kForm = tTranslate::kFormDictionary;
constexpr std::uint8_t kMessages = tTranslate::kMessageDictionary;

// German dates in German; in any other language the ISO form, which no reader takes for another day.
const char* StatusDatePattern(const tTranslate& translator)
{
    return translator.IsUntranslated() || SameText(translator.Language, "DE") ? "dd.mm.yyyy hh:nn:ss" : "yyyy-mm-dd hh:nn:ss";
}

} // namespace

TfmMain::TfmMain(const QStringList& arguments, DriverFactory drivers)
    : drivers_(std::move(drivers)),
      run_(std::make_unique<TBackgroundRun>(
          [this] { QMetaObject::invokeMethod(this, "DeliverReports", Qt::QueuedConnection); }))
{
    CreateControls();

    std::vector<std::string> words;
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    AutoMode = ParseCommandLine(words) == CommandLineRequest::OneShot;
    LoadMainSettings(true);
    TranslateTexts();
    FitButtonsToCaptions();
    SetUpKeyboard();
    ShowState();
    if (AutoMode)
        StartRun(RunKind::Download);
}

void TfmMain::TranslateTexts()
{
    QtPublishedObject self(this);
    translator_.TranslateForm(self);
    texts_ = DownloadTexts::Translated(translator_);
    captionStart_ = translator_.TranslateText("Start Autom. Download", kForm);
    captionStop_ = translator_.TranslateText("Stop Autom. Download", kForm);
    msgRunning_ = translator_.TranslateText("Bitte warten ...", kMessages);
    msgProgress_ = translator_.TranslateText("COM%0:s: %1:s von %2:s Barcodes gelesen", kMessages);
    msgProgressOfOne_ = translator_.TranslateText("COM%0:s: %1:s von einem Barcode gelesen", kMessages);
    msgProgressUncounted_ = translator_.TranslateText("COM%0:s: %1:s Barcodes gelesen", kMessages);
    msgProgressOne_ = translator_.TranslateText("COM%0:s: ein Barcode gelesen", kMessages);
    msgLastDownload_ = translator_.TranslateText("Letzter erfolgreicher Download: %0:s", kMessages);
    grCradles->TranslateTexts(translator_);
    cradles_.emplace(CradleTexts::Translated(translator_, StatusDatePattern(translator_)));
    CurrentUserInterface().SetBoxTitles(translator_.TranslateText("Fehler", kMessages),
                                        translator_.TranslateText("Warnung", kMessages));
    InstallQtTranslations(translator_.Language);
}

TfmMain::~TfmMain()
{
    stop_.request_stop();
    run_.reset(); // waits for a run that is still going
    translator_.SaveNewTexts();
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

    grCradles = new CradlePanel(this);
    grCradles->hide();
    cbCradles = new QCheckBox(QStringLiteral("Ladestationen"), this);
    cbCradles->setObjectName(QStringLiteral("cbCradles"));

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
    connect(cbCradles, &QCheckBox::toggled, this, &TfmMain::cbCradlesClick);
    connect(grCradles, &CradlePanel::AssignDevice, this,
            [this](const QString& deviceId) { OpenSettingsDialog(FromQt(deviceId)); });
    connect(grCradles, &CradlePanel::ColumnsResized, this, [this] { LayOutControls(width(), height()); });
}

void TfmMain::SetUpKeyboard()
{
    accelerators_.Add(btTimer, {ToQt(captionStart_), ToQt(captionStop_)});
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{btCheckData, btSetTime, btnAusDateien, btSetup, cbCradles})
        accelerators_.Add(button, {button->text()});
    accelerators_.Assign();
    LetEnterClickButtons(*this);
    // The memo only shows: Tab leaves it.
    meInfo->setTabChangesFocus(true);
    SetTabOrder({btTimer, btCheckData, btSetTime, btnAusDateien, btSetup, meInfo, cbCradles});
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
// overlap each other. The cradles, when shown, take the height of their rows as far as the memo keeps
// its least height; the memo fills the rest.
void TfmMain::LayOutControls(int width, int height)
{
    btTimer->move(4, kButtonTop);
    btCheckData->move(btTimer->geometry().right() + 1 + kButtonGap, kButtonTop);
    btSetTime->move(btCheckData->geometry().right() + 1 + kButtonGap, kButtonTop);
    btSetup->move(width - kSetupRightGap - btSetup->width(), kButtonTop);
    const int importRight = std::min(width - kImportRightGap, btSetup->x() - kButtonGap);
    btnAusDateien->move(importRight - btnAusDateien->width(), kButtonTop);
    const int statusTop = height - 4 - kStatusHeight;
    const int area = std::max(0, statusTop - 2 - kMemoTop);
    int memoTop = kMemoTop;
    const bool cradlesShown = cbCradles->isChecked() && grCradles->rowCount() > 0;
    grCradles->setVisible(cradlesShown);
    if (cradlesShown) {
        const int contentHeight = grCradles->ContentHeight(std::max(0, width - 8));
        const int panelHeight = std::min(contentHeight, std::max(area / 2, area - kPanelGap - kMinimumMemoHeight));
        // A panel tall enough for its rows never shows the upright scroll bar: for a moment it would
        // narrow the rows into the sideways bar, which then keeps it, hiding the last row.
        grCradles->setVerticalScrollBarPolicy(panelHeight < contentHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        grCradles->setGeometry(4, kMemoTop, std::max(0, width - 8), panelHeight);
        memoTop += panelHeight + kPanelGap;
    }
    meInfo->setGeometry(4, memoTop, std::max(0, width - 8), std::max(0, kMemoTop + area - memoTop));
    const int checkWidth = cbCradles->sizeHint().width();
    cbCradles->setGeometry(std::max(4, width - 4 - checkWidth), statusTop, checkWidth, kStatusHeight);
    lbStatus->setGeometry(4, statusTop, std::max(0, width - 8 - checkWidth - kButtonGap), kStatusHeight);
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
    if (visible && !isVisible())
        PlaceWindow(this, this);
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
    pendingImport_.reset();
    stop_.request_stop();
    Apply(WindowEvent::CloseAsked);
    hide();
    event->ignore();
}

void TfmMain::LoadMainSettings(bool withLanguage)
{
    const bool found = OpenSettings();
    end_.SettingsFound(found);
    if (!found)
        return;
    const StartSettings start = ReadStartSettings();
    if (withLanguage)
        translator_.SetLanguage(start.language, false);
    LoadLayouts();
    settings_ = ReadRunSettings();
    TimerActive = start.autodownload;
    AutoDownloadAllowed = start.autodownloadActive;
    infoLogDays_ = start.infoLogDays;
    const QSignalBlocker quiet(cbCradles);
    cbCradles->setChecked(start.showCradles);
    CloseSettings();
}

void TfmMain::Apply(WindowEvent event)
{
    state_ = NextWindowState(state_, event);
    ShowState();
}

WindowChoices TfmMain::Choices() const
{
    return {TimerActive, AutoDownloadAllowed, pendingImport_.has_value(), AutoMode};
}

void TfmMain::ShowState()
{
    const WindowControls controls = ControlsFor(state_, Choices());
    btCheckData->setEnabled(controls.download);
    btSetTime->setEnabled(controls.setClocks);
    btSetup->setEnabled(controls.setup);
    btnAusDateien->setEnabled(controls.import);
    btTimer->setEnabled(controls.timerButton);
    grCradles->SetAssignEnabled(controls.setup);
    accelerators_.Show(btTimer, ToQt(controls.stopCaption ? captionStop_ : captionStart_));
    if (controls.timer)
        tiUpdate->start();
    else
        tiUpdate->stop();
    if (controls.busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TfmMain::DeliverReports() { run_->Deliver(); }

// At most ten updates a second, so that a fast transfer does not keep the window busy painting; the
// last count of a scanner always shows.
void TfmMain::ShowProgress(std::int32_t port, std::int32_t done, std::int32_t count)
{
    constexpr std::int64_t kProgressIntervalMs = 100;
    const std::int64_t now = MonotonicMilliseconds();
    if (now < lastProgressShown_ + kProgressIntervalMs && done != count)
        return;
    lastProgressShown_ = now;
    const std::string& pattern = count >= 0 ? (count == 1 ? msgProgressOfOne_ : msgProgress_)
                                            : (done == 1 ? msgProgressOne_ : msgProgressUncounted_);
    lbStatus->setText(ToQt(FormatText(pattern, {std::to_string(port), std::to_string(done), std::to_string(count)})));
    if (const auto row = cradles_->Progress(port, done, count))
        grCradles->ShowScans(*row, cradles_->Rows()[*row]);
}

void TfmMain::ShowIdleStatus()
{
    lbStatus->setText(lastSuccessfulDownload_
                          ? ToQt(FormatText(msgLastDownload_, {FormatDateTime(StatusDatePattern(translator_),
                                                                              *lastSuccessfulDownload_)}))
                          : QString());
}

void TfmMain::AddMessage(const std::string& text)
{
    meInfo->appendPlainText(ToQt(text));
    MessageList.push_back(text);
    if (AutoMode) // for cron's mail and the journal of a systemd timer
        std::cout << text << std::endl;
}

void TfmMain::btCheckDataClick()
{
    if (state_ == WindowState::Idle)
        StartRun(RunKind::Download);
}

// Stop takes effect at once: automatic mode is off from the click, and a running pass ends after
// the port it is on. A second click switches automatic mode on again; the timer then resumes after
// the pass.
void TfmMain::btTimerClick()
{
    TimerActive = !TimerActive;
    if (!TimerActive && state_ != WindowState::Idle) {
        stop_.request_stop();
        Apply(WindowEvent::StopAsked);
    } else {
        ShowState();
    }
}

void TfmMain::btSetTimeClick()
{
    if (state_ == WindowState::Idle)
        StartRun(RunKind::SetClocks);
}

// Reads the "*.txt" files of a directory that the clerk chooses into the Linear file; the scanners
// are not touched. Possible also while automatic mode is on: a download that runs when the
// directory has been chosen finishes first.
void TfmMain::btnAusDateienClick()
{
    if (!ControlsFor(state_, Choices()).import ||
        !OpenDialog->Execute(this))
        return;
    const std::string directory = ExtractFileDir(OpenDialog->FileName.toStdString());
    if (state_ != WindowState::Idle) {
        pendingImport_ = directory;
        ShowState();
    } else {
        StartRun(RunKind::Import, directory);
    }
}

// The dialog edits a copy of the settings. After Speichern the buttons, the timer, the cradle rows'
// persons and the next run follow the settings just saved, as at start-up; otherwise a dialog saved
// with automatic mode on would leave the timer off under a "Start" button whose next click switches
// automatic mode off.
void TfmMain::btSetupClick() { OpenSettingsDialog({}); }

void TfmMain::OpenSettingsDialog(const std::string& deviceId)
{
    if (state_ != WindowState::Idle)
        return;
    try {
        TfmInidaten dialog(this, translator_, texts_, drivers_);
        if (!deviceId.empty())
            dialog.ProposeDevice(deviceId);
        if (dialog.exec() != QDialog::Accepted)
            return;
        LoadMainSettings(false);
        cradles_->MappingChanged(settings_.deviceMapping);
        grCradles->ShowRows(cradles_->Rows());
        ShowState();
    } catch (const std::exception& e) {
        end_.Failed(e.what());
    }
}

// The choice is kept in Setting.Ini at once, so that the next start shows the window as it was left.
void TfmMain::cbCradlesClick(bool shown)
{
    LayOutControls(width(), height());
    try {
        if (OpenSettings()) {
            WriteLocalBool(kShowCradles.Section, kShowCradles.Key, shown);
            CloseSettings();
        }
    } catch (const std::exception& e) {
        CurrentUserInterface().ShowError(e.what());
    }
}

void TfmMain::ShowCradlesStarting()
{
    std::vector<CradlePort> ports;
    for (const std::int32_t port : settings_.ports.TickedPorts())
        ports.push_back({port, settings_.ports.PathOf(port)});
    cradles_->PassStarted(ports);
    grCradles->ShowRows(cradles_->Rows());
    LayOutControls(width(), height());
}

void TfmMain::ShowCradleTold(const PortOutcome& outcome)
{
    if (const auto row = cradles_->Told(outcome, NowParts()))
        grCradles->ShowRow(*row, cradles_->Rows()[*row]);
}

void TfmMain::ShowCradlesEnded()
{
    cradles_->PassEnded();
    grCradles->ShowRows(cradles_->Rows());
}

// No tick starts a run while one goes on. The interval is measured on a monotonic clock, so that a
// step of the PC's clock never stops automatic downloads.
void TfmMain::tiUpdateTimer()
{
    if (state_ != WindowState::Idle)
        return;
    const std::int64_t now = MonotonicMilliseconds();
    if (lastAutoStart_ && now < *lastAutoStart_ + kAutoDownloadIntervalMs)
        return;
    lastAutoStart_ = now;
    StartRun(RunKind::Download);
}

// The run gets a copy of the settings and of the texts; what it tells comes back through the run's
// queue to this thread.
void TfmMain::StartRun(RunKind kind, const std::string& directory)
{
    stop_ = std::stop_source();
    RunRequest request{kind, settings_, directory, stop_.get_token(), {}};
    RunEvents events;
    // The worker's own queue, not the member that the window's destruction empties while it waits.
    TBackgroundRun* const run = run_.get();
    events.message = [this, run](const std::string& text) { run->Queue([this, text] { AddMessage(text); }); };
    events.progress = [this, run](std::int32_t port, std::int32_t done, std::int32_t count) {
        run->Queue([this, port, done, count] { ShowProgress(port, done, count); });
    };
    events.portTold = [this, run](const PortOutcome& outcome) { run->Queue([this, outcome] { ShowCradleTold(outcome); }); };
    if (kind == RunKind::Download)
        ShowCradlesStarting();
    MessageList.clear();
    barvik::StartRun(*run_, std::move(request), drivers_, texts_, std::move(events),
                     [this, kind](RunResult& result) { EndRun(kind, result); });
    Apply(kind == RunKind::Download ? WindowEvent::DownloadStarted
          : kind == RunKind::SetClocks ? WindowEvent::ClocksStarted
                                       : WindowEvent::ImportStarted);
    lbStatus->setText(ToQt(msgRunning_));
}

// After an error box the timer runs again as automatic mode says, so that automatic mode goes on once
// the cause is gone; the scanners keep their scans meanwhile. In automatic mode a run every 4 seconds
// adds an info log each time; the directory is tidied at most once a minute there, and after every
// run of the one-shot mode.
void TfmMain::EndRun(RunKind kind, RunResult& result)
{
    if (kind == RunKind::Download && result.found && result.error.empty())
        lastSuccessfulDownload_ = NowParts();
    const std::int64_t now = MonotonicMilliseconds();
    const bool tidy = AutoMode || !lastTidy_ || now >= *lastTidy_ + kTidyIntervalMs;
    if (tidy && result.error.empty() && kind != RunKind::SetClocks)
        lastTidy_ = now;
    end_.Ended(kind, result, infoLogDays_, tidy);
    if (kind == RunKind::Download)
        ShowCradlesEnded();
    const bool closing = state_ == WindowState::Closing;
    Apply(WindowEvent::RunEnded);
    ShowIdleStatus();
    if (closing || AutoMode) {
        QCoreApplication::quit();
    } else if (pendingImport_) {
        const std::string directory = *pendingImport_;
        pendingImport_.reset();
        StartRun(RunKind::Import, directory);
    }
}

} // namespace barvik
