#pragma once

#include "app/DialogRun.h"
#include "download/ScannerSearch.h"
#include "translation/Translate.h"

#include <QComboBox>
#include <QDialog>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <map>

namespace barvik {

// "Serielle Geräte": which serial device each port is, chosen from the devices this machine has
// (the list follows adapters plugged in and out) or typed; "Testen" asks the port's device for its
// scanner, "Scanner suchen" asks every USB adapter that no port uses yet, and a found adapter goes
// to a free port in one step. It edits a copy of the settings dialog's ports, handed back with
// "Übernehmen".
class TfmSerialDevices : public QDialog {
    Q_OBJECT
public:
    // choices: the ports as the settings dialog holds them; settings: their devices as Setting.Ini
    // names them, for the time a scanner may take to wake; mapping: the settings dialog's device
    // table, to name the person of a scanner found; port: the port shown first.
    TfmSerialDevices(QWidget* parent, tTranslate& translator, DownloadTexts texts, DriverFactory drivers,
                     PortChoices choices, TPortDevices settings, StringList mapping, int port);

    const PortChoices& Choices() const { return choices_; }
    // The device ID of the last scanner found on a port's device here; empty when none was.
    const std::string& FoundDeviceId() const { return foundDeviceId_; }
    // A test or a search is going on.
    bool Asking() const { return run_.Running(); }
    // The port whose device is shown.
    int Port() const { return cbPort->currentIndex() + 1; }

    QLabel* lbPort;
    QComboBox* cbPort;
    QLabel* lbDevice;
    QComboBox* cbDevice; // the devices listed, or a path typed
    QPushButton* btTest;
    QLabel* lbTestResult;
    QLabel* lbDevices;
    QTreeWidget* tvDevices; // name, the ports that use it, what its scanner answered, path
    QPushButton* btSearch;
    QPushButton* btAssign;
    QLabel* lbSearchResult;
    QPushButton* btCancel;
    QPushButton* btOk;

    // The columns of tvDevices.
    enum Column { kNameColumn, kPortColumn, kScannerColumn, kPathColumn };

public slots:
    void btTestClick();
    void btSearchClick();
    void btAssignClick();

protected:
    // Abbrechen, Esc and the close button: nothing is handed back.
    void reject() override;

private:
    void CreateControls();
    void Translate(tTranslate& translator);
    void ShowPort(int port);
    void DeviceTyped(const QString& text);
    // Lists the machine's devices anew, keeping the selection and what their scanners answered.
    void ListDevices();
    void WatchDevices();
    void ShowPortsUsing();
    void UpdateButtons();
    QString SelectedPath() const;
    QString DeviceName(const SerialDevice& device) const;
    QString Described(const ScannerAnswer& answer) const;
    const ScannerAnswer* AnswerFor(const std::string& device) const;
    void Remember(const ScannerAnswer& answer);
    void Ask(RunRequest request, std::function<void(const RunResult&)> ended);
    void EndTest(const RunResult& result);
    void EndSearch(const RunResult& result);

    DownloadTexts texts_;
    DriverFactory drivers_;
    PortChoices choices_;
    TPortDevices settings_;
    StringList mapping_;
    std::string root_;
    std::vector<SerialDevice> listed_;
    // What the devices listed answered when they were last asked, whatever name they were asked by.
    std::vector<ScannerAnswer> answers_;
    std::string foundDeviceId_;
    bool searching_ = false;
    QFileSystemWatcher watcher_;
    QTimer relist_;
    DialogRun run_{*this};
    // Translated once.
    std::map<std::string, QString> msg_;
    QString searchCaption_;
};

} // namespace barvik
