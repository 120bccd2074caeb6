#pragma once

#include "app/CommonDialogs.h"
#include "app/DialogRun.h"
#include "app/KeyboardAccess.h"
#include "app/SettingsDialogState.h"
#include "controls/CheckEdit.h"
#include "download/Run.h"
#include "settings/PortTable.h"
#include "translation/Translate.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace barvik {

// The settings dialog "Einstellungen": the serial ports to poll, the Linear file, automatic mode and
// the device ID of each person's scanner, which it can read from a scanner in its cradle. It edits a
// copy of the settings: nothing of the running program and nothing on disk changes until
// "Speichern" has written both settings files, which closes it with OK.
class TfmInidaten : public QDialog {
    Q_OBJECT
public:
    // mainWindow: the dialog's parent. translator: the program's, for the dialog's texts. texts and
    // drivers: for reading a device ID from a scanner.
    TfmInidaten(QWidget* mainWindow, tTranslate& translator, DownloadTexts texts, DriverFactory drivers);
    // Keeps the dialog's position for the next time; waits for a device ID read to end.
    ~TfmInidaten() override;
    // A device ID read is going on.
    bool Reading() const { return read_.Running(); }
    // Puts a scanner's device ID under "Gerät" and the focus on its Stempelnummer.
    void ProposeDevice(const std::string& deviceId);

    // Controls.
    QWidget* Panel1;
    QWidget* Panel2;
    QLabel* Label1;
    TEnhEdit* edLinearFileName;
    QCheckBox* cbAutoStart;
    QFrame* Bevel1;
    QLabel* Label2;
    // Opens "Serielle Geräte" for the chosen port, as a double click on a port does.
    QPushButton* btDevices;
    QListWidget* liComports;
    QFrame* Bevel2;
    QLabel* Label3;
    QListWidget* liDeviceMapping;
    QLabel* Label4;
    TEnhEdit* edDeviceID;
    QToolButton* sbGet;
    QLabel* Label5;
    TEnhEdit* edStempelNummer;
    QPushButton* btAdd;
    QPushButton* btRemove;
    QPushButton* btCancel;
    QPushButton* btSave;
    // Tells that a device ID read is asking the ticked ports.
    QLabel* lbReading;
    TSaveDialog* sd;

public slots:
    void btSaveClick();
    void btCancelClick();
    void sbGetClick();
    void btAddClick();
    void btRemoveClick();
    void edLinearFileNameButtonClick();
    void btDevicesClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Abbrechen, Esc and the close button end a device ID read first.
    void reject() override;

private:
    void CreateControls();
    void LayOutControls(int width, int height);
    // Alt letters, label buddies, Enter on buttons and the Tab order, once the captions are translated.
    void SetUpKeyboard();
    void FormCreate(tTranslate& translator);
    void Apply(SettingsDialogEvent event);
    void EndRead(const RunResult& result);
    void SaveSettings();
    StringList MappingEntries() const;
    // "Serielle Geräte" for the port; what it hands back changes the dialog's copy only.
    void EditDevices(int port);
    // The ticks and devices of the dialog's copy, in the port list.
    void ShowPorts();
    // The port "Serielle Geräte" opens on: the one chosen in the list, else the first ticked, else
    // the first free one.
    int PortToShow() const;
    // A sound, and the focus on the box whose entry "Einfügen" refused.
    void Refuse(TEnhEdit* edit);

    DownloadTexts texts_;
    DriverFactory drivers_;
    tTranslate& translator_;
    // The ports as Setting.Ini names them, read without writing anything, and as the user changed
    // them here; Speichern writes the ticks and the devices changed.
    PortTable portsRead_;
    PortTable ports_;
    bool loaded_ = false;
    SettingsDialogState state_ = SettingsDialogState::Idle;
    DialogRun read_{*this};
    // Translated once.
    std::string msgNoSymbol_;
    std::string msgIdWithEquals_;
    std::string msgAsking_;
};

} // namespace barvik
