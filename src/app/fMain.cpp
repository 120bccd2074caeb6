#include "app/fMain.h"

#include "app/CommandLine.h"
#include "app/QtPublishedObject.h"
#include "app/QtWindowPlacement.h"
#include "app/fInidaten.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "platform/UserInterface.h"
#include "settings/Config.h"
#include "settings/MainSettings.h"
#include "settings/SettingsFiles.h"
#include "settings/WindowLayouts.h"

#include <QCoreApplication>
#include <QFont>
#include <QResizeEvent>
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
// Room beside a caption for the button's frame and margins.
constexpr int kCaptionPadding = 12;
constexpr int kMemoTop = 32;
constexpr int kMinimumMemoHeight = 120;
constexpr std::int64_t kAutoDownloadIntervalMs = 4000;
constexpr int kTimerIntervalMs = 250;
constexpr std::uint8_t kForm = tTranslate::kFormDictionary;
constexpr std::uint8_t kMessages = tTranslate::kMessageDictionary;

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

} // namespace

TfmMain::TfmMain(const QStringList& arguments, Csp2Driver& driver, TPortDevices& portDevices)
    : portDevices_(portDevices)
{
    CreateControls();

    std::vector<std::string> words;
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    AutoMode = ParseCommandLine(words) == CommandLineRequest::OneShot;
    Reader = std::make_unique<TSymbolReader>(driver);
    Reader->OnMessage = [this](const std::string& text) { AddMessage(text); };
    TimerActive = false;
    LoadMainSettings();

    tTranslate& translator = Reader->Translator();
    QtPublishedObject self(this);
    translator.TranslateForm(self);
    msgManualDone_ = translator.TranslateText("Manueller Download durchgeführt", kMessages);
    msgNoDevice_ = translator.TranslateText("Kein Gerät gefunden.", kMessages);
    captionStart_ = translator.TranslateText("Start Autom. Download", kForm);
    captionStop_ = translator.TranslateText("Stop Autom. Download", kForm);
    FitButtonsToCaptions();

    MessageList.clear();
    UpdateButtons();
    if (AutoMode) {
        tiUpdate->stop();
        Guarded([this] { RunDownload(); });
    } else {
        SetTimerEnabled(TimerActive);
    }
}

TfmMain::~TfmMain()
{
    MessageList.clear();
    Reader.reset(); // saves the texts the translator met for the first time
    try {
        StoreWindowPlacement(QtPlacedWindow(this), QtScreenLayout(this));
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
    // The control sizes were laid out for an 8 pt sans-serif font; larger ones would clip the captions.
    QFont font(QStringLiteral("Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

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
// Start/Stop button) is wider than that; then it grows to the caption with some room beside it. The window may not become narrower than the row of buttons.
void TfmMain::FitButtonsToCaptions()
{
    const auto fit = [](QPushButton* button, int designWidth, const QStringList& captions) {
        int width = designWidth;
        for (const QString& caption : captions) {
            const int captionWidth = button->fontMetrics().horizontalAdvance(caption);
            if (captionWidth > designWidth)
                width = std::max(width, captionWidth + kCaptionPadding);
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
    setMinimumSize(leftRow + kButtonGap + rightRow, kMemoTop + kMinimumMemoHeight);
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
    meInfo->setGeometry(4, kMemoTop, std::max(0, width - 8), std::max(0, height - kMemoTop - 4));
}

void TfmMain::resizeEvent(QResizeEvent* event)
{
    LayOutControls(event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

// The window reopens where it was left. In one-shot mode the first activation ends the program.
void TfmMain::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) { // shown by the program, not restored by the window manager
        QtPlacedWindow placed(this);
        GetWindowPosition(placed, QtScreenLayout(this));
    }
    QWidget::showEvent(event);
    if (AutoMode && !quitRequested_) {
        quitRequested_ = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }
}

int TfmMain::ExitStatus() const
{
    if (runFailed_)
        return kExitRunFailed;
    return settingsMissing_ ? kExitSettingsMissing : kExitOk;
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
    btCheckData->setEnabled(!TimerActive);
    btSetTime->setEnabled(!TimerActive);
    btSetup->setEnabled(!TimerActive);
    btTimer->setEnabled(AutoDownloadAllowed);
    btTimer->setText(ToQt(TimerActive ? captionStop_ : captionStart_));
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
    Guarded([this] { RunDownload(); });
}

void TfmMain::btTimerClick()
{
    TimerActive = !TimerActive;
    SetTimerEnabled(TimerActive);
    UpdateButtons();
}

void TfmMain::btSetTimeClick()
{
    Guarded([this] { Reader->SetAllClocks(); });
}

void TfmMain::btnAusDateienClick()
{
    Guarded([this] { RunImport(); });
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

void TfmMain::tiUpdateTimer()
{
    if (Now() < LastAutoDownload + kAutoDownloadIntervalMs)
        return;
    LastAutoDownload = Now();
    tiUpdate->stop();
    Guarded([this] {
        RunDownload();
        SetTimerEnabled(TimerActive); // after an error the timer stays off
    });
}

void TfmMain::RunDownload()
{
    MessageList.clear();
    std::string summary;
    if (Reader->DownloadAllPorts(summary)) {
        Reader->WriteLinearFile();
        AddMessage(summary);
        AddMessage(msgManualDone_);
    } else {
        AddMessage(summary);
        AddMessage(msgNoDevice_);
    }
    SaveDownloadInfoLog();
}

// Reads the "*.txt" files of a directory that the clerk chooses into the Linear file; the scanners
// are not touched. Possible also while automatic mode is on.
void TfmMain::RunImport()
{
    if (!OpenDialog->Execute(this))
        return;
    MessageList.clear();
    if (Reader->ImportFromDirectory(ExtractFileDir(OpenDialog->FileName.toStdString()))) {
        Reader->WriteLinearFile();
        AddMessage(msgManualDone_);
    } else {
        AddMessage(msgNoDevice_);
    }
    SaveDownloadInfoLog();
}

// A second run within the same second (another Barvik, or a quick second click) gets the same name
// with "_2", "_3" before "_Downloadinfo.txt": no run's log replaces another's.
void TfmMain::SaveDownloadInfoLog() const
{
    const std::string stamp = ProgramDirectory() + "Log/" + FormatDateTime("yyyy-mm-dd_hh-nn-ss", NowParts());
    const std::string content = EncodeCp1252(JoinLinesCrLf(MessageList));
    try {
        ForceDirectories(ExtractFileDir(stamp));
        for (int n = 1; !CreateFileAtomically(stamp + (n == 1 ? "" : "_" + std::to_string(n)) + "_Downloadinfo.txt",
                                              content);
             ++n) {
        }
    } catch (const FileError& e) {
        throw Error("Die Downloadinfo \"" + e.Path() + "\" kann nicht geschrieben werden. " + e.Reason());
    }
}

} // namespace barvik
