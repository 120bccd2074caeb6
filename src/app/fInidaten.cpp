#include "app/fInidaten.h"

#include "app/DesignFont.h"
#include "app/QtPublishedObject.h"
#include "app/QtWindowPlacement.h"
#include "app/ScannerIcon.h"
#include "app/fSerialDevices.h"
#include "controls/QtText.h"
#include "download/DeviceMapping.h"
#include "download/ScannerSearch.h"
#include "platform/NameValueList.h"
#include "platform/UserInterface.h"
#include "settings/Config.h"
#include "settings/MainSettings.h"
#include "settings/SettingsFiles.h"
#include "settings/WindowLayouts.h"

#include <QResizeEvent>
#include <QScrollBar>

namespace barvik {
namespace {

// The design size; the panel above the bottom panel holds every control but the two buttons below.
constexpr int kDesignWidth = 583;
constexpr int kDesignHeight = 414;
constexpr int kBottomPanelHeight = 35;
constexpr int kDesignPanelHeight = kDesignHeight - kBottomPanelHeight;
constexpr int kWideControlWidth = 565;
constexpr int kEditHeight = 21;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kPortColumns = 4;

} // namespace

TfmInidaten::TfmInidaten(QWidget* mainWindow, tTranslate& translator, DownloadTexts texts, DriverFactory drivers)
    : QDialog(mainWindow), texts_(std::move(texts)), drivers_(std::move(drivers)), translator_(translator)
{
    CreateControls();
    FormCreate(translator);
}

TfmInidaten::~TfmInidaten() { StoreWindowOrigin(QtPlacedWindow(this)); }

void TfmInidaten::CreateControls()
{
    setObjectName(QStringLiteral("fmInidaten"));
    setWindowTitle(QStringLiteral("Inidaten"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    UseDesignFont(*this);
    setMinimumSize(kDesignWidth, kDesignHeight);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));

    const auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), Panel1);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto edit = [this](const char* name) {
        auto* e = new TEnhEdit(Panel1);
        e->setObjectName(QString::fromLatin1(name));
        e->CheckProperties()->SetErrorAction({});
        e->CheckProperties()->SetSeparator(false);
        e->CheckProperties()->SetCheckOnEnter(true);
        return e;
    };
    const auto button = [](QWidget* parent, const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), parent);
        b->setObjectName(QString::fromLatin1(name));
        // Enter belongs to the edit boxes, which check their text on it; it must not save the dialog.
        b->setAutoDefault(false);
        return b;
    };
    const auto bevel = [this](const char* name) {
        auto* b = new QFrame(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setFrameShape(QFrame::HLine);
        b->setFrameShadow(QFrame::Sunken);
        return b;
    };

    Label1 = label("Label1", "Dateiname Linear");
    edLinearFileName = edit("edLinearFileName");
    edLinearFileName->SetButtonVisible(true);
    cbAutoStart = new QCheckBox(QStringLiteral("Automatische Übertragung"), Panel1);
    cbAutoStart->setObjectName(QStringLiteral("cbAutoStart"));
    Bevel1 = bevel("Bevel1");
    Label2 = label("Label2", "Comports");
    btDevices = button(Panel1, "btDevices", "Serielle Geräte ...");
    btDevices->setToolTip(QStringLiteral("Welches Gerät jeder Port ist, Scanner suchen und testen"));
    liComports = new QListWidget(Panel1);
    liComports->setObjectName(QStringLiteral("liComports"));
    // Four columns side by side; further rows scroll.
    liComports->setFlow(QListView::LeftToRight);
    liComports->setWrapping(true);
    liComports->setResizeMode(QListView::Adjust);
    liComports->setUniformItemSizes(true);
    liComports->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liComports->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Bevel2 = bevel("Bevel2");
    Label3 = label("Label3", "Gerätezuordnung");
    liDeviceMapping = new QListWidget(Panel1);
    liDeviceMapping->setObjectName(QStringLiteral("liDeviceMapping"));
    Label4 = label("Label4", "Gerät");
    edDeviceID = edit("edDeviceID");
    sbGet = new QToolButton(Panel1);
    sbGet->setObjectName(QStringLiteral("sbGet"));
    sbGet->setIcon(ReadFromScannerIcon());
    sbGet->setIconSize(QSize(24, 24));
    sbGet->setAutoRaise(true);
    sbGet->setToolTip(QStringLiteral("Geräte-ID vom Scanner in der Ladestation lesen"));
    Label5 = label("Label5", "Stempelnummer");
    edStempelNummer = edit("edStempelNummer");
    edStempelNummer->CheckProperties()->SetCheckMode(cInteger);
    btAdd = button(Panel1, "btAdd", "Einfügen");
    btRemove = button(Panel1, "btRemove", "Löschen");
    btCancel = button(Panel2, "btCancel", "Abbrechen");
    btSave = button(Panel2, "btSave", "Speichern");
    lbReading = new QLabel(Panel2);
    lbReading->setObjectName(QStringLiteral("lbReading"));

    sd = new TSaveDialog(this);
    sd->setObjectName(QStringLiteral("sd"));
    sd->Title = QStringLiteral("Dateiname Linear");
    sd->FileName = QStringLiteral("Korvana.Out");
    sd->DefaultExt = QStringLiteral(".out");

    connect(btSave, &QPushButton::clicked, this, &TfmInidaten::btSaveClick);
    connect(btCancel, &QPushButton::clicked, this, &TfmInidaten::btCancelClick);
    connect(sbGet, &QToolButton::clicked, this, &TfmInidaten::sbGetClick);
    connect(btAdd, &QPushButton::clicked, this, &TfmInidaten::btAddClick);
    connect(btRemove, &QPushButton::clicked, this, &TfmInidaten::btRemoveClick);
    connect(edLinearFileName, &TEnhEdit::OnButtonClick, this, &TfmInidaten::edLinearFileNameButtonClick);
    connect(btDevices, &QPushButton::clicked, this, &TfmInidaten::btDevicesClick);
    connect(liComports, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { EditDevices(liComports->row(item) + 1); });
    connect(liComports, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        ports_.Tick(liComports->row(item) + 1, item->checkState() == Qt::Checked);
    });

    resize(kDesignWidth, kDesignHeight);
    LayOutControls(kDesignWidth, kDesignHeight);
}

// The wide controls grow to the right, the mapping list also downwards; the row below it keeps its
// distance to the bottom, and the bottom panel stays at the bottom.
void TfmInidaten::LayOutControls(int width, int height)
{
    const int panelHeight = std::max(0, height - kBottomPanelHeight);
    const int wide = kWideControlWidth + width - kDesignWidth;
    const int down = panelHeight - kDesignPanelHeight;
    Panel1->setGeometry(0, 0, width, panelHeight);
    Panel2->setGeometry(0, panelHeight, width, kBottomPanelHeight);

    for (QLabel* l : {Label1, Label2, Label3, Label4, Label5})
        l->adjustSize();
    Label1->move(4, 4);
    edLinearFileName->setGeometry(4, 20, wide, kEditHeight);
    cbAutoStart->setGeometry(4, 48, 189, 17);
    Bevel1->setGeometry(4, 72, wide, 2);
    Label2->move(4, 80);
    // On the row of the port list's label, at its right end: an addition that leaves every other
    // control in its place.
    btDevices->adjustSize();
    btDevices->setGeometry(4 + wide - btDevices->width(), 74, btDevices->width(), 21);
    liComports->setGeometry(4, 96, wide, 69);
    Bevel2->setGeometry(4, 172, wide, 2);
    Label3->move(4, 180);
    liDeviceMapping->setGeometry(4, 196, wide, 97 + down);
    Label4->move(4, 300 + down);
    edDeviceID->setGeometry(4, 316 + down, 241, kEditHeight);
    sbGet->setGeometry(248, 311 + down, 34, 30);
    Label5->move(288, 300 + down);
    edStempelNummer->setGeometry(288, 316 + down, 77, kEditHeight);
    btAdd->setGeometry(372, 313 + down, kButtonWidth, kButtonHeight);
    btRemove->setGeometry(448, 313 + down, kButtonWidth, kButtonHeight);
    btCancel->setGeometry(420, 4, kButtonWidth, kButtonHeight);
    btSave->setGeometry(496, 4, kButtonWidth, kButtonHeight);
    lbReading->setGeometry(4, 8, 412, 17);

    // The inside of the list, known before Qt lays the list out.
    const int inside = wide - 2 * liComports->frameWidth() - liComports->verticalScrollBar()->sizeHint().width();
    const int columnWidth = inside / kPortColumns;
    liComports->setGridSize(QSize(std::max(1, columnWidth), liComports->fontMetrics().height() + 4));
}

void TfmInidaten::resizeEvent(QResizeEvent* event)
{
    LayOutControls(event->size().width(), event->size().height());
    QDialog::resizeEvent(event);
}

void TfmInidaten::FormCreate(tTranslate& translator)
{
    QtPublishedObject self(this);
    translator.TranslateForm(self);
    SetUpKeyboard();
    msgNoSymbol_ = translator.TranslateText("Es wurde kein Symbol gefunden", tTranslate::kMessageDictionary);
    msgIdWithEquals_ = translator.TranslateText("Eine Geräte-ID darf kein Gleichheitszeichen (=) enthalten.",
                                                tTranslate::kMessageDictionary);
    msgAsking_ = translator.TranslateText("Geräte-ID wird gelesen ... (Klick auf das Symbol bricht ab)",
                                          tTranslate::kMessageDictionary);

    if (OpenSettings()) {
        portsRead_ = PeekPortTable();
        ports_ = portsRead_;
        loaded_ = true;
        const QSignalBlocker blocker(liComports);
        for (int port = 1; port <= kComPortCount; ++port) {
            auto* item = new QListWidgetItem(QStringLiteral("Com %1").arg(port), liComports);
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        }
        ShowPorts();
        edLinearFileName->SetStringValue(ToQt(ReadLinearFileName()));
        cbAutoStart->setChecked(ReadSetting(kAutodownload));
        StringList mapping;
        ReadDeviceMapping(mapping);
        for (const std::string& entry : mapping)
            liDeviceMapping->addItem(ToQt(entry));
        DiscardSettings(); // the dialog only looks; Speichern writes
    }
    PlaceWindow(this, parentWidget());
}

void TfmInidaten::SetUpKeyboard()
{
    Label1->setBuddy(edLinearFileName);
    Label2->setBuddy(liComports);
    Label3->setBuddy(liDeviceMapping);
    Label4->setBuddy(edDeviceID);
    Label5->setBuddy(edStempelNummer);
    TAccelerators accelerators;
    for (QWidget* control : std::initializer_list<QWidget*>{btSave, btCancel, Label1, cbAutoStart, Label2, btDevices, Label3,
                                                            Label4, Label5, btAdd, btRemove}) {
        const auto* button = qobject_cast<QAbstractButton*>(control);
        accelerators.Add(control, {button != nullptr ? button->text() : qobject_cast<QLabel*>(control)->text()});
    }
    accelerators.Assign();
    LetEnterClickButtons(*this);
    QToolButton* chooser = edLinearFileName->EmbeddedButton();
    chooser->setObjectName(QStringLiteral("edLinearFileNameButton"));
    SetTabOrder({edLinearFileName, chooser, cbAutoStart, btDevices, liComports, liDeviceMapping, edDeviceID, sbGet,
                 edStempelNummer, btAdd, btRemove, btCancel, btSave});
}

StringList TfmInidaten::MappingEntries() const
{
    StringList entries;
    for (int i = 0; i < liDeviceMapping->count(); ++i)
        entries.push_back(liDeviceMapping->item(i)->text().toStdString());
    return entries;
}

void TfmInidaten::btSaveClick()
{
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        // The dialog stays open, so that nothing typed is lost and saving can be tried again.
        CurrentUserInterface().ShowError(e.what());
        return;
    }
    Apply(SettingsDialogEvent::CloseAsked);
    read_.Close(QDialog::Accepted);
}

// Both files or neither: a half-saved state would leave the ports of one with the mapping of another.
void TfmInidaten::SaveSettings()
{
    if (!OpenSettings())
        return;
    // A dialog that could not read the settings when it opened shows no ports and no mapping;
    // saving that would untick every port and erase every scanner's person.
    try {
        if (loaded_) {
            SavePortTable(ports_, portsRead_);
            WriteLocalString(kLinearSection, kLinearFileNameKey, edLinearFileName->StringValue().toStdString());
            WriteLocalBool(kAutodownload.Section, kAutodownload.Key, cbAutoStart->isChecked());
            SaveLocalWithGlobalSection(kDeviceMappingSection, MappingEntries());
        }
    } catch (...) {
        DiscardSettings();
        throw;
    }
    CloseSettings();
}

void TfmInidaten::btCancelClick() { reject(); }

// A device ID read is stopped at once; the dialog closes when it has ended.
void TfmInidaten::reject()
{
    Apply(SettingsDialogEvent::CloseAsked);
    read_.Close(QDialog::Rejected);
}

void TfmInidaten::Apply(SettingsDialogEvent event)
{
    state_ = NextSettingsDialogState(state_, event);
    const SettingsDialogControls controls = ControlsFor(state_);
    sbGet->setEnabled(controls.readPicture);
    btDevices->setEnabled(controls.devices);
    lbReading->setText(controls.readingShown ? ToQt(msgAsking_) : QString());
}

// The ticked ports are asked all at once, as a search asks, on a thread of their own with the devices
// the dialog holds for them, so that the dialog stays live: each scanner is woken and asked for its
// ID, no scan is read. A second click stops the read.
void TfmInidaten::sbGetClick()
{
    if (state_ == SettingsDialogState::Reading) {
        Apply(SettingsDialogEvent::StopAsked);
        read_.Stop();
        return;
    }
    if (state_ != SettingsDialogState::Idle)
        return;
    read_.Start(AskScannersRequest(TickedDevices(ports_), ports_), drivers_, texts_, {},
                [this](const RunResult& result) { EndRead(result); });
    Apply(SettingsDialogEvent::ReadStarted);
}

// The first scanner in port order gives the ID.
void TfmInidaten::EndRead(const RunResult& result)
{
    const bool stopped = state_ == SettingsDialogState::Stopping;
    Apply(SettingsDialogEvent::ReadEnded);
    const std::string deviceId = FirstDeviceIdFound(result.answers);
    if (!result.error.empty())
        CurrentUserInterface().ShowError(result.error);
    else if (!deviceId.empty())
        edDeviceID->SetStringValue(ToQt(deviceId));
    else if (!stopped)
        CurrentUserInterface().ShowError(msgNoSymbol_);
}

// The device ID is stored without the blanks around it, as the download compares it; "=" would end
// the key of its line in barvik.ini. A refused entry gets a sound and the focus, so that it can be
// mended at once.
void TfmInidaten::btAddClick()
{
    const QString deviceId = edDeviceID->StringValue().trimmed();
    if (deviceId.contains(QLatin1Char('='))) {
        CurrentUserInterface().ShowError(msgIdWithEquals_);
        edDeviceID->setFocus();
        return;
    }
    if (deviceId.isEmpty())
        return Refuse(edDeviceID);
    const int person = edStempelNummer->IntegerValue();
    if (!IsPersonNumber(person))
        return Refuse(edStempelNummer);
    const std::string entry = deviceId.toStdString() + "=" + std::to_string(person);
    const int index = IndexOfName(MappingEntries(), deviceId.toStdString());
    if (index < 0)
        liDeviceMapping->addItem(ToQt(entry));
    else
        liDeviceMapping->item(index)->setText(ToQt(entry));
}

void TfmInidaten::Refuse(TEnhEdit* edit)
{
    CurrentUserInterface().Beep(BeepKind::Default);
    edit->setFocus();
    edit->selectAll();
}

void TfmInidaten::btRemoveClick()
{
    QListWidgetItem* selected = liDeviceMapping->currentItem();
    if (selected == nullptr || !selected->isSelected())
        return;
    delete selected;
    // Qt would select the next entry, and a second click would delete one the user never chose.
    liDeviceMapping->setCurrentRow(-1);
    liDeviceMapping->clearSelection();
}

void TfmInidaten::btDevicesClick() { EditDevices(PortToShow()); }

int TfmInidaten::PortToShow() const
{
    if (liComports->currentRow() >= 0)
        return liComports->currentRow() + 1;
    const std::vector<std::int32_t> ticked = ports_.TickedPorts();
    if (!ticked.empty())
        return ticked.front();
    return std::max(1, ports_.FirstFreePort());
}

void TfmInidaten::EditDevices(int port)
{
    if (!loaded_ || !ControlsFor(state_).devices)
        return;
    TfmSerialDevices dialog(this, translator_, texts_, drivers_, ports_, MappingEntries(), port);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ports_ = dialog.Ports();
    ShowPorts();
    const std::vector<std::int32_t> ticked = ports_.TickedPorts();
    if (!ticked.empty())
        liComports->scrollToItem(liComports->item(ticked.front() - 1));
    // A scanner just found that nobody is mapped to yet is the next one to map.
    const std::string found = dialog.FoundDeviceId();
    if (!found.empty() && IndexOfName(MappingEntries(), found) < 0) {
        edDeviceID->SetStringValue(ToQt(found));
        edStempelNummer->setFocus();
    }
}

void TfmInidaten::ProposeDevice(const std::string& deviceId)
{
    edDeviceID->SetStringValue(ToQt(deviceId));
    edStempelNummer->setFocus();
}

void TfmInidaten::ShowPorts()
{
    const QSignalBlocker blocker(liComports);
    for (int n = 1; n <= liComports->count(); ++n) {
        QListWidgetItem* item = liComports->item(n - 1);
        item->setCheckState(ports_.Ticked(n) ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(PlainToolTip(ToQt(ports_.PathOf(n))));
    }
}

// The chooser starts at the Linear file named now; an empty box proposes the last name chosen.
void TfmInidaten::edLinearFileNameButtonClick()
{
    const QString current = edLinearFileName->StringValue().trimmed();
    if (!current.isEmpty())
        sd->FileName = current;
    if (sd->Execute(this))
        edLinearFileName->SetStringValue(sd->FileName);
}

} // namespace barvik
