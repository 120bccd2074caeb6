#include "app/QtUserInterface.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace barvik {
namespace {

bool IsHeadless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void ShowBox(QMessageBox::Icon icon, const char* title, const std::string& text)
{
    QMessageBox box(icon, QString::fromUtf8(title), QString::fromStdString(text), QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

} // namespace

void QtUserInterface::ShowError(const std::string& text)
{
    if (IsHeadless())
        ConsoleUserInterface::ShowError(text);
    else
        ShowBox(QMessageBox::Critical, "Fehler", text);
}

void QtUserInterface::ShowWarning(const std::string& text)
{
    if (IsHeadless())
        ConsoleUserInterface::ShowWarning(text);
    else
        ShowBox(QMessageBox::Warning, "Warnung", text);
}

// Qt knows one sound for both kinds; without a display it makes none.
void QtUserInterface::Beep(BeepKind) { QApplication::beep(); }

} // namespace barvik
