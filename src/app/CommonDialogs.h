#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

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

// A dialog that proposes a file name and holds the one chosen.
class TFileDialog : public TCommonDialog {
    Q_OBJECT
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(QString DefaultExt MEMBER DefaultExt)
public:
    using TCommonDialog::TCommonDialog;
    QString FileName;
    QString DefaultExt;
};

// Chooses a directory: FileName then holds the chosen directory, ending in "/", so that its
// directory part is the choice. The proposed FileName says that files do not count.
class TOpenDialog : public TFileDialog {
    Q_OBJECT
public:
    using TFileDialog::TFileDialog;

    // False when cancelled.
    bool Execute(QWidget* parent);
    // Shows the directory dialog; tests put an answer of their own here. Empty text: cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& start)> ChooseDirectory;
};

// Chooses a file to write: proposes FileName, and FileName then holds the chosen full path, with
// DefaultExt (".out") appended when the name has no extension.
class TSaveDialog : public TFileDialog {
    Q_OBJECT
public:
    using TFileDialog::TFileDialog;

    // False when cancelled.
    bool Execute(QWidget* parent);
    // Shows the file dialog; tests put an answer of their own here. Empty text: cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& proposed)> ChooseFile;
};

} // namespace barvik
