/*
 * Drives the calendar popup through real key, mouse and activation events. A pick with Return or a
 * click on a day emits OnSelect once and hides the popup. Esc, the close box or loss of activation
 * hide it without a report and keep the old date. The tests also check placement inside an area
 * set by SetScreenArea, that the popup follows its calendar's size, and how a TEnhEdit in date
 * mode opens, reuses and fills from its calendar popup. init builds a fresh, shown EditWindow
 * fixed at kNow, and cleanup destroys it, so each slot starts from the same form.
 */
#include "controls/CheckEdit.h"
#include "controls/LumoDtCal.h"
#include "controls/PopUp.h"
#include "support/EditWindow.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace barvik;

namespace {

// The fixed "now" handed to the form, so "today" in these tests is 15.06.2024.
const DateTimeParts kNow{2024, 6, 15, 7, 5, 0, 0};

// Builds a date with no time part through DateOf.
TDateTime D(int year, int month, int day) { return DateOf(year, month, day); }

} // namespace

// The calendar popup's states, its place beside the anchor, and its use by a date box.
class CalendarPopupTest : public QObject {
    Q_OBJECT

private:
    // Owns the form; edit_ and next_ point into it and are dangling once cleanup resets it.
    std::unique_ptr<test::EditWindow> form_;
    TEnhEdit* edit_ = nullptr;
    QLineEdit* next_ = nullptr;

    // next_ is the popup's anchor, and the popup is not deleted here. The date is set before Popup
    // so that the calendar opens on it.
    tCalendarPopUpWindow* OpenPopup(TDateTime date)
    {
        auto* popup = new tCalendarPopUpWindow(next_);
        popup->SetSelectedDate(date);
        popup->Popup();
        return popup;
    }
    // Sends the deactivation straight to the widget, so loss of activation is tested without
    // another window having to take it.
    void Deactivate(QWidget* widget)
    {
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(widget, &deactivate);
    }

private slots:
    void init()
    {
        form_ = std::make_unique<test::EditWindow>(kNow);
        edit_ = form_->edit;
        next_ = form_->next;
        // A form that cannot be shown fails the slot before it runs.
        QVERIFY(form_->Show());
    }
    void cleanup()
    {
        form_.reset();
    }

    void PickReportsOnceAndHides()
    {
        tCalendarPopUpWindow* popup = OpenPopup(D(2024, 3, 10));
        QSignalSpy selects(popup, &TPopUpWindow::OnSelect);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->Calendar()->Date(), D(2024, 3, 10));
        // A shown popup counts as cancelled until a day is picked.
        QVERIFY(popup->Cancelled());
        // Right moves to the 11th and Return picks it.
        QTest::keyClick(popup->Calendar(), Qt::Key_Right);
        QTest::keyClick(popup->Calendar(), Qt::Key_Return);
        QCOMPARE(selects.count(), 1);
        QCOMPARE(popup->SelectedDate(), D(2024, 3, 11));
        QVERIFY(!popup->isVisible());
        // The select count stays at 1, so closing twice does not report twice.
        popup->close(); // a second close of the same showing
        QCOMPARE(selects.count(), 1);

        // Shown again it opens on its date and may report again.
        popup->Popup();
        QCOMPARE(popup->Calendar()->Date(), D(2024, 3, 11));
        // The click lands in the middle of the 20th's cell, computed from the calendar's own areas
        // and metrics.
        const TCalendarRect day = CellRect(popup->Calendar()->Areas(), popup->Calendar()->Metrics(),
                                           CellOfDate(D(2024, 3, 20), 1));
        const QPoint at{(day.Left + day.Right) / 2, (day.Top + day.Bottom) / 2};
        QTest::mouseClick(popup->Calendar(), Qt::LeftButton, {}, at);
        QCOMPARE(selects.count(), 2);
        QCOMPARE(popup->SelectedDate(), D(2024, 3, 20));
    }

    // Each row chooses one of the three ways to dismiss the popup, numbered 0 to 2.
    void CancelReportsNothing_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Esc") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("loss of activation") << 2;
    }
    void CancelReportsNothing()
    {
        QFETCH(int, way);
        tCalendarPopUpWindow* popup = OpenPopup(D(2024, 3, 10));
        QSignalSpy selects(popup, &TPopUpWindow::OnSelect);
        QTest::keyClick(popup->Calendar(), Qt::Key_Down); // moved, but not picked
        if (way == 0) {
            QTest::keyClick(popup->Calendar(), Qt::Key_Escape);
        } else if (way == 1) {
            const TCalendarRect box = popup->Calendar()->Areas().CloseBox;
            QTest::mouseClick(popup->Calendar(), Qt::LeftButton, {}, {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2});
        } else {
            Deactivate(popup);
        }
        QVERIFY(!popup->isVisible());
        QCOMPARE(selects.count(), 0);
        QCOMPARE(popup->SelectedDate(), D(2024, 3, 10));
    }

    void OpensBelowItsAnchorOrAboveNearTheBottomAndPulledInAtTheRight()
    {
        auto* popup = new tCalendarPopUpWindow(next_);
        const QPoint anchorTop = next_->mapToGlobal(QPoint(0, 0));
        const int anchorBottom = anchorTop.y() + next_->height();
        // Room below: just below the anchor, on its left edge.
        popup->SetScreenArea(QRect(0, 0, 2000, 2000));
        popup->PlaceAt(0, next_->height());
        QCOMPARE(popup->pos(), QPoint(anchorTop.x(), anchorBottom));
        // A screen that ends just below the anchor and just right of its left edge.
        popup->SetScreenArea(QRect(anchorTop.x() - 300, anchorTop.y() - 300, 350, 300 + next_->height() + 10));
        popup->PlaceAt(0, next_->height());
        QCOMPARE(popup->pos(), QPoint(anchorTop.x() + 50 - popup->width(), anchorTop.y() - popup->height()));
    }

    void KeepsTheCalendarsSizeWhenItsFontChanges()
    {
        tCalendarPopUpWindow* popup = OpenPopup(D(2024, 3, 10));
        QFont larger = popup->Calendar()->font();
        larger.setPixelSize(30);
        popup->Calendar()->setFont(larger);
        QVERIFY(popup->Calendar()->width() > 300);
        // At a 30 pixel font the calendar grows past 300 pixels, and the popup window must take
        // exactly its size.
        QCOMPARE(popup->size(), popup->Calendar()->size());
        popup->close();
    }

    // A popup made with a null anchor has no widget to sit beside and shows at a fixed point.
    void UnanchoredPopupKeepsItsPlace()
    {
        TPopUpWindow popup(nullptr);
        popup.Popup();
        QCOMPARE(popup.pos(), QPoint(316, 266));
        popup.close();
    }

    void DateBoxOpensItsCalendarAndTakesThePickedDay()
    {
        edit_->CheckProperties()->SetCheckMode(cDate);
        edit_->SetButtonVisible(true);
        edit_->setFocus(Qt::TabFocusReason);
        edit_->setText(QStringLiteral("31.01.2024"));
        // With the button visible, Ctrl+Return opens the calendar on the edit's date.
        QTest::keyClick(edit_, Qt::Key_Return, Qt::ControlModifier);
        tCalendarPopUpWindow* popup = edit_->CalendarPopup();
        QVERIFY(popup != nullptr);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->Calendar()->Date(), D(2024, 1, 31));
        // The popup opens directly below the edit, aligned with its left edge.
        QCOMPARE(popup->pos(), edit_->mapToGlobal(QPoint(0, edit_->height())));
        // PageDown from 31 January lands on 29 February 2024, the last day of that month in a leap
        // year.
        QTest::keyClick(popup->Calendar(), Qt::Key_PageDown);
        QTest::keyClick(popup->Calendar(), Qt::Key_Return);
        QVERIFY(!popup->isVisible());
        QCOMPARE(edit_->text(), QStringLiteral("29.02.2024"));
        // The focus comes back asynchronously, so the check retries until it holds.
        QTRY_VERIFY(edit_->hasFocus());

        // Cancelled: the box keeps its text. Empty or invalid: the calendar opens on today.
        edit_->ButtonClick();
        QTest::keyClick(popup->Calendar(), Qt::Key_Down);
        QTest::keyClick(popup->Calendar(), Qt::Key_Escape);
        QCOMPARE(edit_->text(), QStringLiteral("29.02.2024"));
        edit_->setText(QString());
        edit_->ButtonClick();
        // Empty text opens the calendar on kNow's day.
        QCOMPARE(popup->Calendar()->Date(), D(2024, 6, 15));
        popup->close();
        edit_->setText(QStringLiteral("abc")); // pasted, no date
        edit_->ButtonClick();
        // Invalid text also opens on today, and the edit hands back the popup it made before.
        QCOMPARE(edit_->CalendarPopup(), popup); // reused
        QCOMPARE(popup->Calendar()->Date(), D(2024, 6, 15));
        popup->close();
    }

    void ButtonHandlerOrOtherModeOpensNoCalendar()
    {
        edit_->SetButtonVisible(true);
        // In the default mode the button creates no calendar.
        edit_->ButtonClick(); // cNone
        QVERIFY(edit_->CalendarPopup() == nullptr);
        edit_->CheckProperties()->SetCheckMode(cDate);
        int handled = 0;
        // A connected OnButtonClick handler takes the click, so even in date mode no calendar is
        // created.
        connect(edit_, &TEnhEdit::OnButtonClick, this, [&handled] { ++handled; });
        edit_->ButtonClick();
        QCOMPARE(handled, 1);
        QVERIFY(edit_->CalendarPopup() == nullptr);
    }
};

QTEST_MAIN(CalendarPopupTest)
#include "CalendarPopupTest.moc"
