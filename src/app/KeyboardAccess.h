#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace barvik {

// The Alt shortcuts of a window: one letter for each button and for the label of each box, unique in
// the window. The captions stay the language files' texts; the letter is chosen once the window
// shows them in its language, so that a translation brings letters of its own.
class TAccelerators {
public:
    // A button (or a label with its buddy) and every caption it may show, the first one shown now. A
    // widget with two captions keeps a letter found in both. Add the most used first: after the
    // short captions, they choose in this order.
    void Add(QWidget* widget, const QStringList& captions);
    // Chooses the letters and shows the first captions with them.
    void Assign();
    // Shows one of the widget's captions with its letter.
    void Show(QWidget* widget, const QString& caption) const;

private:
    struct Entry {
        QWidget* widget;
        QStringList captions;
        QChar letter; // none when every letter of its captions is taken
    };
    std::vector<Entry> entries_;
};

// The caption with its shortcut letter marked ("&Speichern"); an "&" of the caption itself is doubled.
QString MarkedCaption(const QString& caption, QChar letter);
// The caption as the language files hold it: without the mark.
QString PlainCaption(const QString& marked);

// Enter and Return click the focused push or tool button of the window, as Space does.
void LetEnterClickButtons(QWidget& window);

// Sets the Tab order of the window's controls as listed.
void SetTabOrder(const std::vector<QWidget*>& controls);

} // namespace barvik
