// Form translation over real Qt widgets: controls nested in panels and group boxes are reached.
#include "app/QtPublishedObject.h"
#include "platform/ProgramPaths.h"
#include "support/TempDir.h"
#include "translation/Translate.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace barvik;

class TranslateFormQtTest : public QObject {
    Q_OBJECT

private slots:
    // Named controls sit in a named group box and, behind an unnamed layout widget, in a named
    // panel; translation must reach the buttons through that widget.
    void reachesEveryNamedDescendantInAStableOrder()
    {
        test::TempDir dir;
        SetProgramFile(dir / "Barvik");
        test::WriteBytes(dir / "Barvik.EN", "Einstellungen;Settings\r\nCom-Ports;COM ports\r\nPort:;Connector:\r\n"
                                            "Speichern;Save\r\n");
        QWidget form;
        form.setObjectName(QStringLiteral("fmInidaten"));
        form.setWindowTitle(QStringLiteral("Einstellungen"));
        auto* group = new QGroupBox(QStringLiteral("Com-Ports"), &form);
        group->setObjectName(QStringLiteral("gbPorts"));
        auto* label = new QLabel(QStringLiteral("Port:"), group);
        label->setObjectName(QStringLiteral("laPort"));
        auto* panel = new QWidget(&form);
        panel->setObjectName(QStringLiteral("pnBottom"));
        auto* inner = new QWidget(panel); // a layout helper without a name
        auto* save = new QPushButton(QStringLiteral("Speichern"), inner);
        save->setObjectName(QStringLiteral("btSave"));
        // Abbrechen has no dictionary entry, so the button keeps its text, and as the last control
        // met its key ends FormKeys.
        auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), inner);
        cancel->setObjectName(QStringLiteral("btCancel"));
        auto* unnamed = new QLabel(QStringLiteral("Ohne Namen"), panel);

        tTranslate translator(false);
        QCOMPARE(translator.SetLanguage("EN", false), std::string("EN"));
        QtPublishedObject published(&form);
        translator.TranslateForm(published);

        QCOMPARE(form.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(group->title(), QStringLiteral("COM ports"));
        QCOMPARE(label->text(), QStringLiteral("Connector:"));
        QCOMPARE(save->text(), QStringLiteral("Save"));
        QCOMPARE(unnamed->text(), QStringLiteral("Ohne Namen"));
        // Five named descendants count: gbPorts, laPort, pnBottom, btSave and btCancel; the two
        // unnamed widgets are left out. Index 2 being pnBottom shows the label inside the group
        // comes before the group's next sibling, depth first.
        QCOMPARE(published.ComponentCount(), 5);
        QCOMPARE(published.Component(2)->Name(), std::string("pnBottom"));
        QCOMPARE(translator.FormKeys.back(), std::string("Abbrechen")); // met, and recorded for the translator
        // Clears the program path set at the start so it does not outlive this test.
        SetProgramFile("");
    }
};

QTEST_MAIN(TranslateFormQtTest)
#include "TranslateFormQtTest.moc"
