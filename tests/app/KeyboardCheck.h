#pragma once

#include "app/KeyboardAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QtTest>

// What the keyboard reaches in a window: the controls that Tab visits from the first, in order, and
// the Alt letters of its buttons and of the labels of its boxes.
namespace barvik::test {

inline QString ControlName(const QWidget* widget)
{
    return widget == nullptr ? QStringLiteral("(none)") : widget->objectName();
}

// Presses Tab from the first control until the focus comes back to it; at most limit presses.
inline QStringList TabOrder(QWidget& window, QWidget* first, int limit = 40)
{
    window.activateWindow();
    [&] { QVERIFY(QTest::qWaitForWindowActive(&window)); }();
    first->setFocus(Qt::TabFocusReason);
    QStringList visited{ControlName(QApplication::focusWidget())};
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == first)
            break;
        visited << ControlName(QApplication::focusWidget());
    }
    return visited;
}

// "caption (letter)" for every button with a caption and every label that names a box, in child
// order; an empty letter where there is none.
inline QStringList Shortcuts(const QWidget& window)
{
    QStringList shortcuts;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        QString text;
        if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            text = button->text();
        else if (const auto* label = qobject_cast<const QLabel*>(control); label != nullptr && label->buddy() != nullptr)
            text = label->text();
        if (text.isEmpty() || text == QStringLiteral("..."))
            continue;
        shortcuts << PlainCaption(text) + " (" + QKeySequence::mnemonic(text).toString() + ")";
    }
    return shortcuts;
}

// Every caption has a letter, and no two share one.
inline void VerifyShortcutsUnique(const QWidget& window)
{
    QSet<QString> letters;
    for (const QString& shortcut : Shortcuts(window)) {
        const QString letter = shortcut.section(QLatin1Char('('), -1).chopped(1);
        QVERIFY2(!letter.isEmpty(), qPrintable("no letter: " + shortcut));
        QVERIFY2(!letters.contains(letter), qPrintable("letter taken twice: " + shortcut));
        letters.insert(letter);
    }
}

} // namespace barvik::test
