#pragma once

#include <QObject>
#include <QString>

namespace barvik {

// A dialog component of a window: it holds its texts while the window lives and shows a dialog
// only when asked to.
class TCommonDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER Title)
public:
    using QObject::QObject;
    QString Title;
};

class TOpenDialog : public TCommonDialog {
    Q_OBJECT
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(QString DefaultExt MEMBER DefaultExt)
public:
    using TCommonDialog::TCommonDialog;
    QString FileName;
    QString DefaultExt;
};

} // namespace barvik
