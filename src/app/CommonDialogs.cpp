/*
 * Shows the directory dialog or the save-file dialog, or calls the test hook set in its place, and
 * turns the answer into FileName. On an empty answer both return false and leave FileName as it
 * was.
 */
#include "app/CommonDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace barvik {

bool TOpenDialog::Execute(QWidget* parent)
{
    // The dialog starts in the directory of the proposed FileName if that directory exists, and
    // otherwise in the current directory.
    const QString start = QFileInfo(FileName).dir().exists() ? QFileInfo(FileName).path() : QDir::currentPath();
    const QString chosen = ChooseDirectory ? ChooseDirectory(parent, Title, start)
                                           : QFileDialog::getExistingDirectory(parent, Title, start);
    if (chosen.isEmpty())
        return false;
    // "/home/x" becomes "/home/x/", so the directory part of FileName is the chosen directory
    // itself.
    FileName = chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
    return true;
}

bool TSaveDialog::Execute(QWidget* parent)
{
    // A relative proposal is resolved against the current directory, so the dialog and the hook
    // both get a full path.
    const QString proposed = QFileInfo(FileName).isAbsolute() ? FileName : QDir::current().filePath(FileName);
    QString chosen;
    if (ChooseFile) {
        chosen = ChooseFile(parent, Title, proposed);
    } else {
        QFileDialog dialog(parent, Title, proposed);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(proposed);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return false;
    // With DefaultExt "out" or ".out", "scans" becomes "scans.out". A name that already has any
    // suffix is kept unchanged.
    if (QFileInfo(chosen).suffix().isEmpty() && !DefaultExt.isEmpty())
        chosen += DefaultExt.startsWith(QLatin1Char('.')) ? DefaultExt : QLatin1Char('.') + DefaultExt;
    FileName = QFileInfo(chosen).absoluteFilePath();
    return true;
}

} // namespace barvik
