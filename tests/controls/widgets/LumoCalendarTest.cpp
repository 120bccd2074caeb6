/*
 * Tests the TLumoCalendar widget by driving it like a user: key clicks, mouse presses, moves and
 * releases aimed at cell centres worked out from the widget's Areas, Metrics and CellOfDate, with
 * QSignalSpy counting the events it raises. Before each slot, init fixes the clock at 15 June 2024
 * 07:05 and builds and shows a new calendar. After each slot, cleanup destroys it and clears the
 * clock, so no state carries from one slot to the next. Painting is checked by rendering into
 * images and, for partial repaints, by PaintRecorder, which adds up the region of every paint
 * event through an event filter.
 */
#include "controls/LumoDtCal.h"
#include "platform/Error.h"

#include <QMenu>
#include <QSignalSpy>
#include <QtTest>
#include <map>

using namespace barvik;

namespace {

// Fields run year, month, day, hour, minute, second; init hands this to the calendar as the
// current time, so "today" in every test is 15 June 2024.
const DateTimeParts kNow{2024, 6, 15, 7, 5, 0, 0};

// Gives a whole day with no time part, so it can be compared directly with Date(), which drops the
// time (see StartsOnTodayAndKeepsWholeDays).
TDateTime D(int year, int month, int day) { return DateOf(year, month, day); }

// Integer midpoint of a rectangle, e.g. Left 10 and Right 31 give x 20; clicks aimed here land
// well inside a cell or button rather than on its border.
QPoint CentreOf(const TCalendarRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// Collects the region of every paint of a widget while it lives.
class PaintRecorder : public QObject {
public:
    // The filter is installed for the recorder's whole life and removed in the destructor, so only
    // paints that happen while the recorder is in scope are added.
    PaintRecorder(QWidget* widget, QRegion& painted) : widget_(widget), painted_(painted) { widget->installEventFilter(this); }
    ~PaintRecorder() override { widget_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::Paint)
            painted_ += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the paint go on to the widget as usual; the recorder only watches.
        return false;
    }

private:
    QWidget* widget_;
    // A reference to the caller's region, so the caller's QRegion must outlive the recorder.
    QRegion& painted_;
};

} // namespace

// The calendar's keys, mouse, events and painting; the date and layout rules behind them are
// checked by the tables of CalendarRulesTest.
class LumoCalendarTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt by init for every slot and destroyed by cleanup.
    std::unique_ptr<TLumoCalendar> calendar_;

    // The cell comes from the calendar's current start of week, so after SetStartOfWeek the same
    // date maps to another position; only dates in the month on display give a cell the widget
    // shows.
    QPoint CellCentre(TDateTime date) const
    {
        return CentreOf(CellRect(calendar_->Areas(), calendar_->Metrics(), CellOfDate(date, calendar_->StartOfWeek())));
    }
    // A press followed by a release at the same point; several actions (picking a day, the today
    // button, the close box) only take effect on the release.
    void Click(const QPoint& at)
    {
        QTest::mousePress(calendar_.get(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(calendar_.get(), Qt::LeftButton, {}, at);
    }

private slots:
    void init()
    {
        // The clock is set before the calendar is built, because a new calendar starts on today's
        // date.
        SetClock([] { return kNow; });
        calendar_ = std::make_unique<TLumoCalendar>();
        calendar_->show();
        // Waits until the window is on screen, so mouse coordinates and screen grabs refer to a
        // laid-out, painted widget.
        QVERIFY(QTest::qWaitForWindowExposed(calendar_.get()));
    }
    void cleanup()
    {
        // The widget goes first, then the clock is cleared with an empty function.
        calendar_.reset();
        SetClock({});
    }

    void StartsOnTodayAndKeepsWholeDays()
    {
        QCOMPARE(calendar_->Date(), D(2024, 6, 15));
        // 17:30 on 5 March goes in, and only the whole day 5 March comes back out.
        calendar_->SetDate(EncodeDateTime({2024, 3, 5, 17, 30}));
        QCOMPARE(calendar_->Date(), D(2024, 3, 5));
    }

    void DateChangeComesFromKeysAndMouseNotFromWritingTheDate()
    {
        // The spy starts before SetDate, so the zero count proves that writing the date raises no
        // change.
        QSignalSpy changes(calendar_.get(), &TLumoCalendar::OnDateChange);
        calendar_->SetDate(D(2024, 6, 10));
        QCOMPARE(changes.count(), 0);
        QTest::keyClick(calendar_.get(), Qt::Key_Right);
        QCOMPARE(calendar_->Date(), D(2024, 6, 11));
        QCOMPARE(changes.count(), 1);
        Click(CellCentre(D(2024, 6, 20)));
        QCOMPARE(calendar_->Date(), D(2024, 6, 20));
        QCOMPARE(changes.count(), 2);
        QTest::keyClick(calendar_.get(), Qt::Key_Space);
        // Space jumps from 20 June to today, 15 June, and counts as a change.
        QCOMPARE(calendar_->Date(), D(2024, 6, 15));
        QCOMPARE(changes.count(), 3);
        QTest::keyClick(calendar_.get(), Qt::Key_Space); // today already: nothing
        QCOMPARE(changes.count(), 3);
    }

    // Return and Escape each raise their own event once, and the date stays on 15 June.
    void EnterAndEscapeReportWithoutMoving()
    {
        QSignalSpy enter(calendar_.get(), &TLumoCalendar::OnKeyEnter);
        QSignalSpy cancel(calendar_.get(), &TLumoCalendar::OnKeyCancel);
        QTest::keyClick(calendar_.get(), Qt::Key_Return);
        QTest::keyClick(calendar_.get(), Qt::Key_Escape);
        QCOMPARE(enter.count(), 1);
        QCOMPARE(cancel.count(), 1);
        QCOMPARE(calendar_->Date(), D(2024, 6, 15));
    }

    void MonthEventsFrameEveryChangeOfMonthOnce()
    {
        // Starting on 30 June, Left goes to 29 June (still June), then two Right keys go back to
        // 30 June and on into July.
        calendar_->SetDate(D(2024, 6, 30));
        QSignalSpy before(calendar_.get(), &TLumoCalendar::BeforeNewMonth);
        QSignalSpy after(calendar_.get(), &TLumoCalendar::AfterNewMonth);
        QTest::keyClick(calendar_.get(), Qt::Key_Left); // within June
        QCOMPARE(before.count(), 0);
        QTest::keyClick(calendar_.get(), Qt::Key_Right);
        QTest::keyClick(calendar_.get(), Qt::Key_Right); // 1 July
        QCOMPARE(before.count(), 1);
        QCOMPARE(after.count(), 1);
        // Both month events carry the new month's first and last day as qint64 values, here 1 and
        // 31 July.
        const QList<QVariant> july{qint64(D(2024, 7, 1)), qint64(D(2024, 7, 31))};
        QCOMPARE(before.at(0), july);
        QCOMPARE(after.at(0), july);
        // A new start of week rebuilds the grid for the same month, so no new month events are
        // raised, but the selected cell moves to where 1 July sits when weeks start on day 7.
        calendar_->SetStartOfWeek(7); // same month, other layout
        QCOMPARE(before.count(), 1);
        QCOMPARE(calendar_->SelectedCell(), CellOfDate(D(2024, 7, 1), 7));
    }

    void RefusesAWeekdayOutsideMondayToSunday()
    {
        // Both setters refuse 0 and 8 with Error and keep the defaults: 1 for the start of the
        // week and 6 for the start of the weekend.
        QVERIFY_THROWS_EXCEPTION(Error, calendar_->SetStartOfWeek(0));
        QVERIFY_THROWS_EXCEPTION(Error, calendar_->SetStartOfWeekEnd(8));
        QCOMPARE(calendar_->StartOfWeek(), 1);
        QCOMPARE(calendar_->StartOfWeekEnd(), 6);
    }

    void HeldArrowButtonStepsAtThePressAndOncePerTick()
    {
        // 31 January is chosen so the first step has to clamp: February 2024 has 29 days.
        calendar_->SetDate(D(2024, 1, 31));
        const QPoint nextMonth = CentreOf(calendar_->Areas().NextMonth);
        QTest::mousePress(calendar_.get(), Qt::LeftButton, {}, nextMonth);
        // The press alone steps once, before any repeat tick, and starts the repeat.
        QCOMPARE(calendar_->Date(), D(2024, 2, 29));
        QVERIFY(calendar_->IsRepeating());
        calendar_->RepeatTick();
        calendar_->RepeatTick();
        // Two ticks step to March and April; the day stays 29 and does not return to 31.
        QCOMPARE(calendar_->Date(), D(2024, 4, 29));
        QSignalSpy clicks(calendar_.get(), &TLumoCalendar::OnDateClick);
        // Released over a day: the repeat stops and nothing is picked.
        QTest::mouseMove(calendar_.get(), CellCentre(D(2024, 4, 10)));
        // The release over a day only ends the repeat and picks nothing, so no OnDateClick is
        // raised.
        QTest::mouseRelease(calendar_.get(), Qt::LeftButton, {}, CellCentre(D(2024, 4, 10)));
        QVERIFY(!calendar_->IsRepeating());
        QCOMPARE(clicks.count(), 0);
        // A tick after the release no longer steps: the date stays 29 April.
        calendar_->RepeatTick(); // a tick already queued does no harm
        QCOMPARE(calendar_->Date(), D(2024, 4, 29));

        // A plain press and release on the previous-year button steps once, from 29 April 2024 to
        // 29 April 2023.
        QTest::mousePress(calendar_.get(), Qt::LeftButton, {}, CentreOf(calendar_->Areas().PreviousYear));
        QTest::mouseRelease(calendar_.get(), Qt::LeftButton, {}, CentreOf(calendar_->Areas().PreviousYear));
        QCOMPARE(calendar_->Date(), D(2023, 4, 29));
    }

    // Gaps of the mouse and of a calendar without a date; each row reproduces one. The calendar shows
    // June 2024 (today: the 15th); "none" starts without a date.
    void MouseAndKeysPickOnlyWhatWasMeant_data()
    {
        // noDate clears the date with SetDate(0) before the action. date is the expected Date() as
        // qint64, where 0 means no date. The last four columns are the expected counts of
        // OnDateChange, OnDateClick, OnKeyEnter and OnKeyCancel.
        QTest::addColumn<bool>("noDate");
        QTest::addColumn<QString>("action");
        QTest::addColumn<qint64>("date");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("picks");
        QTest::addColumn<int>("enters");
        QTest::addColumn<int>("cancels");
        // The press on next month moves 3 June to 3 July (one change), and the release over the
        // today button neither goes to today nor picks.
        QTest::newRow("an arrow button held and released over the today button")
            << false << "arrow to today" << qint64(D(2024, 7, 3)) << 1 << 0 << 0 << 0;
        // Without a date, Esc and Enter still report, and the date stays empty.
        QTest::newRow("Esc without a date") << true << "Esc" << qint64(0) << 0 << 0 << 0 << 1;
        QTest::newRow("Enter without a date") << true << "Enter" << qint64(0) << 0 << 0 << 1 << 0;
        // Clicking a day or the today button sets the date and picks it, even when there was no
        // date before.
        QTest::newRow("a day clicked without a date") << true << "click the 20th" << qint64(D(2024, 6, 20)) << 1 << 1 << 0 << 0;
        QTest::newRow("the today button without a date") << true << "today button" << qint64(D(2024, 6, 15)) << 1 << 1 << 0 << 0;
        // Space moves to today but, unlike the today button, picks nothing.
        QTest::newRow("Space without a date") << true << "Space" << qint64(D(2024, 6, 15)) << 1 << 0 << 0 << 0;
        // An arrow key has nothing to step from, so the date stays empty and nothing is raised.
        QTest::newRow("an arrow key without a date") << true << "Right" << qint64(0) << 0 << 0 << 0 << 0;
    }

    void MouseAndKeysPickOnlyWhatWasMeant()
    {
        QFETCH(bool, noDate);
        QFETCH(QString, action);
        QFETCH(qint64, date);
        QFETCH(int, changes);
        QFETCH(int, picks);
        QFETCH(int, enters);
        QFETCH(int, cancels);
        // Sets 3 June first, so that when a row clears the date, June is the month on show and the
        // 20th has a cell to click.
        calendar_->SetDate(D(2024, 6, 3));
        if (noDate)
            calendar_->SetDate(0);
        // The spies start after setup, so they count only the row's action.
        QSignalSpy changed(calendar_.get(), &TLumoCalendar::OnDateChange);
        QSignalSpy picked(calendar_.get(), &TLumoCalendar::OnDateClick);
        QSignalSpy entered(calendar_.get(), &TLumoCalendar::OnKeyEnter);
        QSignalSpy cancelled(calendar_.get(), &TLumoCalendar::OnKeyCancel);
        const QPoint today = CentreOf(calendar_->Areas().TodayButton);
        if (action == "arrow to today") {
            QTest::mousePress(calendar_.get(), Qt::LeftButton, {}, CentreOf(calendar_->Areas().NextMonth));
            QTest::mouseMove(calendar_.get(), today);
            QTest::mouseRelease(calendar_.get(), Qt::LeftButton, {}, today);
        } else if (action == "click the 20th") {
            Click(CellCentre(D(2024, 6, 20)));
        } else if (action == "today button") {
            Click(today);
        } else {
            // at() throws for a name that is not in the map, so a row with a misspelt action fails
            // rather than doing nothing.
            const std::map<QString, Qt::Key> keys{
                {"Esc", Qt::Key_Escape}, {"Enter", Qt::Key_Return}, {"Space", Qt::Key_Space}, {"Right", Qt::Key_Right}};
            QTest::keyClick(calendar_.get(), keys.at(action));
        }
        // A date of 0 is compared as TDateTime(0), the empty date.
        QCOMPARE(calendar_->Date(), TDateTime(date));
        QCOMPARE(changed.count(), changes);
        QCOMPARE(picked.count(), picks);
        QCOMPARE(entered.count(), enters);
        QCOMPARE(cancelled.count(), cancels);
    }

    void DraggingOverDaysFollowsThePointerAndTheReleasePicks()
    {
        calendar_->SetDate(D(2024, 6, 3));
        QSignalSpy clicks(calendar_.get(), &TLumoCalendar::OnDateClick);
        // The press alone moves the selection to the 5th, before any release.
        QTest::mousePress(calendar_.get(), Qt::LeftButton, {}, CellCentre(D(2024, 6, 5)));
        QCOMPARE(calendar_->Date(), D(2024, 6, 5));
        // Built by hand so that the event carries Qt::LeftButton in its buttons, as a drag with
        // the button held does.
        QMouseEvent move(QEvent::MouseMove, CellCentre(D(2024, 6, 12)), calendar_->mapToGlobal(CellCentre(D(2024, 6, 12))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(calendar_.get(), &move);
        QCOMPARE(calendar_->Date(), D(2024, 6, 12));
        // Following the pointer changes the date but picks nothing; only the release raises
        // OnDateClick.
        QCOMPARE(clicks.count(), 0);
        QTest::mouseRelease(calendar_.get(), Qt::LeftButton, {}, CellCentre(D(2024, 6, 12)));
        QCOMPARE(clicks.count(), 1);
    }

    void PointerMarksTheHotDayOnly()
    {
        calendar_->SetDate(D(2024, 6, 3));
        QTest::mouseMove(calendar_.get(), CellCentre(D(2024, 6, 7)));
        // Start of week 1 is the default, as RefusesAWeekdayOutsideMondayToSunday shows.
        QCOMPARE(calendar_->HotCell(), CellOfDate(D(2024, 6, 7), 1));
        QTest::mouseMove(calendar_.get(), CellCentre(D(2024, 6, 3))); // the selected day
        // Over the selected day, or off the grid such as over the title, the hot cell is 0.
        QCOMPARE(calendar_->HotCell(), 0);
        QTest::mouseMove(calendar_.get(), CellCentre(D(2024, 6, 7)));
        QTest::mouseMove(calendar_.get(), CentreOf(calendar_->Areas().Title));
        QCOMPARE(calendar_->HotCell(), 0);
    }

    void CloseBoxCancelsAndTodayButtonPicksToday()
    {
        calendar_->SetShowCloseButton(true);
        calendar_->SetDate(D(2023, 1, 2));
        QSignalSpy cancel(calendar_.get(), &TLumoCalendar::OnKeyCancel);
        QSignalSpy clicks(calendar_.get(), &TLumoCalendar::OnDateClick);
        // The close box reports a cancel and is not taken as a pick.
        Click(CentreOf(calendar_->Areas().CloseBox));
        QCOMPARE(cancel.count(), 1);
        QCOMPARE(clicks.count(), 0);
        Click(CentreOf(calendar_->Areas().TodayButton));
        // The today button moves from 2 January 2023 to 15 June 2024 and picks it.
        QCOMPARE(calendar_->Date(), D(2024, 6, 15));
        QCOMPARE(clicks.count(), 1);

        // With only valid dates the today button picks only a valid today.
        calendar_->SetOnlyValidDates(true);
        // Only 1 June is listed, so today, the 15th, is not valid and the next press of the today
        // button picks nothing.
        calendar_->ValidDates().Add("01.06.2024", D(2024, 6, 1));
        Click(CentreOf(calendar_->Areas().TodayButton));
        QCOMPARE(clicks.count(), 1);
    }

    void MonthMenuKeepsTheDayWithinTheMonthPicked()
    {
        calendar_->SetDate(D(2024, 3, 31));
        QSignalSpy changes(calendar_.get(), &TLumoCalendar::OnDateChange);
        // A press on the title opens the month menu; QTRY_VERIFY below polls until it is visible.
        QTest::mousePress(calendar_.get(), Qt::LeftButton, {}, CentreOf(calendar_->Areas().Title));
        QMenu* menu = calendar_->MonthMenu();
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 12);
        menu->actions().at(1)->trigger(); // February
        menu->hide();
        // 31 March with February chosen clamps to 29 February, since 2024 is a leap year. A change
        // made from the menu raises no OnDateChange.
        QCOMPARE(calendar_->Date(), D(2024, 2, 29));
        QCOMPARE(changes.count(), 0);
    }

    void OnlyValidDatesLimitsKeysAndMouse()
    {
        calendar_->SetDate(D(2024, 6, 10));
        calendar_->ValidDates().Add("10.06.2024", D(2024, 6, 10));
        calendar_->ValidDates().Add("20.06.2024", D(2024, 6, 20));
        calendar_->SetOnlyValidDates(true);
        // With only the 10th and the 20th listed, Right from the 10th skips straight to the 20th.
        QTest::keyClick(calendar_.get(), Qt::Key_Right);
        QCOMPARE(calendar_->Date(), D(2024, 6, 20));
        Click(CellCentre(D(2024, 6, 12))); // not listed
        QCOMPARE(calendar_->Date(), D(2024, 6, 20));
        Click(CellCentre(D(2024, 6, 10)));
        QCOMPARE(calendar_->Date(), D(2024, 6, 10));
    }

    void MonthPickerMarksNoDayAndLandsOnTheFirst()
    {
        calendar_->SetShowNumWeek(true);
        calendar_->SetOnlyMonth(true);
        // Turning on the month-only mode turns off the week numbers, though they were just
        // switched on, and the today marker.
        QVERIFY(!calendar_->ShowNumWeek());
        QVERIFY(!calendar_->ShowToday());
        calendar_->SetDate(D(2024, 6, 1));
        // Right from 1 June stays put, and Left moves a whole month to 1 May.
        QTest::keyClick(calendar_.get(), Qt::Key_Right);
        QCOMPARE(calendar_->Date(), D(2024, 6, 1));
        QTest::keyClick(calendar_.get(), Qt::Key_Left);
        QCOMPARE(calendar_->Date(), D(2024, 5, 1));
        Click(CellCentre(D(2024, 5, 20)));
        // A click on any day lands on the first of the month on show.
        QCOMPARE(calendar_->Date(), D(2024, 5, 1));
    }

    void WritingNamesAndColoursCopiesThem()
    {
        TCalendarColors colors;
        colors.SetColor(TCalendarColors::ColorTitle, 0x00FF00);
        calendar_->SetColors(colors);
        // Changing the local copy after SetColors leaves the calendar's title colour green, which
        // shows SetColors copied the colours.
        colors.SetColor(TCalendarColors::ColorTitle, 0x0000FF);
        QCOMPARE(calendar_->Colors().Color(TCalendarColors::ColorTitle), TColor(0x00FF00));
        TMonthName months;
        months.SetName(6, "Brachet");
        calendar_->SetMonthNames(months);
        QCOMPARE(calendar_->MonthNames().Name(6), std::string("Brachet"));
    }

    void OwnerDrawnMarkersAreLeftToTheHandler()
    {
        // With owner drawing, the markers reach the handler through OnDrawTrack instead of being
        // painted by the widget.
        calendar_->SetTrackStyle(tsOwnerDraw);
        calendar_->SetDate(D(2024, 6, 12));
        QTest::mouseMove(calendar_.get(), CellCentre(D(2024, 6, 14)));
        QList<QPair<QRect, bool>> tracks;
        // Connected after the pointer move, so only the calls made by render below are collected.
        connect(calendar_.get(), &TLumoCalendar::OnDrawTrack, this,
                [&tracks](QPainter*, QRect r, bool isUp) { tracks.append({r, isUp}); });
        QImage image(calendar_->size(), QImage::Format_RGB32);
        calendar_->render(&image);
        const auto cellOf = [this](TDateTime date) {
            const TCalendarRect r = CellRect(calendar_->Areas(), calendar_->Metrics(), CellOfDate(date, 1));
            // Width and height are Right−Left and Bottom−Top, the same sizes the calendar passes
            // to the handler.
            return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        };
        // Two calls in this order: the hot cell under the pointer (the 14th) with isUp true, then
        // the selected cell (the 12th) with isUp false.
        const QList<QPair<QRect, bool>> expected{{cellOf(D(2024, 6, 14)), true}, {cellOf(D(2024, 6, 12)), false}};
        QCOMPARE(tracks, expected);
    }

    // A change of month repaints only some areas; the week numbers must be among them. What the
    // screen shows after that partial paint is compared with a whole new paint, row by row, for May
    // 2024 (five rows) to June 2024 (six rows, weeks from Monday) and back.
    void WeekNumbersRepaintWithTheirRows()
    {
        calendar_->SetStartOfWeek(1);
        calendar_->SetShowNumWeek(true);
        calendar_->SetDate(D(2024, 5, 15));
        const TCalendarRect weeks = calendar_->Areas().WeekNumbers;
        const QRect column(weeks.Left, weeks.Top, weeks.Right - weeks.Left, weeks.Bottom - weeks.Top);
        QVERIFY(!column.isEmpty());
        // PageDown goes from May to June and PageUp back, so both a five-to-six-row change and a
        // six-to-five-row change are checked.
        for (const int key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
            // Lets the paints of the earlier steps run now, so they are not counted by this
            // round's recorder.
            QCoreApplication::processEvents(); // the paints of what went before
            QRegion painted;
            PaintRecorder recorder(calendar_.get(), painted);
            QTest::keyClick(calendar_.get(), static_cast<Qt::Key>(key));
            // Repaints arrive through the event loop, so this polls until at least one has been
            // recorded.
            QTRY_VERIFY(!painted.isEmpty());
            QVERIFY2(painted.contains(column), "the week numbers belong to the repainted areas");
            // The screen grab shows what the partial paint left behind, while grab() paints the
            // whole widget again; their week-number columns must match pixel for pixel.
            const QImage shown = calendar_->screen()->grabWindow(calendar_->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage whole = calendar_->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.copy(column), whole.copy(column));
        }
    }

    void PaintsTheSelectedEllipseInItsCellAndTheWeekendRed()
    {
        // A fixed font and pixel size keep the layout, and so the pixels tested below, the same on
        // every machine.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        calendar_->setFont(font);
        calendar_->SetTrackStyle(tsEllipse);
        calendar_->SetShowNumWeek(true);
        calendar_->SetDate(D(2024, 6, 12)); // a Wednesday
        QImage image(calendar_->size(), QImage::Format_RGB32);
        calendar_->render(&image);

        const QColor highlight = calendar_->palette().color(QPalette::Highlight);
        const TCalendarRect cell = CellRect(calendar_->Areas(), calendar_->Metrics(), CellOfDate(D(2024, 6, 12), 1));
        // Inside the ellipse, left of the number: the highlight; the cell's corner and the next cell: not.
        QCOMPARE(image.pixelColor(cell.Left + 3, (cell.Top + cell.Bottom) / 2), highlight);
        QVERIFY(image.pixelColor(cell.Left, cell.Top) != highlight);
        // Three pixels past the right edge lie in the next cell, outside the ellipse.
        QVERIFY(image.pixelColor(cell.Right + 3, (cell.Top + cell.Bottom) / 2) != highlight);

        const auto reddish = [&](TDateTime date) {
            const TCalendarRect r = CellRect(calendar_->Areas(), calendar_->Metrics(), CellOfDate(date, 1));
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Taken as red: red above 180 with green and blue both below 90.
                    if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                        return true;
                }
            return false;
        };
        // The default weekend starts on day 6, so with weeks from Monday, Saturday and Sunday are
        // red and Friday is not.
        QVERIFY(reddish(D(2024, 6, 15)));  // Saturday
        QVERIFY(reddish(D(2024, 6, 16)));  // Sunday
        QVERIFY(!reddish(D(2024, 6, 14))); // Friday
    }
};

QTEST_MAIN(LumoCalendarTest)
#include "LumoCalendarTest.moc"
