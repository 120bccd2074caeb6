/*
 * Checks TEnhEdit's own widget behaviour through simulated key, clipboard, input-method and focus
 * events. Typed characters are filtered by the check mode, each refused one beeps, pasted text is
 * checked only when the edit is left, and leaving completes, keeps or clears the entry according
 * to the error action. eDoNotExit keeps the focus and swallows clicks elsewhere while the text is
 * invalid, and Ctrl key combinations fill in the current time or press a button. The form's
 * RecordingUserInterface collects beeps for comparison. init builds a fresh form fixed at kNow,
 * sets the long time format, shows the form and focuses the edit, so each slot starts focused with
 * empty text.
 */
#include "controls/CheckEdit.h"
#include "support/EditWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace barvik;

namespace {

// Fixed at 07:05 on 15.06.2024; the Ctrl+. and Ctrl+Insert rows and date completion depend on it.
const DateTimeParts kNow{2024, 6, 15, 7, 5, 0, 0};

} // namespace

// What only the widget does: keys, focus, the embedded button. The rules themselves are checked by
// the tables of CheckEditRulesTest.
class EnhEditTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::EditWindow> form_;
    TEnhEdit* edit_ = nullptr;
    QLineEdit* next_ = nullptr; // where the focus goes when the edit is left
    // Points into form_; its beep list holds only the beeps raised in the current slot.
    test::RecordingUserInterface* ui_ = nullptr;

    // Focuses by Tab reason, as a user would. The QVERIFY here returns only from this helper, not
    // from the slot.
    void Enter()
    {
        edit_->setFocus(Qt::TabFocusReason);
        QVERIFY(edit_->hasFocus());
    }
    // Processes events after the focus move, so the edit's exit check has run before the caller
    // asserts.
    void Leave()
    {
        next_->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    void Mode(tCheckMode mode) { edit_->CheckProperties()->SetCheckMode(mode); }

private slots:
    void init()
    {
        form_ = std::make_unique<test::EditWindow>(kNow);
        // This format makes the cTime row below show "07:05:00".
        FormatSettings().LongTimeFormat = "hh:nn:ss";
        edit_ = form_->edit;
        next_ = form_->next;
        ui_ = &form_->ui;
        QVERIFY(form_->Show());
        Enter();
    }

    void cleanup()
    {
        form_.reset();
    }

    void typedKeysAreFilteredAndRefusedOnesBeep()
    {
        Mode(cInteger);
        // The letter and the second minus are refused, one Default beep each, and the rest stays
        // in order.
        QTest::keyClicks(edit_, "1a-2-");
        QCOMPARE(edit_->text(), QStringLiteral("1-2"));
        QCOMPARE(ui_->beeps, (std::vector<BeepKind>{BeepKind::Default, BeepKind::Default}));
    }

    void plusAndMinusStepTheDateWithoutBeeping()
    {
        Mode(cDate);
        edit_->setText(QStringLiteral("28.02.2024"));
        // '+' steps forward one day: 28.02.2024 becomes 29.02, since 2024 is a leap year.
        QTest::keyClick(edit_, '+');
        QCOMPARE(edit_->text(), QStringLiteral("29.02.2024"));
        // From 29.02: + gives 01.03, + gives 02.03, - gives back 01.03.
        QTest::keyClicks(edit_, "++-");
        QCOMPARE(edit_->text(), QStringLiteral("01.03.2024"));
        QVERIFY(ui_->beeps.empty());
        edit_->clear();
        // With empty text there is no date to step, so '+' changes nothing and beeps once.
        QTest::keyClick(edit_, '+');
        QCOMPARE(edit_->text(), QString());
        QCOMPARE(ui_->beeps.size(), std::size_t{1});
    }

    void backspaceOverASelectionRemovesOnlyTheSelection()
    {
        Mode(cInteger);
        QTest::keyClicks(edit_, "12345");
        // Selects "34"; Backspace then removes both characters instead of only the one before the
        // cursor.
        edit_->setSelection(2, 2);
        QTest::keyClick(edit_, Qt::Key_Backspace);
        QCOMPARE(edit_->text(), QStringLiteral("125"));
    }

    // Without eClearField the invalid pasted text stays after leaving; with it, the field is
    // emptied.
    void pastedTextIsNotFilteredButCheckedOnLeaving_data()
    {
        QTest::addColumn<bool>("clearField");
        QTest::addColumn<QString>("textAfterLeaving");
        QTest::newRow("kept") << false << QStringLiteral("12a");
        QTest::newRow("eClearField") << true << QString();
    }
    void pastedTextIsNotFilteredButCheckedOnLeaving()
    {
        QFETCH(bool, clearField);
        QFETCH(QString, textAfterLeaving);
        Mode(cInteger);
        if (clearField)
            edit_->CheckProperties()->SetErrorAction({eClearField});
        QGuiApplication::clipboard()->setText(QStringLiteral("12a"));
        // Ctrl+V bypasses the key filter: the letter goes in and nothing beeps.
        QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit_->text(), QStringLiteral("12a"));
        QVERIFY(ui_->beeps.empty());
        Leave();
        QVERIFY(!edit_->IsValid());
        QCOMPARE(edit_->text(), textAfterLeaving);
    }

    void failedCheckBeepsCriticalWithEBeep()
    {
        // "2500" is not a valid hour and minute, so leaving with eBeep gives a single Critical
        // beep.
        Mode(cHHMM);
        edit_->CheckProperties()->SetErrorAction({eBeep});
        QTest::keyClicks(edit_, "2500");
        Leave();
        QCOMPARE(ui_->beeps, std::vector<BeepKind>{BeepKind::Critical});
    }

    void leavingCompletesTheEntry_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("valid");
        // "0501" completes to day and month, and the year is taken from kNow.
        QTest::newRow("date") << int(cDate) << "0501" << "05.01.2024" << true;
        // cTime does not complete "930", and the entry stays invalid.
        QTest::newRow("time without separator") << int(cTime) << "930" << "930" << false;
        // cHHMM pads "930" to 09:30.
        QTest::newRow("hours and minutes") << int(cHHMM) << "930" << "09:30" << true;
        // 24:00 is shown formatted but counts as invalid.
        QTest::newRow("24:00") << int(cHHMM) << "2400" << "24:00" << false;
        // A duration keeps its sign: -130 becomes -01:30.
        QTest::newRow("duration") << int(cHHMMDuration) << "-130" << "-01:30" << true;
    }
    void leavingCompletesTheEntry()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, valid);
        Mode(static_cast<tCheckMode>(mode));
        QTest::keyClicks(edit_, typed);
        Leave();
        QCOMPARE(edit_->text(), shown);
        QCOMPARE(edit_->IsValid(), valid);
    }

    void doNotExitKeepsTheFocusInAnInvalidEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("veto");
        QTest::addColumn<bool>("focusKept");
        // Invalid text keeps the focus in the edit.
        QTest::newRow("invalid") << "12-" << false << true;
        QTest::newRow("valid") << "12" << false << false;
        QTest::newRow("empty") << "" << false << false;
        // A valid value is kept in the edit when the OnBeforeExitCheck handler clears ok.
        QTest::newRow("valid, vetoed") << "12" << true << true;
    }
    void doNotExitKeepsTheFocusInAnInvalidEdit()
    {
        QFETCH(QString, typed);
        QFETCH(bool, veto);
        QFETCH(bool, focusKept);
        Mode(cInteger);
        edit_->CheckProperties()->SetEmptyIsValid(false);
        edit_->CheckProperties()->SetErrorAction({eDoNotExit});
        // Setting eDoNotExit after SetEmptyIsValid(false) leaves EmptyIsValid true, which is why
        // the empty row may leave.
        QVERIFY(edit_->CheckProperties()->EmptyIsValid());
        // The handler gets ok by reference; setting it false vetoes leaving.
        connect(edit_, &TEnhEdit::OnBeforeExitCheck, this, [veto](bool& ok) { ok = !veto; });
        QTest::keyClicks(edit_, typed);
        Leave();
        QCOMPARE(edit_->hasFocus(), focusKept);
        QCOMPARE(next_->hasFocus(), !focusKept);
        QCOMPARE(edit_->text(), typed);
    }

    // Ways a wrong value used to get past the box; each row reproduces one.
    void noWayAroundTheBox_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("beeps");
        QTest::newRow("a button clicked beside an invalid box that keeps the focus")
            << int(cInteger) << "12-" << "click" << "12" << true << 0;
        // A compose commit of ² is refused in integer mode: one beep, and the text stays "1".
        QTest::newRow("a compose sequence: ^ then 2 gives \u00b2") << int(cInteger) << "1" << "compose" << "1" << true << 1;
        // The committed "ab3" is filtered character by character: two beeps for the letters, and
        // the 3 is kept.
        QTest::newRow("an input method commits letters and a digit") << int(cInteger) << "1" << "input method" << "13" << true << 2;
        // A Ctrl+Alt key that produces ² is filtered like a typed key.
        QTest::newRow("AltGr (Ctrl+Alt) with 2 gives \u00b2") << int(cInteger) << "1" << "ctrl+alt" << "1" << true << 1;
        // Switching from cNone to cInteger empties text that fails the new mode, without a beep.
        QTest::newRow("a mode in which the text fails empties it") << int(cNone) << "abc" << "mode" << "" << true << 0;
    }

    void noWayAroundTheBox()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QString, way);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, beeps);
        Mode(static_cast<tCheckMode>(mode));
        // eDoNotExit is set for all rows, so that the click row has an invalid box that holds the
        // focus.
        edit_->CheckProperties()->SetErrorAction({eDoNotExit});
        QTest::keyClicks(edit_, typed);
        auto* button = new QPushButton(QStringLiteral("OK"), form_->Window());
        form_->Window()->layout()->addWidget(button);
        button->show();
        QSignalSpy clicks(button, &QPushButton::clicked);
        // Beeps from typing are dropped, so only those caused by each way are counted.
        ui_->beeps.clear();
        if (way == "click") {
            // With "12-" invalid, the click does not take the focus and the button does not fire.
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(edit_->hasFocus());
            QCOMPARE(clicks.count(), 0);
            // While the text is still invalid, this click is swallowed as well.
            QTest::mouseClick(button, Qt::LeftButton); // the next click is the user's again
            QCOMPARE(clicks.count(), 0);
            // Removing the minus leaves a valid "12", so the next click reaches the button.
            QTest::keyClick(edit_, Qt::Key_Backspace); // mended
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(clicks.count(), 1);
        } else if (way == "compose" || way == "input method") {
            // The event carries only a commit string, as an input method would deliver it.
            QInputMethodEvent composed;
            composed.setCommitString(way == "compose" ? QStringLiteral("\u00b2") : QStringLiteral("ab3"));
            QApplication::sendEvent(edit_, &composed);
        } else if (way == "ctrl+alt") {
            // The key is Key_2, but the text it carries is ².
            QKeyEvent altGr(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("\u00b2"));
            QApplication::sendEvent(edit_, &altGr);
        } else {
            // The mode is changed with "abc" already in the edit.
            Mode(cInteger);
        }
        QCOMPARE(edit_->text(), text);
        QCOMPARE(edit_->IsValid(), valid);
        QCOMPARE(int(ui_->beeps.size()), beeps);
    }

    void focusOnAnotherWindowLeavesTheEditAlone()
    {
        Mode(cInteger);
        edit_->CheckProperties()->SetErrorAction({eClearField});
        QTest::keyClicks(edit_, "12-");
        // A focus loss caused by another window becoming active runs no exit check, so the invalid
        // text survives.
        QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(edit_, &deactivated);
        QCOMPARE(edit_->text(), QStringLiteral("12-"));
        // A real move within the window does run the check, and eClearField empties the edit.
        Leave();
        QCOMPARE(edit_->text(), QString());
    }

    void separatorsShowOnlyWhileTheEditIsLeft()
    {
        Mode(cInteger);
        // Group separators appear only when the edit is left; IntegerValue ignores them and they
        // disappear on re-entering.
        edit_->CheckProperties()->SetSeparator(true);
        QTest::keyClicks(edit_, "1234567");
        QCOMPARE(edit_->IntegerValue(), 1234567);
        Leave();
        // Dots are inserted every three digits from the right.
        QCOMPARE(edit_->text(), QStringLiteral("1.234.567"));
        QCOMPARE(edit_->IntegerValue(), 1234567);
        Enter();
        QCOMPARE(edit_->text(), QStringLiteral("1234567"));
        edit_->CheckProperties()->SetSeparator(false);
        // With separators off, dots set from code stay in the text, and IntegerValue still reads
        // 1234567.
        edit_->setText(QStringLiteral("1.234.567"));
        QCOMPARE(edit_->IntegerValue(), 1234567);
        QCOMPARE(edit_->text(), QStringLiteral("1.234.567"));
    }

    void ctrlEnterClicksOnlyWhenValid_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<bool>("checkOnEnter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("clicks");
        // Embedded rows route OnButtonClick to the push button; EnterButton rows register it
        // through SetEnterButton.
        QTest::newRow("embedded, valid") << true << true << "12" << 1;
        QTest::newRow("embedded, invalid") << true << true << "12-" << 0;
        QTest::newRow("EnterButton, valid") << false << true << "12" << 1;
        QTest::newRow("EnterButton, invalid") << false << true << "12-" << 0;
        // With CheckOnEnter off, even invalid text presses the button.
        QTest::newRow("EnterButton, unchecked") << false << false << "12-" << 1;
    }
    void ctrlEnterClicksOnlyWhenValid()
    {
        QFETCH(bool, embedded);
        QFETCH(bool, checkOnEnter);
        QFETCH(QString, typed);
        QFETCH(int, clicks);
        Mode(cInteger);
        edit_->CheckProperties()->SetCheckOnEnter(checkOnEnter);
        QPushButton enterButton;
        QSignalSpy spy(&enterButton, &QPushButton::clicked);
        if (embedded) {
            edit_->SetButtonVisible(true);
            connect(edit_, &TEnhEdit::OnButtonClick, &enterButton, &QPushButton::click);
        } else {
            edit_->CheckProperties()->SetEnterButton(&enterButton);
        }
        QSignalSpy specialKeys(edit_, &TEnhEdit::OnSpecialKey);
        QTest::keyClicks(edit_, typed);
        QTest::keyClick(edit_, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(spy.count(), clicks);
        // Ctrl+Return is reported once as '\n' in every row, whether or not the button fired.
        QCOMPARE(specialKeys.count(), 1);
        QCOMPARE(specialKeys.at(0).at(0).value<QChar>(), QChar('\n'));
    }

    void enterButtonIsForgottenWhenDestroyed()
    {
        // Destroying the button resets EnterButton to null; the Ctrl+Return that follows must not
        // reach it.
        auto button = std::make_unique<QPushButton>();
        edit_->CheckProperties()->SetEnterButton(button.get());
        button.reset();
        QCOMPARE(edit_->CheckProperties()->EnterButton(), nullptr);
        QTest::keyClick(edit_, Qt::Key_Return, Qt::ControlModifier);
    }

    void enterAndEscapeAreSpecialKeys()
    {
        QSignalSpy specialKeys(edit_, &TEnhEdit::OnSpecialKey);
        // Plain Return reports '\r' and Escape reports 27; neither adds text.
        QTest::keyClick(edit_, Qt::Key_Return);
        QTest::keyClick(edit_, Qt::Key_Escape);
        QCOMPARE(specialKeys.count(), 2);
        QCOMPARE(specialKeys.at(0).at(0).value<QChar>(), QChar('\r'));
        QCOMPARE(specialKeys.at(1).at(0).value<QChar>(), QChar(27));
        QCOMPARE(edit_->text(), QString());
    }

    void ctrlPeriodAndCtrlInsertFillInNow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        // Ctrl+. and Ctrl+Insert write kNow in the format of the mode.
        QTest::newRow("hours and minutes") << int(cHHMM) << int(Qt::Key_Period) << "07:05";
        QTest::newRow("time") << int(cTime) << int(Qt::Key_Insert) << "07:05:00";
        QTest::newRow("date") << int(cDate) << int(Qt::Key_Period) << "15.06.2024";
        // Modes without a date or time keep the text "vorher".
        QTest::newRow("no check") << int(cNone) << int(Qt::Key_Period) << "vorher";
        QTest::newRow("integer") << int(cInteger) << int(Qt::Key_Insert) << "vorher";
    }
    void ctrlPeriodAndCtrlInsertFillInNow()
    {
        QFETCH(int, mode);
        QFETCH(int, key);
        QFETCH(QString, shown);
        Mode(static_cast<tCheckMode>(mode));
        edit_->setText(QStringLiteral("vorher"));
        QTest::keyClick(edit_, static_cast<Qt::Key>(key), Qt::ControlModifier);
        QCOMPARE(edit_->text(), shown);
    }

    void readOnlyEditTakesNoKeysButMayKeepItsButton()
    {
        edit_->SetButtonVisible(true);
        // A read-only edit ignores typing, Ctrl+Return and the button, so OnButtonClick stays at
        // 0.
        edit_->setReadOnly(true);
        QSignalSpy clicks(edit_, &TEnhEdit::OnButtonClick);
        QTest::keyClicks(edit_, "12");
        QTest::keyClick(edit_, Qt::Key_Return, Qt::ControlModifier);
        edit_->EmbeddedButton()->click();
        QCOMPARE(edit_->text(), QString());
        QCOMPARE(clicks.count(), 0);
        // After this, both Ctrl+Return and the button click reach OnButtonClick, giving two.
        edit_->SetButtonNeverReadOnly(true);
        QTest::keyClick(edit_, Qt::Key_Return, Qt::ControlModifier);
        edit_->EmbeddedButton()->click();
        QCOMPARE(clicks.count(), 2);
    }

    void embeddedButtonSitsRightOfTheTextAfterEveryResize()
    {
        edit_->SetButtonVisible(true);
        QToolButton* button = edit_->EmbeddedButton();
        QVERIFY(button != nullptr);
        QCOMPARE(edit_->ButtonCaption(), QStringLiteral("..."));
        // At each size the button is a square, inset by the frame width taken from its top offset,
        // and the right text margin is its width plus 1.
        for (const QSize size : {QSize(200, 24), QSize(320, 40)}) {
            edit_->resize(size);
            const QRect square(button->mapTo(edit_, QPoint(0, 0)), button->size());
            const int frame = square.top();
            QCOMPARE(square.width(), square.height());
            // The square's height is the edit's height minus twice the frame width.
            QCOMPARE(square.height(), size.height() - 2 * frame);
            QCOMPARE(square.right(), size.width() - 1 - frame);
            // The right margin keeps the text clear of the button.
            QCOMPARE(edit_->textMargins().right(), square.width() + 1);
            QCOMPARE(edit_->textMargins().left(), 0);
        }
        edit_->SetButtonCaption(QStringLiteral("…"));
        QCOMPARE(button->text(), QStringLiteral("…"));
        // Hiding the button deletes it and resets the text margins to zero.
        edit_->SetButtonVisible(false);
        QCOMPARE(edit_->EmbeddedButton(), nullptr);
        QCOMPARE(edit_->textMargins(), QMargins());
    }

    void emptyChangeFiresOnlyWhenEmptinessFlips()
    {
        // OnEmptyChange fires only when the edit turns between empty and non-empty.
        QSignalSpy flips(edit_, &TEnhEdit::OnEmptyChange);
        QTest::keyClicks(edit_, "ab");
        QCOMPARE(flips.count(), 1);
        QTest::keyClick(edit_, Qt::Key_Backspace);
        QCOMPARE(flips.count(), 1);
        // The second Backspace empties the edit and fires the second flip.
        QTest::keyClick(edit_, Qt::Key_Backspace);
        QCOMPARE(flips.count(), 2);
        QVERIFY(edit_->IsEmpty());
    }

    void valuesReadAndWrittenThroughTheMetaObject()
    {
        edit_->setText(QStringLiteral("abc"));
        // CheckProperties is reachable as a property holding a tEnhEditProperties pointer.
        QObject* properties = edit_->property("CheckProperties").value<tEnhEditProperties*>();
        QVERIFY(properties != nullptr);
        // Switching to date mode clears the text "abc", which is not a date.
        QVERIFY(properties->setProperty("CheckMode", QVariant::fromValue(cDate)));
        QCOMPARE(edit_->text(), QString());
        // StringValue set through the meta-object is completed just like typed input: "0501"
        // becomes 05.01.2024.
        QVERIFY(edit_->setProperty("StringValue", QStringLiteral("0501")));
        QCOMPARE(edit_->property("StringValue").toString(), QStringLiteral("05.01.2024"));
        // DateValue reads as the integer EncodeDateTime gives for that day.
        QCOMPARE(edit_->property("DateValue").toLongLong(), EncodeDateTime({2024, 1, 5}));
        edit_->SetDateValue(EncodeDateTime({2024, 6, 15}));
        QCOMPARE(edit_->text(), QStringLiteral("15.06.2024"));
        // A DateValue of 0 empties the text.
        edit_->SetDateValue(0);
        QCOMPARE(edit_->text(), QString());
        QVERIFY(edit_->setProperty("ButtonVisible", true));
        QVERIFY(edit_->EmbeddedButton() != nullptr);
    }

    void emptyIsValidFalseMakesTheEmptyEditInvalid()
    {
        Mode(cInteger);
        // Without eDoNotExit, SetEmptyIsValid(false) stays in force, so an edit left empty is
        // invalid.
        edit_->CheckProperties()->SetEmptyIsValid(false);
        Leave();
        QVERIFY(!edit_->IsValid());
        QCOMPARE(edit_->StringValue(), QString());
        // Clear empties the edit but does not make it valid again.
        edit_->Clear();
        QVERIFY(!edit_->IsValid());
        QVERIFY(edit_->IsEmpty());
    }
};

QTEST_MAIN(EnhEditTest)
#include "EnhEditTest.moc"
