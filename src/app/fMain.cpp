#include "app/fMain.h"

#include "app/QtPublishedObject.h"
#include "download/PortSettings.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "platform/TextCompare.h"
#include "platform/UserInterface.h"
#include "settings/Config.h"
#include "settings/SettingsFiles.h"

#include <QCoreApplication>
#include <QFont>
#include <QResizeEvent>

namespace barvik {
namespace {

constexpr int kDesignWidth = 820;
constexpr int kDesignHeight = 615;
constexpr std::int64_t kAutoDownloadIntervalMs = 4000;
constexpr int kTimerIntervalMs = 250;
constexpr std::uint8_t kForm = tTranslate::kFormDictionary;
constexpr std::uint8_t kMessages = tTranslate::kMessageDictionary;

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

} // namespace

TfmMain::TfmMain(const QStringList& arguments, Csp2Driver& driver)
{
    CreateControls();

    AutoMode = !arguments.isEmpty() && SameText(arguments.first().toStdString(), "automatisch");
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

    const auto button = [this](const char* name, const char* text, int left, int width) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 4, width, 25);
        return b;
    };
    btTimer = button("btTimer", "Start Autom. Download", 4, 173);
    btCheckData = button("btCheckData", "Man. Download", 180, 109);
    btSetTime = button("btSetTime", "Zeit setzen", 292, 109);
    btnAusDateien = button("btnAusDateien", "Aus Dateien", 564, 75);
    btSetup = button("btSetup", "Einstellungen", 724, 75);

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
    connect(tiUpdate, &QTimer::timeout, this, &TfmMain::tiUpdateTimer);
}

// The right-edge buttons keep their distance to the right edge; the memo fills the rest.
void TfmMain::resizeEvent(QResizeEvent* event)
{
    const int width = event->size().width();
    btnAusDateien->move(width - (kDesignWidth - 564), 4);
    btSetup->move(width - (kDesignWidth - 724), 4);
    meInfo->setGeometry(4, 32, std::max(0, width - 8), std::max(0, event->size().height() - 36));
    QWidget::resizeEvent(event);
}

// In one-shot mode the first activation ends the program.
void TfmMain::showEvent(QShowEvent* event)
{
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
    Reader->ClearPorts();
    for (int port = 1; port <= kComPortCount; ++port)
        if (ReadLocalBool("Com-Ports", "Com" + std::to_string(port), false))
            Reader->AddPort(port);
    Reader->LinearFileName = ReadLocalString("Linear", "FileName", ProgramDirectory() + "Linear.txt");
    Reader->CheckDataAvailable = ReadLocalBool("Allgemein", "CheckDataAvailable", true);
    TimerActive = ReadLocalBool("Allgemein", "Autodownload", true);
    AutoDownloadAllowed = ReadLocalBool("Allgemein", "Autodownload_Active", false);
    ReadGlobalSection("DeviceIDMapping", Reader->DeviceMapping);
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
