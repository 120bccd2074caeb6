/*
 * Shows errors and warnings as modal message boxes, or through the console base class when Qt runs
 * on a platform without a screen.
 */
#include "app/QtUserInterface.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace barvik {
namespace {

bool IsHeadless()
{
    const QString platform = QGuiApplication::platformName();
    // Neither platform draws to a screen, where an exec() box would wait for a click that never
    // comes.
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void ShowBox(QMessageBox::Icon icon, const std::string& title, const std::string& text)
{
    QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok);
    // The button gets the fixed text "OK" instead of the text Qt's translation gives the standard
    // button.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

} // namespace

void QtUserInterface::ShowError(const std::string& text)
{
    if (IsHeadless())
        ConsoleUserInterface::ShowError(text);
    else
        ShowBox(QMessageBox::Critical, ErrorTitle(), text);
}

void QtUserInterface::ShowWarning(const std::string& text)
{
    if (IsHeadless())
        ConsoleUserInterface::ShowWarning(text);
    else
        ShowBox(QMessageBox::Warning, WarningTitle(), text);
}

// Qt knows one sound for both kinds; without a display it makes none.
void QtUserInterface::Beep(BeepKind) { QApplication::beep(); }

} // namespace barvik
