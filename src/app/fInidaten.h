#pragma once

#include "app/CommonDialogs.h"
#include "controls/CheckEdit.h"
#include "download/PortSettings.h"
#include "download/SymbolReader.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace barvik {

// The settings dialog "Einstellungen": the serial ports to poll, the Linear file, automatic mode and
// the device ID of each person's scanner, which it can read from a scanner in its cradle. It works
// with the main window's engine; "Speichern" writes the settings files and closes with OK.
class TfmInidaten : public QDialog {
    Q_OBJECT
public:
    // mainWindow: the dialog's parent. reader: the main window's engine, whose translator, ports
    // and device mapping the dialog uses. portDevices: the table the driver opens ports by.
    TfmInidaten(QWidget* mainWindow, TSymbolReader& reader, TPortDevices& portDevices);
    // Keeps the dialog's position for the next time.
    ~TfmInidaten() override;

    // Controls.
    QWidget* Panel1;
    QWidget* Panel2;
    QLabel* Label1;
    TEnhEdit* edLinearFileName;
    QCheckBox* cbAutoStart;
    QFrame* Bevel1;
    QLabel* Label2;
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
    TSaveDialog* sd;

public slots:
    void btSaveClick();
    void btCancelClick();
    void sbGetClick();
    void btAddClick();
    void btRemoveClick();
    void edLinearFileNameButtonClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void LayOutControls(int width, int height);
    void FormCreate();
    void SaveSettings();
    // The port numbers whose items are ticked, in list order.
    std::vector<int> TickedPorts() const;
    StringList MappingEntries() const;
    // A sound, and the focus on the box whose entry "Einfügen" refused.
    void Refuse(TEnhEdit* edit);

    TSymbolReader& reader_;
    TPortDevices& portDevices_;
    // Translated once.
    std::string msgNoSymbol_;
    std::string msgIdWithEquals_;
};

} // namespace barvik
