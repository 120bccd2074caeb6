#pragma once

#include "controls/EnhEditProperties.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>


namespace barvik {

class tCalendarPopUpWindow;

// A single-line edit box that filters keystrokes by its check mode, completes abbreviated dates,
// times and numbers, checks its content when the user leaves it and can show a "..." button at its
// right end. The rules live in CheckEditRules; this class ties them to keys and focus.
class TEnhEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(barvik::tEnhEditProperties* CheckProperties READ CheckProperties CONSTANT)
    Q_PROPERTY(bool ButtonVisible READ ButtonVisible WRITE SetButtonVisible)
    Q_PROPERTY(bool ButtonNeverReadOnly READ ButtonNeverReadOnly WRITE SetButtonNeverReadOnly)
    Q_PROPERTY(QString ButtonCaption READ ButtonCaption WRITE SetButtonCaption)
    Q_PROPERTY(QString StringValue READ StringValue WRITE SetStringValue)
    Q_PROPERTY(int IntegerValue READ IntegerValue)
    Q_PROPERTY(qint64 DateValue READ DateValue WRITE SetDateValue)

public:
    explicit TEnhEdit(QWidget* parent = nullptr);

    tEnhEditProperties* CheckProperties() const { return checkProperties_; }

    // Completes and checks the text, applies the error actions, shows the result; true when valid.
    bool Validate();
    bool IsValid() const { return isValid_; }
    bool IsEmpty() const { return isEmpty_; }
    void Clear();

    // The text after Validate when it is valid, else the empty text. Writing sets and completes the
    // text and counts it as valid.
    QString StringValue();
    void SetStringValue(const QString& value);
    // In cInteger mode the valid number (thousands separators left out), else 0.
    int IntegerValue();
    // In cDate mode the valid date as milliseconds since 30.12.1899, else 0. Writing 0 or less
    // empties the text.
    qint64 DateValue();
    void SetDateValue(qint64 value);

    bool ButtonVisible() const { return button_ != nullptr; }
    void SetButtonVisible(bool visible);
    // The embedded button and Ctrl+Enter still work while the edit is read-only.
    bool ButtonNeverReadOnly() const { return buttonNeverReadOnly_; }
    void SetButtonNeverReadOnly(bool value) { buttonNeverReadOnly_ = value; }
    QString ButtonCaption() const;
    void SetButtonCaption(const QString& caption);
    // The embedded button, nullptr while it is hidden.
    QToolButton* EmbeddedButton() const { return button_; }
    // Calls OnButtonClick; without a handler a cDate box opens its calendar.
    void ButtonClick();
    // cDate mode: opens the calendar below the box on the box's date (today when empty or invalid).
    void ShowCalendar();
    // The calendar popup, nullptr until it is first opened.
    tCalendarPopUpWindow* CalendarPopup() const { return calendarPopup_; }

signals:
    // Enter ('\r'), Ctrl+Enter ('\n') or Esc (27) was typed.
    void OnSpecialKey(QChar key);
    // The edit is being left with a valid content; a handler may set ok to false to make it invalid.
    void OnBeforeExitCheck(bool& ok);
    // The text changed from empty to non-empty or back.
    void OnEmptyChange();
    void OnButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool IsNumberMode() const;
    void ShowWithoutThousandSeparators();
    void CtrlEnter();
    void TypeText(const QString& typed);
    // Checks the text as the box is left; false when the box keeps the focus (eDoNotExit).
    bool LeaveCheck();
    void TextChanged();
    QRect ClientRect() const;
    void PlaceButton();
    void DateChosen();

    tEnhEditProperties* checkProperties_;
    bool isValid_ = true;
    bool isEmpty_ = true;
    bool buttonNeverReadOnly_ = false;
    // From the first focus-in until the focus moves to another control of the window. A focus-out
    // without a focus-in before it (another box taking the focus back at once) checks nothing.
    bool hasEntered_ = false;
    QWidget* buttonContainer_ = nullptr;
    QToolButton* button_ = nullptr;
    // A child window of the box, freed with it.
    tCalendarPopUpWindow* calendarPopup_ = nullptr;
};

} // namespace barvik
