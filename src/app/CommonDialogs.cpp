#include "app/CommonDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace barvik {

bool TOpenDialog::Execute(QWidget* parent)
{
    const QString start = QFileInfo(FileName).dir().exists() ? QFileInfo(FileName).path() : QDir::currentPath();
    const QString chosen = ChooseDirectory ? ChooseDirectory(parent, Title, start)
                                           : QFileDialog::getExistingDirectory(parent, Title, start);
    if (chosen.isEmpty())
        return false;
    FileName = chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
    return true;
}

} // namespace barvik
