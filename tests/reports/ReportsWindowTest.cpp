#include "ReportsFixture.h"
#include "platform/desktop/XClient.h"
#include "platform/desktop/XServer.h"

#include "reports/ReportsWindowController.h"
#include "reports/TaskFilterListViewController.h"
#include "sessions/SessionListViewController.h"
#include "sessions/SessionOutlineView.h"
#include "tasks/ReportRepresentationViewController.h"
#include "tasks/TaskListOutlineView.h"

#include "platform/StyledText.h"
#include "platform/SystemTimeChanges.h"
#include "support/PrivateBus.h"
#include "ui/CalendarDatePickerViewController.h"
#include "ui/DateRangePickerViewController.h"
#include "ui/DateTimeField.h"
#include "ui/LumoContainerButton.h"
#include "ui/LumoDarkButtonInPopover.h"
#include "ui/LumoFlatButton.h"
#include "ui/LumoSegmentedControl.h"
#include "ui/MonthPickerViewController.h"
#include "ui/Popover.h"
#include "ui/ShorteningLabel.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextDocument>

using platform::Date;
using platform::UserDefaults;
using tikora::test::ReportsFixture;
using tikora::test::ScopedEnvironment;
using Type = ReportScopeType;

namespace {

class ReportsWindowTest : public ReportsFixture
{
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        for (const QString &key :
             {ReportsWindowController::scopeTypeKey, ReportsWindowController::showArchivedKey,
              ReportsWindowController::representationTypeKey})
            defaults().removeObject(key);
    }

    void TearDown() override
    {
        controller.reset();
        ReportsFixture::TearDown();
    }

    static UserDefaults &defaults() { return UserDefaults::standard(); }

    ReportsWindowController &open()
    {
        controller = std::make_unique<ReportsWindowController>();
        controller->showWindow();
        return *controller;
    }

    QString label() const
    {
        return platform::StyledText::plainText(controller->timeRangeText());
    }

    // Clicks segment `index` of a segmented control as the user does.
    static void clickSegment(LumoSegmentedControl *control, int index)
    {
        QTest::mouseClick(control->segments().at(std::size_t(index)), Qt::LeftButton);
    }

    std::unique_ptr<ReportsWindowController> controller;
};

} // namespace

TEST_F(ReportsWindowTest, TheFirstScopeComesFromTheStoredChoices)
{
    struct Case
    {
        const char *what;
        QVariant storedType;
        bool archived;
        Type type;
    };
    const Case cases[] = {
            {"nothing stored", QVariant(), false, Type::weekly},
            {"daily", 1, false, Type::daily},
            {"weekly", 2, true, Type::weekly},
            {"monthly", 3, false, Type::monthly},
            {"yearly", 4, false, Type::yearly},
            {"custom", 5, true, Type::custom},
            {"out of range", 9, false, Type::weekly},
            {"zero", 0, false, Type::weekly},
    };
    for (const Case &c : cases) {
        defaults().setValue(ReportsWindowController::scopeTypeKey, c.storedType);
        defaults().setValue(ReportsWindowController::showArchivedKey, c.archived);
        ReportsWindowController fresh;
        const ReportScopePtr scope = fresh.scope();
        EXPECT_EQ(scope->type(), c.type) << c.what;
        EXPECT_EQ(scope->includingArchived(), c.archived) << c.what;
        EXPECT_EQ(scope->referenceDate(), std::nullopt) << c.what; // it follows the clock
        EXPECT_EQ(scope->billableState(), 0) << c.what;
        EXPECT_TRUE(scope->includingTasks().empty() && scope->excludingTasks().empty()) << c.what;
        EXPECT_FALSE(fresh.isWindowLoaded()) << c.what;
    }
}

TEST_F(ReportsWindowTest, SegmentsAndTheBillingMenuApplyAndStoreTheirChoice)
{
    ReportsWindowController &window = open();
    EXPECT_EQ(window.billableFilter()->title(), QStringLiteral("All Sessions"));
    const Type types[] = {Type::daily, Type::weekly, Type::monthly, Type::yearly, Type::custom};
    for (int i : {0, 2, 3, 1, 4}) {
        clickSegment(window.scopeTypeSegmentedControl(), i);
        EXPECT_EQ(window.scope()->type(), types[i]) << i;
        EXPECT_EQ(defaults().integerForKey(ReportsWindowController::scopeTypeKey), i + 1) << i;
        EXPECT_EQ(window.scopeTypeSegmentedControl()->selectedSegment(), i);
    }
    // Custom was picked last: "customType" keeps the last period type picked (weekly).
    EXPECT_EQ(defaults().integerForKey(ReportsWindowController::customTypeKey), 2);
    // The actions do not write it.
    window.gotoScopeType(Type::yearly);
    EXPECT_EQ(defaults().integerForKey(ReportsWindowController::customTypeKey), 2);
    EXPECT_EQ(defaults().integerForKey(ReportsWindowController::scopeTypeKey), 4);

    struct Billing
    {
        int tag;
        const char *title;
        std::int16_t state;
    };
    const Billing billings[] = {{1003, "Billed", 2},
                                {1002, "Not Billed", 1},
                                {1004, "Paid", 3},
                                {1004, "Paid", 3},
                                {1001, "All Sessions", 0}};
    for (const Billing &b : billings) {
        const ReportScopePtr before = window.scope();
        for (QAction *item : window.billableFilterMenu()->actions())
            if (item->data().toInt() == b.tag)
                item->trigger();
        EXPECT_NE(window.scope(), before) << b.tag; // applied again, also when chosen already
        EXPECT_EQ(window.scope()->billableState(), b.state) << b.tag;
        EXPECT_EQ(window.billableFilter()->title(), QString::fromUtf8(b.title));
        for (QAction *item : window.billableFilterMenu()->actions())
            EXPECT_EQ(item->isChecked(), item->data().toInt() == b.tag);
    }
    const ReportScopePtr before = window.scope();
    window.selectBillableFilter(1005);
    EXPECT_EQ(window.scope(), before);

    // The archived switch toggles the flag and stores it.
    window.toggleArchived();
    EXPECT_TRUE(window.scope()->includingArchived());
    EXPECT_TRUE(defaults().boolForKey(ReportsWindowController::showArchivedKey));
}

TEST_F(ReportsWindowTest, ThePeriodLabelForEachType)
{
    ScopedEnvironment locale("LC_ALL", "en_GB.UTF-8"); // weeks begin on Monday
    ReportsWindowController &window = open();
    struct Case
    {
        const char *what;
        ReportScopePtr scope;
        const char *tagged;
    };
    const Case cases[] = {
            // A week over the year end: the calendar year of each end, never the week's year.
            {"a week over the year end", ReportScope::period(wall(2026, 1, 1, 12), Type::weekly),
             "<regular>29 December</regular><light> 2025  \u2013  </light>"
             "<regular>4 January</regular><light> 2026</light>"},
            {"a day", ReportScope::period(wall(2024, 3, 14, 9), Type::daily),
             "<regular>14 March</regular><light> 2024</light>"},
            {"a month", ReportScope::period(wall(2024, 2, 14), Type::monthly),
             "<regular>February</regular><light> 2024</light>"},
            {"a year", ReportScope::period(wall(2024, 2, 14), Type::yearly),
             "<regular>2024</regular>"},
            {"a custom range",
             ReportScope::range(wall(2024, 12, 30), wall(2025, 1, 2, 23, 59, 59)),
             "<regular>30 December</regular><light> 2024  \u2013  </light>"
             "<regular>2 January</regular><light> 2025</light>"},
    };
    for (const Case &c : cases) {
        window.applyScope(c.scope);
        EXPECT_EQ(window.timeRangeText(), QString::fromUtf8(c.tagged)) << c.what;
        EXPECT_EQ(window.timeRangeLabel()->text().contains(QStringLiteral("font-weight:300")),
                  c.scope->type() != Type::yearly)
                << c.what;
        // Only a year has no picker.
        EXPECT_EQ(window.timeRangeButton()->isEnabled(), c.scope->type() != Type::yearly)
                << c.what;
    }
}

// Where the first row is short of room, the period's name reads with its months abbreviated,
// never cut: the window can be made no narrower than that name needs, and it reads in full again
// once the window is wide enough.
TEST_F(ReportsWindowTest, ThePeriodReadsShorterWhereTheRowIsShortOfRoom)
{
    ScopedEnvironment locale("LC_ALL", "en_GB.UTF-8");
    ReportsWindowController &window = open();
    window.applyScope(ReportScope::range(wall(2026, 9, 28), wall(2027, 9, 28, 23, 59, 59)));
    EXPECT_EQ(window.timeRangeText(ReportsWindowController::MonthNames::abbreviated),
              QStringLiteral("<regular>28 Sept</regular><light> 2026  \u2013  </light>"
                             "<regular>28 Sept</regular><light> 2027</light>"));
    QWidget *w = window.window();
    ShorteningLabel *label = window.timeRangeLabel();
    struct Case
    {
        const char *what;
        int width; // 0: the window's smallest
        const char *shown;
    };
    const Case cases[] = {
            {"wide", 1400, "28 September 2026  \u2013  28 September 2027"},
            {"smallest", 0, "28 Sept 2026  \u2013  28 Sept 2027"},
            {"wide again", 1400, "28 September 2026  \u2013  28 September 2027"},
    };
    for (const Case &c : cases) {
        w->resize(c.width > 0 ? c.width : w->minimumSizeHint().width(), 640);
        QApplication::sendPostedEvents();
        w->layout()->activate();
        QTextDocument shown;
        shown.setDocumentMargin(0);
        shown.setDefaultFont(label->font());
        shown.setHtml(label->text());
        EXPECT_EQ(shown.toPlainText().toStdString(), c.shown) << c.what;
        EXPECT_LE(shown.idealWidth(), label->width()) << c.what << ": the name is cut";
    }
    // The smallest window leaves room for the whole of the short name, and no more is asked of a
    // 1024 px wide screen.
    EXPECT_LE(w->minimumSizeHint().width(), 1000);
}

TEST_F(ReportsWindowTest, TheSummaryAddsTheRunningSessionWhereTheFiltersLetItThrough)
{
    Task *task = makeTask("Task");
    Task *other = makeTask("Other");
    finished(task, at(5, 9), at(5, 10), 10.0f, Session::billed); // 1:00:00, 10.00
    Session *running = makeSession(task, at(5, 13, 30), std::nullopt); // 0:30:00 by 14:00
    running->setHourlyRate(10.0f);
    running->setBillableState(Session::billable);
    running->setIsRunning(true);
    ReportsWindowController &window = open();
    const ReportScopePtr day = ReportScope::period(at(5, 12), Type::daily);
    struct Case
    {
        const char *what;
        bool running;
        ReportScopePtr scope;
        const char *duration;
    };
    const Case cases[] = {
            {"no running session", false, day, "01:00:00"},
            {"running, all sessions", true, day, "01:30:00"},
            {"running, not billed", true, day->withBillableState(1), "00:30:00"},
            {"running, billed only: not its state", true, day->withBillableState(2), "01:00:00"},
            {"running, paid only", true, day->withBillableState(3), "00:00:00"},
            {"its task excluded", true, day->deactivatingTasks({task}), "00:00:00"},
            {"only another task included", true, day->withIncludingTasks({other}), "00:00:00"},
            {"only its task included", true, day->withIncludingTasks({task}), "01:30:00"},
            {"the day before", true, day->previous(), "00:00:00"},
    };
    for (const Case &c : cases) {
        setCurrentSession(c.running ? running : nullptr);
        window.applyScope(c.scope);
        EXPECT_EQ(window.summaryTotalValueLabel()->text(), QString::fromUtf8(c.duration))
                << c.what;
    }
    // The running session moves the total along with the timer's tick.
    setCurrentSession(running);
    window.applyScope(day);
    clock.advance(60.0);
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("DurationChanged"));
    EXPECT_EQ(window.summaryTotalValueLabel()->text(), QStringLiteral("01:31:00"));
}

TEST_F(ReportsWindowTest, NextPreviousAndTodayThroughButtonsAndKeys)
{
    defaults().setValue(ReportsWindowController::scopeTypeKey, 1); // daily
    ReportsWindowController &window = open();
    QWidget *w = window.window();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // Today holds now: its button is dimmed and off.
    EXPECT_FALSE(window.todayButton()->isEnabled());
    EXPECT_DOUBLE_EQ(window.todayButtonAlpha(), 0.15);
    // The keys go where the user's keys go: to the list that has the focus, which uses Home, End
    // and the arrows itself. The session list is made anew for each period.
    ASSERT_NE(qobject_cast<SessionListViewController *>(window.currentRepresentation()), nullptr);
    const auto sidebar = [&]() -> QWidget * { return window.taskFilterList()->outlineView(); };
    const auto sessions = [&]() -> QWidget * {
        auto *list = qobject_cast<SessionListViewController *>(window.currentRepresentation());
        return list ? list->_sessionsListView() : nullptr;
    };
    const auto press = [](QWidget *focused, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        ASSERT_NE(focused, nullptr);
        // A list shows once its sessions are loaded.
        ASSERT_TRUE(tikora::test::waitFor([&] { return focused->isVisible(); }));
        focused->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), focused);
        QTest::keyClick(focused, key, modifiers);
    };

    struct Step
    {
        const char *what;
        std::function<void()> act;
        Date from;
    };
    const Step steps[] = {
            {"Ctrl+Right in the sidebar",
             [&] { press(sidebar(), Qt::Key_Right, Qt::ControlModifier); }, at(6, 0)},
            {"Alt+Right in the session list",
             [&] { press(sessions(), Qt::Key_Right, Qt::AltModifier); }, at(7, 0)},
            {"Home in the sidebar", [&] { press(sidebar(), Qt::Key_Home); }, at(6, 0)},
            {"Ctrl+Left in the session list",
             [&] { press(sessions(), Qt::Key_Left, Qt::ControlModifier); }, at(5, 0)},
            {"Alt+Left in the sidebar", [&] { press(sidebar(), Qt::Key_Left, Qt::AltModifier); },
             at(4, 0)},
            {"End in the session list", [&] { press(sessions(), Qt::Key_End); }, at(5, 0)},
            {"the previous button", [&] { window.gotoPreviousTimeRange(); }, at(4, 0)},
            {"the today button", [&] { QTest::mouseClick(window.todayButton(), Qt::LeftButton); },
             at(5, 0)},
    };
    for (const Step &s : steps) {
        s.act();
        EXPECT_EQ(window.scope()->from(), s.from) << s.what;
        const bool holdsNow = s.from == at(5, 0);
        EXPECT_EQ(window.todayButton()->isEnabled(), !holdsNow) << s.what;
        EXPECT_DOUBLE_EQ(window.todayButtonAlpha(), holdsNow ? 0.15 : 1.0) << s.what;
    }
    // Today made the scope follow the clock again.
    EXPECT_EQ(window.scope()->referenceDate(), std::nullopt);
}

TEST_F(ReportsWindowTest, MidnightMovesYesterdaysDayAndReloadsAFloatingOne)
{
    defaults().setValue(ReportsWindowController::scopeTypeKey, 1);
    ReportsWindowController &window = open();
    // A day picked in the calendar: today, fixed.
    CalendarDatePickerViewController picker(at(5, 9),
                                            CalendarDatePickerViewController::Mode::singleDate);
    window.calendarDatePicker(picker, at(5, 9));
    ASSERT_TRUE(window.scope()->referenceDate());
    EXPECT_EQ(label(), QStringLiteral("5 March 2024"));
    ASSERT_EQ(window.nextDayChange(), at(6, 0));

    clock.advanceTo(at(6, 0, 0, 1)); // just past midnight: the timer fires
    EXPECT_EQ(window.scope()->referenceDate(), std::nullopt);
    EXPECT_EQ(window.scope()->from(), at(6, 0));
    EXPECT_EQ(label(), QStringLiteral("6 March 2024"));

    // A floating day follows by itself, and the label is redrawn.
    clock.advanceTo(at(7, 0, 0, 1));
    EXPECT_EQ(label(), QStringLiteral("7 March 2024"));

    // An older day stays where it is.
    window.gotoPreviousTimeRange();
    window.gotoPreviousTimeRange(); // 5 March
    clock.advanceTo(at(8, 0, 0, 1));
    EXPECT_EQ(window.scope()->from(), at(5, 0));
}

TEST_F(ReportsWindowTest, AfterASleepThroughMidnightTheWakeMovesTheDay)
{
    defaults().setValue(ReportsWindowController::scopeTypeKey, 1);
    ReportsWindowController &window = open();
    CalendarDatePickerViewController picker(at(5, 9),
                                            CalendarDatePickerViewController::Mode::singleDate);
    window.calendarDatePicker(picker, at(5, 9));
    ASSERT_TRUE(window.scope()->referenceDate());

    // Asleep from 23:00 to 07:00: the timer aimed at midnight has not fired.
    clock.setNow(at(6, 7));
    EXPECT_EQ(label(), QStringLiteral("5 March 2024"));
    platform::SystemTimeChanges::shared().post(QStringLiteral("woke from sleep"));
    EXPECT_EQ(window.scope()->from(), at(6, 0));
    EXPECT_EQ(label(), QStringLiteral("6 March 2024"));
    // Aimed again: the next midnight comes as it should.
    clock.advanceTo(at(7, 0, 0, 1));
    EXPECT_EQ(label(), QStringLiteral("7 March 2024"));

    // A wake or a set clock on the same day leaves a picked day alone.
    window.gotoPreviousTimeRange();
    ASSERT_EQ(window.scope()->from(), at(6, 0));
    clock.setNow(at(7, 9));
    platform::SystemTimeChanges::shared().post(QStringLiteral("the clock was set"));
    EXPECT_EQ(window.scope()->from(), at(6, 0));
}

TEST_F(ReportsWindowTest, ARunningSessionCrossingMidnightGetsItsNewDayInAPickedWeek)
{
    Task *task = makeTask("Task");
    Session *running = makeSession(task, at(5, 22), std::nullopt);
    setCurrentSession(running);
    defaults().setValue(ReportsWindowController::scopeTypeKey, 2); // weekly
    ReportsWindowController &window = open();
    // Monday of this week, picked in the calendar.
    CalendarDatePickerViewController picker(at(4, 9), CalendarDatePickerViewController::Mode::week);
    window.calendarDatePicker(picker, at(4, 9));
    ASSERT_TRUE(window.scope()->referenceDate());
    const auto days = [&] {
        auto *list = qobject_cast<SessionListViewController *>(window.currentRepresentation());
        return list ? list->_prepareDataController().size() : std::size_t(0);
    };
    ASSERT_TRUE(tikora::test::waitFor([&] { return days() == 1; }));

    // The midnight timer fires a moment late, as timers do.
    clock.setNow(at(6, 0, 0, 1));
    clock.advance(0);
    // The week stays the picked one; the list shows the session's part on the new day.
    EXPECT_EQ(window.scope()->referenceDate(), at(4, 9));
    EXPECT_TRUE(tikora::test::waitFor([&] { return days() == 2; }));
}

TEST_F(ReportsWindowTest, RepresentationsOfferedByTypeAndTheKeptChoice)
{
    defaults().setValue(ReportsWindowController::representationTypeKey, 3); // timeline
    defaults().setValue(ReportsWindowController::scopeTypeKey, 2);
    ReportsWindowController &window = open();
    // The timeline is never offered: the first offered one replaces it, and is stored.
    EXPECT_EQ(window.currentRepresentationType(), RepresentationType::chart);
    EXPECT_EQ(defaults().integerForKey(ReportsWindowController::representationTypeKey), 2);
    EXPECT_TRUE(window.representationTypeSegmentedControl()->isVisibleTo(window.window()));
    EXPECT_EQ(window.representationTypeSegmentedControl()->segments().size(), 2u);

    clickSegment(window.representationTypeSegmentedControl(), 1);
    EXPECT_EQ(window.currentRepresentationType(), RepresentationType::list);
    EXPECT_EQ(defaults().integerForKey(ReportsWindowController::representationTypeKey), 1);

    // A day offers the list alone; the chart cannot be chosen.
    window.gotoScopeType(Type::daily);
    EXPECT_FALSE(window.representationTypeSegmentedControl()->isVisibleTo(window.window()));
    window.showRepresentation(RepresentationType::chart);
    EXPECT_EQ(window.currentRepresentationType(), RepresentationType::list);
    // Nothing tracked: the no-entries view.
    ReportRepresentationViewController *shown = window.currentRepresentation();
    ASSERT_NE(shown, nullptr);
    // The list loads off the main thread; once it is in, it has nothing to show.
    ASSERT_TRUE(QTest::qWaitFor([shown] { return !shown->isLoading(); }, 5000));
    EXPECT_TRUE(shown->_noEntiesContainer()->isVisibleTo(window.window()));
    // Back on a week the list choice is kept.
    window.gotoScopeType(Type::weekly);
    EXPECT_EQ(window.currentRepresentationType(), RepresentationType::list);
}

TEST_F(ReportsWindowTest, ClosingTheWindowTellsItsOwner)
{
    ReportsWindowController &window = open();
    bool closed = false;
    window.onClose = [&] { closed = true; };
    window.window()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(closed);
}

// A load that finishes after a newer one began, or after the scope changed, is dropped.
TEST_F(ReportsWindowTest, AStaleLoadOfARepresentationIsDropped)
{
    ReportRepresentationViewController representation(ReportScope::period(at(5, 12), Type::weekly));
    const std::uint64_t first = representation.beginLoad();
    EXPECT_TRUE(representation.isLoading());
    EXPECT_TRUE(representation._noEntiesContainer()->isHidden());
    const std::uint64_t second = representation.beginLoad();
    EXPECT_FALSE(representation.finishLoad(first));
    EXPECT_TRUE(representation.isLoading());
    EXPECT_TRUE(representation.finishLoad(second));
    EXPECT_FALSE(representation.isLoading());
    EXPECT_FALSE(representation._noEntiesContainer()->isHidden());

    const std::uint64_t third = representation.beginLoad();
    representation.setScope(ReportScope::period(at(5, 12), Type::daily));
    EXPECT_FALSE(representation.finishLoad(third));
}

// Each period's picker opens under the title at its content's size. A date typed into the day's
// field or the custom range's start is read whole, in the application's own date format (the
// fields show four-digit years), with a two- or four-digit year or the month's name, and the
// window moves to it.
TEST_F(ReportsWindowTest, ThePeriodPickersOpenAtTheirSizeAndTakeTypedDates)
{
    ReportsWindowController &window = open();
    const struct
    {
        const char *what;
        const char *locale;
        ReportScopePtr scope;
        const char *typed;
    } cases[] = {
            {"a day, four-digit year", "en_US.UTF-8", ReportScope::period(at(5, 12), Type::daily),
             "7/1/2026"},
            {"a day, two-digit year", "en_US.UTF-8", ReportScope::period(at(5, 12), Type::daily),
             "7/1/26"},
            {"a day, day first", "de_DE.UTF-8", ReportScope::period(at(5, 12), Type::daily),
             "01.07.26"},
            {"a week", "en_US.UTF-8", ReportScope::period(at(5, 12), Type::weekly), nullptr},
            {"a month", "en_US.UTF-8", ReportScope::period(at(5, 12), Type::monthly), nullptr},
            {"a custom range, the month's name", "en_GB.UTF-8",
             ReportScope::range(at(4, 0), at(6, 0)), "1 Jul 2026"},
            {"a custom range, day first", "en_GB.UTF-8", ReportScope::range(at(4, 0), at(6, 0)),
             "01/07/2026"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnvironment locale("LC_ALL", c.locale);
        window.applyScope(c.scope);
        QTest::mouseClick(window.timeRangeButton(), Qt::LeftButton);
        Popover *shown = window.timeRangePopover();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(shown->isVisible());
        // Typing a date closes it, and it may go.
        const QPointer<Popover> popover = shown;
        QWidget *content = shown->contentViewController();
        ASSERT_NE(content, nullptr);
        const QSize wanted = content->sizeHint();
        EXPECT_GT(wanted.width(), 150);
        EXPECT_GT(wanted.height(), 150);
        EXPECT_EQ(content->size(), wanted);
        const QPoint title = window.timeRangeButton()->mapToGlobal(
                QPoint(0, window.timeRangeButton()->height()));
        EXPECT_GE(shown->y(), title.y()) << "under the title";
        if (!c.typed)
            continue;
        auto *day = qobject_cast<CalendarDatePickerViewController *>(content);
        auto *range = qobject_cast<DateRangePickerViewController *>(content);
        DateTimeField *field = day ? day->_textPicker() : range->fromPicker();
        EXPECT_TRUE(field->text().contains(u"2024")) << field->text().toStdString();
        auto *edit = field->findChild<QLineEdit *>();
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(window.scope()->from(),
                  Date::fromQDateTime(QDateTime(QDate(2026, 7, 1), QTime(0, 0))));
        if (popover)
            popover->performClose();
    }
}

// On a real window manager each picker's window has the picker's size and hangs under the
// period's title.
TEST_F(ReportsWindowTest, OnAWindowManagerEveryPickerOpensAtItsSizeUnderTheTitle)
{
    TIKORA_RUN_ON_X_SERVER({.windowManager = true});
    tikora::test::XClient x(qEnvironmentVariable("DISPLAY"));
    ASSERT_TRUE(x.isConnected());
    ReportsWindowController &window = open();
    QWidget *top = window.timeRangeButton()->window();
    ASSERT_TRUE(tikora::test::waitUntil([&] { return top->isActiveWindow(); }));
    const ReportScopePtr scopes[] = {
            ReportScope::period(at(5, 12), Type::daily),
            ReportScope::period(at(5, 12), Type::weekly),
            ReportScope::period(at(5, 12), Type::monthly),
            ReportScope::range(at(4, 0), at(6, 0)),
    };
    const auto topId = xcb_window_t(top->winId());
    for (const ReportScopePtr &scope : scopes) {
        SCOPED_TRACE(int(scope->type()));
        window.applyScope(scope);
        LumoContainerButton *button = window.timeRangeButton();
        // The new title takes its place in a later layout pass (a posted event), and where it
        // changes the window's smallest size the window manager resizes the window later still:
        // a click sent before those lands where the last title stood (for a month after a week,
        // on the Previous button). So the click waits until the title stands still where the
        // layout puts it, the window is where the server has it and active, and no picker is up.
        QPoint onTitle;
        ASSERT_TRUE(tikora::test::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QPoint centre = button->mapToGlobal(button->rect().center());
            const bool settled = centre == onTitle && x.geometry(topId) == top->geometry()
                    && top->isActiveWindow() && !QApplication::activePopupWidget();
            onTitle = centre;
            return settled;
        }));
        x.click(onTitle.x(), onTitle.y());
        ASSERT_TRUE(tikora::test::waitUntil([&] {
            return window.timeRangePopover() && window.timeRangePopover()->isVisible();
        }));
        Popover *popover = window.timeRangePopover();
        const QSize wanted = popover->sizeHint();
        EXPECT_GT(wanted.width(), 150);
        EXPECT_GT(wanted.height(), 150);
        const auto id = xcb_window_t(popover->winId());
        EXPECT_TRUE(tikora::test::waitUntil([&] { return x.geometry(id).size() == wanted; }))
                << x.geometry(id).width() << "x" << x.geometry(id).height();
        const int titleBottom = button->mapToGlobal(QPoint(0, button->height())).y();
        EXPECT_GE(x.geometry(id).top(), titleBottom);
        EXPECT_LE(x.geometry(id).top(), titleBottom + 20);
        popover->performClose();
        ASSERT_TRUE(tikora::test::waitUntil([&] { return !x.isViewable(id); }));
    }
}
