#pragma once

#include "app/DevicesDialogState.h"
#include "app/DialogRun.h"
#include "app/KeyboardAccess.h"
#include "download/ScannerSearch.h"
#include "settings/PortTable.h"
#include "translation/Translate.h"

#include <QComboBox>
#include <QDialog>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace barvik {

// "Serielle Geräte": which serial device each port is, chosen from the devices this machine has
// (the list follows adapters plugged in and out) or typed; "Testen" asks the port's device for its
// scanner, "Scanner suchen" asks every USB adapter that no port uses yet, and a found adapter goes
// to a free port in one step. It edits a copy of the settings dialog's ports, handed back with
// "Übernehmen".
class TfmSerialDevices : public QDialog {
    Q_OBJECT
public:
    // ports: as the settings dialog holds them, with the time a scanner may take to wake; mapping:
    // the settings dialog's device table, to name the person of a scanner found; port: the port
    // shown first.
    TfmSerialDevices(QWidget* parent, tTranslate& translator, DownloadTexts texts, DriverFactory drivers,
                     PortTable ports, StringList mapping, int port);

    const PortTable& Ports() const { return ports_; }
    // The device ID of the last scanner found on a port's device here; empty when none was.
    const std::string& FoundDeviceId() const { return foundDeviceId_; }
    // A test or a search is going on.
    bool Asking() const { return run_.Running(); }
    // The port whose device is shown.
    int Port() const { return cbPort->currentIndex() + 1; }
    // Asked before "Testen" sends bytes to the machine's built-in serial port; tests put an answer
    // of their own here.
    std::function<bool(QWidget* parent, const QString& question)> ConfirmTest;
    // Keeps the dialog's position for the next time.
    ~TfmSerialDevices() override;

    QLabel* lbPort;
    QComboBox* cbPort;
    QLabel* lbDevice;
    QComboBox* cbDevice; // the devices listed, or a path typed
    QPushButton* btTest;
    QLabel* lbTestResult;
    QLabel* lbDevices;
    // Name, the ports that use it and path; what its scanner answered in a row of its own beneath.
    QTreeWidget* tvDevices;
    QPushButton* btSearch;
    QPushButton* btAssign;
    QLabel* lbSearchResult;
    QPushButton* btCancel;
    QPushButton* btOk;

    // The columns of tvDevices.
    enum Column { kNameColumn, kPortColumn, kPathColumn };
    // What the scanner behind the listed device answered, as the row beneath it shows; empty when
    // it was not asked.
    static QString AnswerShown(const QTreeWidgetItem* row);

public slots:
    void btTestClick();
    void btSearchClick();
    void btAssignClick();

protected:
    // Abbrechen, Esc and the close button: nothing is handed back.
    void reject() override;
    // The columns follow the list's width.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void Translate(tTranslate& translator);
    void SetUpKeyboard();
    // Name and ports as wide as they need, within a share of the width; the path takes the rest,
    // cut in its middle, where a lasting name keeps its adapter's serial number at its end.
    void FitColumns();
    // A result line keeps its two lines of room; all of a longer text shows as its tool tip.
    static void ShowResult(QLabel* label, const QString& text);
    // False when the user does not want the device tested.
    bool MayTest(const std::string& device);
    void ShowPort(int port);
    void DeviceTyped(const QString& text);
    // Lists the machine's devices anew, keeping the selection and what their scanners answered.
    void ListDevices();
    void WatchDevices();
    void ShowPortsUsing();
    void Apply(DevicesDialogEvent event);
    void UpdateButtons();
    QString SelectedPath() const;
    QString DeviceName(const SerialDevice& device) const;
    QString Described(const ScannerAnswer& answer) const;
    const ScannerAnswer* AnswerFor(const std::string& device) const;
    void Remember(const ScannerAnswer& answer);
    void Ask(DevicesDialogEvent started, RunRequest request, std::function<void(const RunResult&)> ended);
    void EndTest(const RunResult& result);
    void EndSearch(const RunResult& result);

    DownloadTexts texts_;
    DriverFactory drivers_;
    PortTable ports_;
    StringList mapping_;
    std::string root_;
    std::vector<SerialDevice> listed_;
    // What the devices listed answered when they were last asked, whatever name they were asked by.
    std::vector<ScannerAnswer> answers_;
    std::string foundDeviceId_;
    DevicesDialogState state_ = DevicesDialogState::Idle;
    QFileSystemWatcher watcher_;
    QTimer relist_;
    DialogRun run_{*this};
    // The texts no control holds, translated once with the messages.
    struct Messages {
        QString serialPort;
        QString noPermission;
        QString testing;
        QString asking[2];        // [one adapter asked]
        QString searchDone[2][2]; // [one adapter asked][one scanner found]
        QString searchStopped;
        QString stopSearch;
        QString noUnusedAdapter;
        QString noFreePort;
        QString builtInPortQuestion;
    };
    Messages msg_;
    QString searchCaption_;
    TAccelerators accelerators_;
};

} // namespace barvik
