/*
 * Lets the user choose, for each numbered port, the serial device path it uses, and shows this
 * machine's serial devices with the ports that use each. The device list comes from
 * ListSerialDevices under root_, and a file-system watcher plus a single-shot timer rebuild it
 * after changes, keeping the selection and whatever is being typed. Testing a port's device and
 * searching unused USB adapters both go through Ask, which starts run_ and moves state_ through
 * NextDevicesDialogState, so that ControlsFor decides which buttons are enabled. Scanner answers
 * are kept in answers_, at most one per device, shown under the device's row and dropped when the
 * device leaves the list.
 */
#include "app/fSerialDevices.h"

#include "app/DesignFont.h"
#include "app/QtPublishedObject.h"
#include "app/QtWindowPlacement.h"
#include "controls/QtText.h"
#include "platform/SerialDevices.h"
#include "platform/TextFormat.h"
#include "platform/UserInterface.h"
#include "settings/WindowLayouts.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <filesystem>

namespace barvik {
namespace {

// The column titles, translated with the controls.
constexpr const char* kColumns[] = {"Name", "Port", "Pfad"};

// Role under which both the tree's rows (in the name column) and the device combo's items keep the
// device path, since the texts shown are names.
constexpr int kPathRole = Qt::UserRole;

// Changes in /dev come in bursts (a device, then its lasting name): listed once they have settled.
constexpr int kRelistDelayMilliseconds = 150;

// The share of the list's width that the name column and the port column may take at most.
constexpr int kNameShare = 40;
// With kNameShare this leaves at least the remaining 40 percent to the path column, which
// stretches as the last section.
constexpr int kPortShare = 20;

// A machine's built-in serial port (ttyS), often its console; under the devices' stand-in root, the
// ttyS there.
bool IsBuiltInPort(const std::string& device)
{
    // Static, so the pattern is built once for all calls.
    static const QRegularExpression builtIn(QStringLiteral("^/dev/ttyS[0-9]+$"));
    const std::string root = SerialDeviceRoot();
    // Only the root followed by a slash counts. With root /tmp/r, /tmp/r/dev/ttyS0 becomes
    // /dev/ttyS0 and matches, while /tmp/rx/dev/ttyS0 is matched whole and fails. An empty root
    // leaves every path as it is.
    const bool underRoot = !root.empty() && device.starts_with(root + "/");
    return builtIn.match(ToQt(underRoot ? device.substr(root.size()) : device)).hasMatch();
}

// Port 3 shows as "Com 3". Used for the port combo's items and for the port column, so the combo's
// index is always the port number minus one.
QString PortName(int port) { return QStringLiteral("Com %1").arg(port); }

} // namespace

// ports and mapping are taken by value and are what the dialog edits; port is the port shown
// first.
TfmSerialDevices::TfmSerialDevices(QWidget* parent, tTranslate& translator, DownloadTexts texts, DriverFactory drivers,
                                   PortTable ports, StringList mapping, int port)
    : QDialog(parent),
      texts_(std::move(texts)),
      drivers_(std::move(drivers)),
      ports_(std::move(ports)),
      mapping_(std::move(mapping)),
      root_(SerialDeviceRoot())
{
    // The controls are made and translated before the lists fill, because DeviceName uses the
    // translated texts in msg_.
    CreateControls();
    Translate(translator);
    for (int n = 1; n <= kComPortCount; ++n)
        cbPort->addItem(PortName(n));

    // Each directory change restarts the timer, so a burst of changes leads to a single relist 150
    // ms after the last one.
    relist_.setSingleShot(true);
    relist_.setInterval(kRelistDelayMilliseconds);
    connect(&relist_, &QTimer::timeout, this, [this] {
        // Watching is renewed before listing, since a directory that was missing at the last watch
        // may have appeared.
        WatchDevices();
        ListDevices();
    });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { relist_.start(); });
    WatchDevices();
    ListDevices();

    // The combo's index is turned back into a port number by adding one.
    connect(cbPort, &QComboBox::currentIndexChanged, this, [this](int index) { ShowPort(index + 1); });
    // A port outside 1..kComPortCount stands at the nearest end: 0 shows Com 1, and a port beyond
    // the range shows the last port.
    cbPort->setCurrentIndex(std::clamp(port, 1, kComPortCount) - 1);
    // Also called directly, because setting the index the combo already stands on emits no change.
    ShowPort(Port());
    PlaceWindow(this, parentWidget());
}

// The placement is stored on destruction, whether the dialog was accepted or rejected.
TfmSerialDevices::~TfmSerialDevices() { StoreWindowOrigin(QtPlacedWindow(this)); }

void TfmSerialDevices::CreateControls()
{
    setObjectName(QStringLiteral("fmSerialDevices"));
    setWindowTitle(QStringLiteral("Serielle Geräte"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    UseDesignFont(*this);

    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    // Buttons are made non-auto-default, so focus alone never makes one of them the dialog's
    // default.
    const auto button = [this, &named](const char* name, const char* text) {
        auto* b = named(new QPushButton(QString::fromUtf8(text), this), name);
        b->setAutoDefault(false);
        return b;
    };
    lbPort = named(new QLabel(QStringLiteral("Port"), this), "lbPort");
    cbPort = named(new QComboBox(this), "cbPort");
    lbDevice = named(new QLabel(QStringLiteral("Serielles Gerät"), this), "lbDevice");
    cbDevice = named(new QComboBox(this), "cbDevice");
    // Editable without insertion: typed text becomes the port's path through DeviceTyped but never
    // adds an item.
    cbDevice->setEditable(true);
    cbDevice->setInsertPolicy(QComboBox::NoInsert);
    cbDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbDevice->setMinimumContentsLength(40);
    cbDevice->setToolTip(QStringLiteral("Das Gerät des Ports: aus der Liste gewählt oder als Pfad eingetippt"));
    btTest = button("btTest", "Testen");
    btTest->setToolTip(QStringLiteral("Fragt das Gerät des Ports nach dem Scanner in seiner Ladestation"));
    lbTestResult = named(new QLabel(this), "lbTestResult");
    lbTestResult->setWordWrap(true);
    // It shows paths and names that other users or devices chose: never as markup.
    lbTestResult->setTextFormat(Qt::PlainText);
    lbTestResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Fixed at two lines so that results of different lengths do not move the list below.
    lbTestResult->setFixedHeight(2 * lbTestResult->fontMetrics().lineSpacing());
    lbDevices = named(new QLabel(QStringLiteral("Serielle Geräte dieses Rechners"), this), "lbDevices");
    tvDevices = named(new QTreeWidget(this), "tvDevices");
    tvDevices->setRootIsDecorated(false);
    tvDevices->setColumnCount(3);
    tvDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    tvDevices->setItemsExpandable(false);
    tvDevices->setTextElideMode(Qt::ElideMiddle);
    tvDevices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tvDevices->header()->setStretchLastSection(true);
    // The filter lets FitColumns run whenever the list's visible width changes.
    tvDevices->viewport()->installEventFilter(this);
    btSearch = button("btSearch", "Scanner suchen");
    btSearch->setToolTip(QStringLiteral("Fragt jeden USB-Adapter, den noch kein Port benutzt, nach einem Scanner"));
    btAssign = button("btAssign", "Einem freien Port zuordnen");
    btAssign->setToolTip(QStringLiteral("Gibt den gewählten Adapter dem ersten freien Port und hakt ihn an"));
    lbSearchResult = named(new QLabel(this), "lbSearchResult");
    lbSearchResult->setWordWrap(true);
    lbSearchResult->setTextFormat(Qt::PlainText);
    lbSearchResult->setFixedHeight(2 * lbSearchResult->fontMetrics().lineSpacing());
    btCancel = button("btCancel", "Abbrechen");
    btOk = button("btOk", "Übernehmen");

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(lbPort);
    portRow->addWidget(cbPort);
    portRow->addSpacing(8);
    portRow->addWidget(lbDevice);
    portRow->addWidget(cbDevice, 1);
    portRow->addWidget(btTest);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(btSearch);
    searchRow->addWidget(btAssign);
    searchRow->addWidget(lbSearchResult, 1);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(btCancel);
    closeRow->addWidget(btOk);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(portRow);
    layout->addWidget(lbTestResult);
    layout->addSpacing(6);
    layout->addWidget(lbDevices);
    layout->addWidget(tvDevices, 1);
    layout->addLayout(searchRow);
    layout->addLayout(closeRow);
    resize(720, 380);

    connect(cbDevice, &QComboBox::editTextChanged, this, &TfmSerialDevices::DeviceTyped);
    // The list shows names; the port takes the path.
    connect(cbDevice, &QComboBox::activated, this,
            [this](int index) { cbDevice->setEditText(cbDevice->itemData(index, kPathRole).toString()); });
    connect(tvDevices, &QTreeWidget::itemSelectionChanged, this, &TfmSerialDevices::UpdateButtons);
    connect(btTest, &QPushButton::clicked, this, &TfmSerialDevices::btTestClick);
    connect(btSearch, &QPushButton::clicked, this, &TfmSerialDevices::btSearchClick);
    connect(btAssign, &QPushButton::clicked, this, &TfmSerialDevices::btAssignClick);
    connect(btCancel, &QPushButton::clicked, this, &TfmSerialDevices::reject);
    // Like reject, Ok first applies CloseAsked to state_ and then leaves the closing, with the
    // result code, to run_.Close instead of calling accept.
    connect(btOk, &QPushButton::clicked, this, [this] {
        Apply(DevicesDialogEvent::CloseAsked);
        run_.Close(QDialog::Accepted);
    });
}

void TfmSerialDevices::Translate(tTranslate& translator)
{
    QtPublishedObject self(this);
    translator.TranslateForm(self);
    // Column titles are not controls, so each is translated on its own from the form dictionary.
    QStringList columns;
    for (const char* column : kColumns)
        columns << ToQt(translator.TranslateText(column, tTranslate::kFormDictionary));
    tvDevices->setHeaderLabels(columns);
    const auto message = [&translator](const char* german) {
        return ToQt(translator.TranslateText(german, tTranslate::kMessageDictionary));
    };
    msg_.serialPort = message("Serielle Schnittstelle");
    msg_.noPermission = message("keine Berechtigung");
    msg_.testing = message("COM%0:s wird getestet ...");
    // Indexed by whether exactly one adapter is asked: [1] holds the singular wording, [0] the
    // counted one.
    msg_.asking[0] = message("%0:s USB-Adapter werden gefragt ...");
    msg_.asking[1] = message("Ein USB-Adapter wird gefragt ...");
    // First index is whether exactly one adapter was asked, second whether exactly one scanner was
    // found. With 3 asked and 1 found, [0][1] is used and %0 becomes 3.
    msg_.searchDone[0][0] = message("%0:s USB-Adapter gefragt, %1:s Scanner gefunden.");
    msg_.searchDone[0][1] = message("%0:s USB-Adapter gefragt, ein Scanner gefunden.");
    msg_.searchDone[1][0] = message("Ein USB-Adapter gefragt, %1:s Scanner gefunden.");
    msg_.searchDone[1][1] = message("Ein USB-Adapter gefragt, ein Scanner gefunden.");
    msg_.searchStopped = message("Die Suche ist abgebrochen.");
    msg_.stopSearch = message("Suche abbrechen");
    msg_.noUnusedAdapter = message("Es gibt keinen USB-Adapter, den noch kein Port benutzt.");
    msg_.noFreePort = message("Kein Port ist frei: jeder ist angehakt oder hat sein Gerät.");
    msg_.builtInPortQuestion = message("%0:s ist die eingebaute serielle Schnittstelle, oft die Konsole des Rechners. "
                                       "Ein Test sendet Bytes an dieses Gerät. Trotzdem testen?");
    // Kept after translation so the button can go back to it after showing the stop caption.
    searchCaption_ = btSearch->text();
    SetUpKeyboard();
}

// "Scanner suchen" keeps the width of the wider of its two captions, so that nothing beside it moves.
void TfmSerialDevices::SetUpKeyboard()
{
    lbPort->setBuddy(cbPort);
    lbDevice->setBuddy(cbDevice);
    lbDevices->setBuddy(tvDevices);
    // Both captions are registered for btSearch, because the button switches between them.
    const QStringList searchCaptions{searchCaption_, msg_.stopSearch};
    accelerators_.Add(btOk, {btOk->text()});
    accelerators_.Add(btCancel, {btCancel->text()});
    for (QLabel* label : {lbPort, lbDevice})
        accelerators_.Add(label, {label->text()});
    accelerators_.Add(btTest, {btTest->text()});
    accelerators_.Add(lbDevices, {lbDevices->text()});
    accelerators_.Add(btSearch, searchCaptions);
    accelerators_.Add(btAssign, {btAssign->text()});
    accelerators_.Assign();
    // The button shows each caption in turn to measure it, keeps the widest as its minimum width,
    // and ends on the search caption.
    int searchWidth = 0;
    for (const QString& caption : searchCaptions) {
        accelerators_.Show(btSearch, caption);
        searchWidth = std::max(searchWidth, btSearch->sizeHint().width());
    }
    btSearch->setMinimumWidth(searchWidth);
    accelerators_.Show(btSearch, searchCaption_);
    LetEnterClickButtons(*this);
    SetTabOrder({cbPort, cbDevice, btTest, tvDevices, btSearch, btAssign, btCancel, btOk});
}

bool TfmSerialDevices::eventFilter(QObject* watched, QEvent* event)
{
    // Resizing the viewport refits the name and port columns to the new width.
    if (watched == tvDevices->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return QDialog::eventFilter(watched, event);
}

void TfmSerialDevices::FitColumns()
{
    const int available = tvDevices->viewport()->width();
    // Room for the focus frame on both sides plus 8 pixels, added to each measured text width.
    const int margin = 2 * tvDevices->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tvDevices) + 8;
    const auto fit = [this, margin](Column column, int most) {
        // Starting from the header's size hint keeps a title wider than every entry readable.
        int width = tvDevices->header()->sectionSizeHint(column);
        for (int i = 0; i < tvDevices->topLevelItemCount(); ++i)
            width = std::max(width, tvDevices->fontMetrics().horizontalAdvance(tvDevices->topLevelItem(i)->text(column)) + margin);
        tvDevices->setColumnWidth(column, std::min(width, most));
    };
    // With a 600-pixel viewport, the name column gets at most 240 pixels and the port column at
    // most 120; narrower contents keep them narrower.
    fit(kNameColumn, available * kNameShare / 100);
    fit(kPortColumn, available * kPortShare / 100);
}

void TfmSerialDevices::ShowResult(QLabel* label, const QString& text)
{
    label->setText(text);
    // The tooltip carries the whole text, which the two fixed lines may cut off.
    label->setToolTip(PlainToolTip(text));
}

QString TfmSerialDevices::AnswerShown(const QTreeWidgetItem* row)
{
    // An answer lives in the row's only child, which ListDevices adds when the device has
    // answered; without one the result is empty.
    return row->childCount() == 0 ? QString() : row->child(0)->text(kNameColumn);
}

void TfmSerialDevices::reject()
{
    Apply(DevicesDialogEvent::CloseAsked);
    run_.Close(QDialog::Rejected);
}

void TfmSerialDevices::ShowPort(int port)
{
    // Blocked so that showing the port's stored path does not come back through DeviceTyped and
    // write the path again.
    const QSignalBlocker blocker(cbDevice);
    cbDevice->setEditText(ToQt(ports_.PathOf(port)));
    // A new port clears the previous port's test result.
    ShowResult(lbTestResult, {});
}

void TfmSerialDevices::DeviceTyped(const QString& text)
{
    // Every keystroke sets the shown port's path, trimmed; an empty text stores an empty path.
    ports_.SetPath(Port(), FromQt(text.trimmed()));
    ShowResult(lbTestResult, {});
    // The port column and the Assign button depend on which paths the ports use.
    ShowPortsUsing();
}

QString TfmSerialDevices::DeviceName(const SerialDevice& device) const
{
    QString name;
    // A UART gets the translated serial-port text; others get maker and product, which may both be
    // empty.
    if (device.kind == SerialDeviceKind::Uart)
        name = msg_.serialPort;
    else
        name = ToQt(Trim(device.maker + " " + device.product));
    const QString kernelName = ToQt(device.kernelName);
    // An empty name leaves only the kernel name, such as "ttyUSB0"; otherwise it goes in brackets,
    // as "Maker Product (ttyUSB0)".
    name = name.isEmpty() ? kernelName : name + QStringLiteral(" (") + kernelName + QStringLiteral(")");
    if (!device.permitted)
        name += QStringLiteral(", ") + msg_.noPermission;
    return name;
}

QString TfmSerialDevices::Described(const ScannerAnswer& answer) const
{
    return ToQt(DescribeAnswer(answer, mapping_, texts_));
}

const ScannerAnswer* TfmSerialDevices::AnswerFor(const std::string& device) const
{
    // Matched with IsSameDevice rather than string equality; the first match is returned, or null
    // when none.
    const auto found = std::find_if(answers_.begin(), answers_.end(),
                                    [&device](const ScannerAnswer& answer) { return IsSameDevice(answer.device, device); });
    return found == answers_.end() ? nullptr : &*found;
}

void TfmSerialDevices::Remember(const ScannerAnswer& answer)
{
    // Any earlier answer of the same device is replaced, so each device keeps at most one answer.
    std::erase_if(answers_, [&answer](const ScannerAnswer& known) { return IsSameDevice(known.device, answer.device); });
    answers_.push_back(answer);
}

void TfmSerialDevices::WatchDevices()
{
    for (const std::string& dir : SerialDeviceDirectories(root_)) {
        const QString path = ToQt(dir);
        // Only existing directories can be watched; missing ones are tried again at each relist.
        if (!watcher_.directories().contains(path) && std::filesystem::is_directory(dir))
            watcher_.addPath(path);
    }
}

void TfmSerialDevices::ListDevices()
{
    // Read before the tree is cleared, so the same path can be selected again afterwards.
    const QString selected = SelectedPath();
    listed_ = ListSerialDevices(root_);
    // An adapter unplugged takes what it answered with it: another may come under its name.
    std::erase_if(answers_, [this](const ScannerAnswer& answer) {
        return std::none_of(listed_.begin(), listed_.end(),
                            [&answer](const SerialDevice& device) { return IsSameDevice(device.path, answer.device); });
    });

    // Blocked while rebuilding, so clearing and reselecting do not call UpdateButtons step by
    // step; ShowPortsUsing updates them once at the end.
    const QSignalBlocker blockSelection(tvDevices);
    tvDevices->clear();
    for (const SerialDevice& device : listed_) {
        auto* row = new QTreeWidgetItem(tvDevices);
        row->setText(kNameColumn, DeviceName(device));
        row->setText(kPathColumn, ToQt(device.path));
        row->setData(kNameColumn, kPathRole, ToQt(device.path));
        const QString whole = PlainToolTip(DeviceName(device) + QLatin1Char('\n') + ToQt(device.path));
        for (const Column column : {kNameColumn, kPortColumn, kPathColumn})
            row->setToolTip(column, whole);
        // A remembered answer appears as an unselectable child spanning all columns, and the row
        // is expanded to show it.
        if (const ScannerAnswer* answer = AnswerFor(device.path)) {
            auto* answered = new QTreeWidgetItem(row);
            answered->setText(kNameColumn, Described(*answer));
            answered->setToolTip(kNameColumn, PlainToolTip(Described(*answer)));
            answered->setFlags(Qt::ItemIsEnabled); // the adapter's row is the one to choose
            answered->setFirstColumnSpanned(true);
            row->setExpanded(true);
        }
        row->setSelected(ToQt(device.path) == selected);
    }

    // The list changes under what is being typed, which stays as it is.
    const QSignalBlocker blockTyping(cbDevice);
    const QString typed = cbDevice->currentText();
    const int cursor = cbDevice->lineEdit()->cursorPosition();
    cbDevice->clear();
    for (const SerialDevice& device : listed_)
        cbDevice->addItem(DeviceName(device) + QStringLiteral(" \u2013 ") + ToQt(device.path), ToQt(device.path));
    // No item is current, so the first item's text does not replace what was typed.
    cbDevice->setCurrentIndex(-1);
    cbDevice->setEditText(typed);
    cbDevice->lineEdit()->setCursorPosition(cursor);

    ShowPortsUsing();
}

void TfmSerialDevices::ShowPortsUsing()
{
    // Each row's port column lists the ports whose path is this device, such as "Com 1, Com 3"
    // when two ports share it.
    for (int i = 0; i < tvDevices->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tvDevices->topLevelItem(i);
        QStringList ports;
        for (const int port : ports_.PortsUsing(FromQt(row->data(kNameColumn, kPathRole).toString())))
            ports << PortName(port);
        row->setText(kPortColumn, ports.join(QStringLiteral(", ")));
    }
    // Port texts change the needed widths, so the columns are refitted.
    FitColumns();
    UpdateButtons();
}

QString TfmSerialDevices::SelectedPath() const
{
    const QList<QTreeWidgetItem*> selected = tvDevices->selectedItems();
    // Only device rows can be selected, since answer rows lack the selectable flag, so the path
    // always comes from a device row.
    return selected.isEmpty() ? QString() : selected.front()->data(kNameColumn, kPathRole).toString();
}

void TfmSerialDevices::Apply(DevicesDialogEvent event)
{
    // Every state change goes through NextDevicesDialogState and is followed by refreshing the
    // buttons.
    state_ = NextDevicesDialogState(state_, event);
    UpdateButtons();
}

void TfmSerialDevices::UpdateButtons()
{
    const QString selected = SelectedPath();
    // Assigning needs a selected device that no port uses yet.
    const DevicesDialogControls controls =
        ControlsFor(state_, !selected.isEmpty() && ports_.PortsUsing(FromQt(selected)).empty());
    btTest->setEnabled(controls.test);
    btSearch->setEnabled(controls.search);
    // While a search runs the button offers to stop it, and its caption is swapped through the
    // accelerators so the Alt letter stays marked.
    accelerators_.Show(btSearch, controls.stopCaption ? msg_.stopSearch : searchCaption_);
    btAssign->setEnabled(controls.assign);
}

// ended sees the state the asking ended in.
void TfmSerialDevices::Ask(DevicesDialogEvent started, RunRequest request, std::function<void(const RunResult&)> ended)
{
    // ended runs before AskingEnded is applied, which lets EndSearch tell a stopped search from a
    // finished one.
    run_.Start(std::move(request), drivers_, texts_, {}, [this, ended = std::move(ended)](const RunResult& result) {
        ended(result);
        Apply(DevicesDialogEvent::AskingEnded);
    });
    Apply(started);
}

void TfmSerialDevices::btTestClick()
{
    // The state is checked again before starting, not only through the button's enabled flag.
    if (!ControlsFor(state_, false).test)
        return;
    const int port = Port();
    // The test uses the path stored for the port, which DeviceTyped keeps in step with the editor.
    const std::string device = ports_.PathOf(port);
    if (!MayTest(device))
        return;
    ShowResult(lbTestResult, ToQt(FormatText(FromQt(msg_.testing), {std::to_string(port)})));
    // Only this one port and its device are asked.
    Ask(DevicesDialogEvent::TestStarted, AskScannersRequest({{port, device}}, ports_),
        [this](const RunResult& result) { EndTest(result); });
}

// The built-in serial port is often the machine's console: a test is sent there only when the user
// says so.
bool TfmSerialDevices::MayTest(const std::string& device)
{
    if (!IsBuiltInPort(device))
        return true;
    const QString question = ToQt(FormatText(FromQt(msg_.builtInPortQuestion), {device}));
    if (ConfirmTest)
        return ConfirmTest(this, question);
    return QMessageBox::question(this, ToQt(CurrentUserInterface().WarningTitle()), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void TfmSerialDevices::EndTest(const RunResult& result)
{
    // An error, or no answer at all, shows the error text, which may be empty.
    if (!result.error.empty() || result.answers.empty()) {
        ShowResult(lbTestResult, ToQt(result.error));
        return;
    }
    const ScannerAnswer& answer = result.answers.front();
    // A found scanner's device ID is kept; a later test that finds none leaves the kept ID as it
    // is.
    if (answer.Found())
        foundDeviceId_ = answer.deviceId;
    Remember(answer);
    ShowResult(lbTestResult, ToQt(texts_.OnPort(answer.port, FromQt(Described(answer)))));
    // Relisting puts the new answer under its device's row.
    ListDevices();
}

void TfmSerialDevices::btSearchClick()
{
    // The same button stops a running search, and the search's end then reports it as stopped.
    if (state_ == DevicesDialogState::Searching) {
        run_.Stop();
        Apply(DevicesDialogEvent::StopAsked);
        return;
    }
    // Any other state, such as a test going on, ignores the click.
    if (state_ != DevicesDialogState::Idle)
        return;
    // Adapters that some port already uses are not asked.
    std::vector<AskedDevice> adapters = UnusedUsbAdapters(listed_, ports_);
    if (adapters.empty()) {
        ShowResult(lbSearchResult, msg_.noUnusedAdapter);
        return;
    }
    // The bool index selects the one-adapter wording when exactly one adapter is asked.
    const QString& asking = msg_.asking[adapters.size() == 1];
    ShowResult(lbSearchResult, ToQt(FormatText(FromQt(asking), {std::to_string(adapters.size())})));
    Ask(DevicesDialogEvent::SearchStarted, AskScannersRequest(std::move(adapters), ports_),
        [this](const RunResult& result) { EndSearch(result); });
}

void TfmSerialDevices::EndSearch(const RunResult& result)
{
    if (!result.error.empty()) {
        ShowResult(lbSearchResult, ToQt(result.error));
        return;
    }
    // Counts the scanners found and keeps the last one found, which is used only when exactly one
    // was found.
    std::size_t found = 0;
    const ScannerAnswer* only = nullptr;
    for (const ScannerAnswer& answer : result.answers) {
        Remember(answer);
        if (answer.Found()) {
            ++found;
            only = &answer;
        }
    }
    const std::size_t asked = result.answers.size();
    // state_ is still StoppingSearch here, because AskingEnded is applied only after this returns.
    if (state_ == DevicesDialogState::StoppingSearch)
        ShowResult(lbSearchResult, msg_.searchStopped);
    else
        ShowResult(lbSearchResult, ToQt(FormatText(FromQt(msg_.searchDone[asked == 1][found == 1]),
                                                   {std::to_string(asked), std::to_string(found)})));
    ListDevices();
    // A single scanner found is the one to assign, whatever was chosen before.
    if (found == 1)
        for (int i = 0; i < tvDevices->topLevelItemCount(); ++i)
            if (tvDevices->topLevelItem(i)->data(kNameColumn, kPathRole).toString() == ToQt(only->device))
                tvDevices->setCurrentItem(tvDevices->topLevelItem(i));
}

void TfmSerialDevices::btAssignClick()
{
    const std::string device = FromQt(SelectedPath());
    // Nothing happens without a selection, or when some port already uses the device.
    if (device.empty() || !ports_.PortsUsing(device).empty())
        return;
    // 0 means no port is free.
    const int port = ports_.FirstFreePort();
    if (port == 0) {
        ShowResult(lbSearchResult, msg_.noFreePort);
        return;
    }
    ports_.SetPath(port, device);
    // The port gets the device and is ticked, and the port combo moves to it.
    ports_.Tick(port, true);
    cbPort->setCurrentIndex(port - 1);
    ShowPort(port);
    // If the device answered earlier, its answer shows as the port's test result, and a found
    // scanner's ID is kept.
    if (const ScannerAnswer* answer = AnswerFor(device)) {
        if (answer->Found())
            foundDeviceId_ = answer->deviceId;
        ShowResult(lbTestResult, ToQt(texts_.OnPort(port, FromQt(Described(*answer)))));
    }
    // The device now shows its port, so it can no longer be assigned again.
    ShowPortsUsing();
}

} // namespace barvik
