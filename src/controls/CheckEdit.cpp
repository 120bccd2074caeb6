#include "controls/CheckEdit.h"

#include "controls/CalendarDates.h"
#include "controls/PopUp.h"
#include "controls/QtText.h"

#include "platform/DateTimeParsing.h"
#include "platform/FormatSettings.h"
#include "platform/TextUtils.h"
#include "platform/UserInterface.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QStyle>
#include <QStyleOptionFrame>

namespace barvik {
namespace {

bool IsEnterKey(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

// Ctrl alone with Insert or the period key fills in the current date or time.
bool IsFillInKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::ControlModifier &&
           (event->key() == Qt::Key_Insert ||
            (event->key() == Qt::Key_Period && !(event->modifiers() & Qt::KeypadModifier)));
}

// Focus that moves to another window or to a context menu does not leave the box: the user comes
// back to it as it was, and nothing is checked in between.
bool LeavesTheBox(const QFocusEvent* event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

// Swallows one click of the mouse, from its press to its release, wherever it goes. A box that takes
// the focus back from a click puts one in the way of that click, so that the button clicked beside
// an invalid entry does not run.
class ClickSwallower : public QObject {
public:
    explicit ClickSwallower(QObject* parent) : QObject(parent) { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

TEnhEdit::TEnhEdit(QWidget* parent) : QLineEdit(parent), checkProperties_(new tEnhEditProperties(this))
{
    isEmpty_ = text().isEmpty();
    connect(this, &QLineEdit::textChanged, this, &TEnhEdit::TextChanged);
}

bool TEnhEdit::IsNumberMode() const
{
    const tCheckMode mode = checkProperties_->CheckMode();
    return mode == cInteger || mode == cReal;
}

bool TEnhEdit::Validate()
{
    const std::string current = FromQt(text());
    const TValidation result = ValidateText(current, checkProperties_->Rules(), FormatSettings(), NowParts());
    isEmpty_ = current.empty();
    if (!result.Valid && checkProperties_->ErrorAction().Contains(eBeep))
        CurrentUserInterface().Beep(BeepKind::Critical);
    if (result.Text != current)
        setText(ToQt(result.Text));
    isValid_ = result.Valid;
    return isValid_;
}

void TEnhEdit::Clear()
{
    isValid_ = checkProperties_->EmptyIsValid();
    isEmpty_ = true;
    clear();
}

QString TEnhEdit::StringValue() { return Validate() ? text() : QString(); }

void TEnhEdit::SetStringValue(const QString& value)
{
    setText(value);
    if (checkProperties_->CheckMode() != cNone)
        Validate();
    isEmpty_ = text().isEmpty();
    isValid_ = true;
}

int TEnhEdit::IntegerValue()
{
    if (checkProperties_->CheckMode() != cInteger || !Validate() || text().isEmpty())
        return 0;
    return StrToIntDef(WithoutThousandSeparators(FromQt(text()), FormatSettings()), 0);
}

qint64 TEnhEdit::DateValue()
{
    if (checkProperties_->CheckMode() != cDate || !Validate() || text().isEmpty())
        return 0;
    const auto date = TryStrToDate(FromQt(text()), FormatSettings(), NowParts());
    return date ? EncodeDateTime(*date) : 0;
}

void TEnhEdit::SetDateValue(qint64 value)
{
    if (checkProperties_->CheckMode() != cDate)
        return;
    setText(value > 0 ? ToQt(FormatDateTime(FormatSettings().ShortDateFormat, DecodeDateTime(value))) : QString());
    isEmpty_ = text().isEmpty();
    isValid_ = true;
}

void TEnhEdit::ShowWithoutThousandSeparators()
{
    const QString bare = ToQt(WithoutThousandSeparators(FromQt(text()), FormatSettings()));
    if (bare != text())
        setText(bare);
}

void TEnhEdit::keyPressEvent(QKeyEvent* event)
{
    const bool ctrlEnter = IsEnterKey(event) && (event->modifiers() & Qt::ControlModifier);
    if (isReadOnly()) {
        if (ctrlEnter && buttonNeverReadOnly_ && ButtonVisible())
            CtrlEnter();
        else
            QLineEdit::keyPressEvent(event); // selecting and copying
        return;
    }
    if (ctrlEnter) {
        CtrlEnter();
        emit OnSpecialKey(QLatin1Char('\n'));
        return;
    }
    if (IsEnterKey(event) || event->key() == Qt::Key_Escape) {
        emit OnSpecialKey(QChar(IsEnterKey(event) ? '\r' : '\x1b'));
        QLineEdit::keyPressEvent(event); // the dialog's default or cancel button still answers
        return;
    }
    if (IsFillInKey(event)) {
        if (const auto now = CurrentDateTimeText(checkProperties_->CheckMode(), FormatSettings(), NowParts())) {
            setText(ToQt(*now));
            return;
        }
    }
    const QString typed = event->text();
    // Shortcuts (copy, paste, cut, undo, select all) and editing keys pass unfiltered; pasted text
    // is checked when the box is left. Ctrl with Alt is how some keyboards type a character (AltGr),
    // which the filter sees like any other.
    const bool shortcut = (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier);
    if (shortcut || typed.isEmpty() || !typed.front().isPrint()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    TypeText(typed);
}

// Text composed by an input method or a compose sequence ("^" then "2" gives "²") is typed through
// the filter like keys; what is still being composed shows as usual.
void TEnhEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (isReadOnly() || event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    const QString committed = event->commitString();
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&composing);
    TypeText(committed);
}

void TEnhEdit::TypeText(const QString& typed)
{
    for (const char32_t character : typed.toUcs4()) {
        const QString key = QString::fromUcs4(&character, 1);
        const std::string current = FromQt(text());
        std::string changed = current;
        const TFilterVerdict verdict =
            FilterChar(checkProperties_->CheckMode(), FromQt(key), changed, FormatSettings(), NowParts());
        if (changed != current)
            setText(ToQt(changed));
        if (verdict == TFilterVerdict::Accepted)
            insert(key); // replaces the selection
        else if (verdict == TFilterVerdict::Rejected)
            CurrentUserInterface().Beep(BeepKind::Default);
    }
}

void TEnhEdit::CtrlEnter()
{
    if (checkProperties_->CheckOnEnter() && !Validate())
        return;
    if (button_ != nullptr) {
        button_->click();
    } else if (QAbstractButton* enterButton = checkProperties_->EnterButton()) {
        try {
            enterButton->click();
        } catch (const std::exception& e) {
            CurrentUserInterface().ShowError(e.what());
        }
    }
    // The focus stays here, so the user goes on with the bare number.
    if (IsNumberMode() && checkProperties_->Separator())
        ShowWithoutThousandSeparators();
}

void TEnhEdit::focusInEvent(QFocusEvent* event)
{
    if (!hasEntered_) {
        hasEntered_ = true;
        if (IsNumberMode())
            ShowWithoutThousandSeparators();
    }
    QLineEdit::focusInEvent(event);
}

void TEnhEdit::focusOutEvent(QFocusEvent* event)
{
    if (LeavesTheBox(event) && hasEntered_) {
        hasEntered_ = false;
        // The press that took the focus is still being delivered: its click goes nowhere.
        if (!LeaveCheck() && event->reason() == Qt::MouseFocusReason && QGuiApplication::mouseButtons() != Qt::NoButton)
            new ClickSwallower(this);
    }
    QLineEdit::focusOutEvent(event);
}

bool TEnhEdit::LeaveCheck()
{
    Validate();
    if (isValid_ && isSignalConnected(QMetaMethod::fromSignal(&TEnhEdit::OnBeforeExitCheck))) {
        bool ok = isValid_;
        emit OnBeforeExitCheck(ok);
        isValid_ = ok;
    }
    if (isValid_ || !checkProperties_->ErrorAction().Contains(eDoNotExit))
        return true;
    setFocus(Qt::OtherFocusReason);
    return false;
}

void TEnhEdit::TextChanged()
{
    const bool empty = text().isEmpty();
    if (empty == isEmpty_)
        return;
    isEmpty_ = empty;
    emit OnEmptyChange();
}

void TEnhEdit::SetButtonVisible(bool visible)
{
    if (visible == ButtonVisible())
        return;
    if (!visible) {
        delete buttonContainer_;
        buttonContainer_ = nullptr;
        button_ = nullptr;
        setTextMargins(0, 0, 0, 0);
        return;
    }
    buttonContainer_ = new QWidget(this);
    button_ = new QToolButton(buttonContainer_);
    button_->setAutoRaise(true);
    // Tab reaches it after the box; a click leaves the focus where it is.
    button_->setFocusPolicy(Qt::TabFocus);
    button_->setCursor(Qt::PointingHandCursor);
    button_->setText(QStringLiteral("..."));
    connect(button_, &QToolButton::clicked, this, &TEnhEdit::ButtonClick);
    PlaceButton();
    buttonContainer_->show();
}

QString TEnhEdit::ButtonCaption() const { return button_ != nullptr ? button_->text() : QStringLiteral("..."); }

void TEnhEdit::SetButtonCaption(const QString& caption)
{
    if (button_ != nullptr)
        button_->setText(caption);
}

void TEnhEdit::ButtonClick()
{
    if (isReadOnly() && !buttonNeverReadOnly_)
        return;
    if (isSignalConnected(QMetaMethod::fromSignal(&TEnhEdit::OnButtonClick)))
        emit OnButtonClick();
    else if (checkProperties_->CheckMode() == cDate)
        ShowCalendar();
}

void TEnhEdit::ShowCalendar()
{
    if (checkProperties_->CheckMode() != cDate)
        return;
    if (calendarPopup_ == nullptr) {
        calendarPopup_ = new tCalendarPopUpWindow(this);
        connect(calendarPopup_, &TPopUpWindow::OnSelect, this, &TEnhEdit::DateChosen);
    }
    const qint64 date = DateValue();
    calendarPopup_->SetSelectedDate(date > 0 ? date : WholeDay(Now()));
    calendarPopup_->Popup();
}

void TEnhEdit::DateChosen()
{
    SetDateValue(calendarPopup_->SelectedDate());
    activateWindow();
    setFocus(Qt::PopupFocusReason);
}

// The area inside the box's frame.
QRect TEnhEdit::ClientRect() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this) : 0;
    return rect().adjusted(frame, frame, -frame, -frame);
}

// A square at the right end of the client area; the text stops one pixel before it.
void TEnhEdit::PlaceButton()
{
    if (button_ == nullptr)
        return;
    const QRect client = ClientRect();
    const int side = client.height();
    buttonContainer_->setGeometry(client.right() + 1 - side, client.top(), side, side);
    button_->setGeometry(0, 0, side, side);
    setTextMargins(0, 0, side + 1, 0);
}

void TEnhEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceButton();
}

void TEnhEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        PlaceButton();
}

} // namespace barvik
