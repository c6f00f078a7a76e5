/*
 * Runs the report chart against a store of tracked sessions, from the controller alone up to the
 * whole reports window. Loading is asynchronous: a chart is opened on a scope, the event loop is
 * pumped until it has loaded, and only then are its bars, axes and popover examined. Sessions lie
 * mostly in March 2024, where the week used starts on Sunday the 3rd, so that bar 1 is Monday the
 * 4th and bar 2 Tuesday the 5th. The stored choice between days and months outlives a chart, so
 * the fixture clears it around each test.
 */
#include "ReportsFixture.h"

#include "reports/ReportChartViewController.h"
#include "reports/ReportsWindowController.h"

#include "engine/reports/ChartValueFormatters.h"
#include "engine/reports/ReportHelper.h"

#include "model/Currency.h"
#include "model/ManagedObjectContextChanges.h"
#include "model/TimeInterval.h"
#include "platform/NotificationCenter.h"
#include "sessions/SessionGroupViewController.h"
#include "support/ScopedHook.h"
#include "ui/LumoFlatButton.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

using platform::Date;
using platform::UserDefaults;
using tikora::test::ReportsFixture;
using tikora::test::ScopedHook;
using Type = ReportScopeType;

namespace {

class ReportChartTest : public ReportsFixture
{
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        // Without this a choice left behind by an earlier run would turn a year's 366 bars into
        // 12.
        UserDefaults::standard().removeObject(ReportChartViewController::granularityKey);
    }
    void TearDown() override
    {
        UserDefaults::standard().removeObject(ReportChartViewController::granularityKey);
        ReportsFixture::TearDown();
    }

    // Shown as the window shows it, and loaded.
    std::unique_ptr<ReportChartViewController> openChart(ReportScopePtr scope)
    {
        auto chart = std::make_unique<ReportChartViewController>(std::move(scope));
        chart->resize(765, 480);
        chart->show();
        // Only expected: a chart that does not finish in time is still returned, and the test goes
        // on with the failure recorded.
        EXPECT_TRUE(waitLoaded(*chart));
        return chart;
    }

    // A load ends through the event loop, so waiting means processing events, for at most 10
    // seconds. The extra pass after the loop runs what the last events have queued. False means
    // that the chart is still loading.
    static bool waitLoaded(ReportChartViewController &chart)
    {
        QElapsedTimer waited;
        waited.start();
        while (chart.isLoading() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        return !chart.isLoading();
    }

    // One sum per bar, in the chart's order; a bar without segments gives 0. The chart must have
    // loaded, as its data is read without a check.
    static std::vector<double> totals(const ReportChartViewController &chart)
    {
        std::vector<double> values;
        for (const BarChartEntry &entry : chart.chartView()->data()->entries)
            values.push_back(entry.positiveSum());
        return values;
    }

    // A move of the pointer to a point of the chart.
    static void moveTo(CustomBarChartView &view, QPointF at)
    {
        QMouseEvent event(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
};

} // namespace

TEST_F(ReportChartTest, BarsPerDayOrMonthByScopeAndStoredGranularity)
{
    Task *task = makeTask("Write");
    finished(task, at(4, 9), at(4, 11)); // Monday 4 March, 2 h (weeks start on Sunday)
    // Outside March, so that it counts in the year's cases only. 2024 is a leap year, which gives
    // the 366 bars.
    finished(task, wall(2024, 1, 10, 9), wall(2024, 1, 10, 10)); // 1 h in January
    struct Case
    {
        const char *what;
        Type type;
        // An invalid value stands for nothing stored; 0 is by day, 1 by month.
        QVariant stored;
        std::size_t bars;
        bool control;
        bool antialiased;
        QString firstLabel;
    };
    const Case cases[] = {
            {"a year by month", Type::yearly, 1, 12, true, false, QStringLiteral("JAN")},
            {"a year by day", Type::yearly, 0, 366, true, true, QStringLiteral("01")},
            {"nothing stored: by day", Type::yearly, QVariant(), 366, true, true,
             QStringLiteral("01")},
            {"not a granularity: by day", Type::yearly, 7, 366, true, true, QStringLiteral("01")},
            {"a week ignores the stored choice", Type::weekly, 1, 7, false, false,
             QStringLiteral("SUNDAY\n03/03")},
            {"a month: two-digit days", Type::monthly, 1, 31, false, false, QStringLiteral("01")},
    };
    for (const Case &c : cases) {
        if (c.stored.isValid())
            UserDefaults::standard().setValue(ReportChartViewController::granularityKey,
                                              c.stored.toInt());
        else
            UserDefaults::standard().removeObject(ReportChartViewController::granularityKey);
        auto chart = openChart(ReportScope::period(at(5, 12), c.type));
        CustomBarChartView *view = chart->chartView();
        ASSERT_TRUE(view->data()) << c.what;
        EXPECT_EQ(view->data()->entries.size(), c.bars) << c.what;
        EXPECT_EQ(chart->representationCustomView() != nullptr, c.control) << c.what;
        EXPECT_EQ(view->renderer()->antialiaseBars, c.antialiased) << c.what;
        // Bar widths are in seconds along the axis: three quarters of a day, 64800, or of a month
        // taken as 30.5 days, 0.75 * 2635200 = 1976400.
        const double period = c.bars == 12 ? 2635200.0 : 86400.0;
        EXPECT_DOUBLE_EQ(view->data()->barWidth, 0.75 * period) << c.what;
        ASSERT_FALSE(view->xAxis().entries.empty()) << c.what;
        // The empty list means no special values, so a year's first day reads 01 here. Given the
        // list of special values, the same label gains a second line, JAN.
        EXPECT_EQ(view->xAxisRenderer()->labelText(view->xAxis().entries.front(), {}), c.firstLabel)
                << c.what;
        if (c.bars > 300) {
            // Day labels of a year: small, and the month's name under each month's first.
            EXPECT_GE(view->xAxis().labelFont.pixelSize(), 7) << c.what;
            EXPECT_LE(view->xAxis().labelFont.pixelSize(), 10) << c.what;
            const std::vector<double> special = chart->specialValues(view->xAxis().entries);
            EXPECT_EQ(view->xAxisRenderer()->labelText(special.front(), special),
                      QStringLiteral("01\nJAN"));
        }
        EXPECT_FALSE(chart->_noEntiesContainer()->isVisibleTo(chart.get())) << c.what;
    }
}

TEST_F(ReportChartTest, TheDailyMonthlySwitchStoresTheChoiceAndReloads)
{
    Task *task = makeTask("Write");
    finished(task, at(4, 9), at(4, 11));
    auto chart = openChart(ReportScope::period(at(5, 12), Type::yearly));
    ASSERT_EQ(chart->chartView()->data()->entries.size(), 366u);
    auto *control = qobject_cast<LumoSegmentedControl *>(chart->representationCustomView());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->size(), QSize(140, 22));
    EXPECT_EQ(control->segments().at(1)->objectName(), QStringLiteral("MonthlyTab"));
    // The second segment is Monthly. The click both stores the choice and starts a load, so the
    // 366 daily bars may still be there until the wait below is over.
    QTest::mouseClick(control->segments().at(1), Qt::LeftButton);
    EXPECT_EQ(UserDefaults::standard().integerForKey(ReportChartViewController::granularityKey), 1);
    ASSERT_TRUE(waitLoaded(*chart));
    EXPECT_EQ(chart->chartView()->data()->entries.size(), 12u);
    EXPECT_EQ(totals(*chart)[2], 7200.0) << "March";
}

TEST_F(ReportChartTest, TheHourScaleFitsTheTallestBar)
{
    const double h = 3600.0;
    struct Case
    {
        const char *what;
        double seconds; // of the tallest bar; 0: nothing tracked
        double top;
    };
    // The expected top is the larger of two: the bar rounded up to a whole hour, and the bar plus
    // 6 %. For 5 h 10 min, 18600 s, that is 21600 against 19716; for 7 h 59 min, 28740 s, it is
    // 28800 against 30464.4. With nothing tracked, one hour is taken as the tallest bar: 3600 *
    // 1.06 = 3816.
    const Case cases[] = {
            {"5 h 10 min: the whole hour above", 5 * h + 600, 6 * h},
            {"7 h 59 min: 6 % above", 7 * h + 59 * 60, (7 * h + 59 * 60) * 1.06},
            {"40 min: one hour", 40 * 60, h},
            {"nothing: as for one hour", 0, h * 1.06},
    };
    for (const Case &c : cases) {
        // Each case needs a store of its own: the sessions start at the same hour of the same
        // Monday and would add up in one bar, and the last case must find none.
        openStore();
        if (c.seconds > 0) {
            Task *task = makeTask("Write");
            finished(task, at(4, 8), at(4, 8).addingTimeInterval(c.seconds));
        }
        auto chart = openChart(ReportScope::period(at(5, 12), Type::weekly));
        EXPECT_NEAR(chart->chartView()->leftAxis().maximum, c.top, 1e-6) << c.what;
        // Nothing tracked: the chart is still there under the no-entries view.
        EXPECT_EQ(chart->_noEntiesContainer()->isVisibleTo(chart.get()), c.seconds == 0) << c.what;
        EXPECT_TRUE(chart->chartView()->isVisibleTo(chart.get())) << c.what;
    }
}

TEST_F(ReportChartTest, AMinuteOrLessDrawsNoSegmentYetCounts)
{
    Task *task = makeTask("Write");
    finished(task, at(4, 9), at(4, 9, 1)); // 60 s
    auto chart = openChart(ReportScope::period(at(5, 12), Type::weekly));
    // The session's 60 s are at the limit and get no segment, yet it is counted as an entry and
    // keeps the no-entries view away.
    EXPECT_EQ(chart->numberOfEntries(), 1);
    for (const BarChartEntry &entry : chart->chartView()->data()->entries)
        EXPECT_TRUE(entry.values.empty());
    EXPECT_FALSE(chart->_noEntiesContainer()->isVisibleTo(chart.get()));
}

// The total above a bar is its day's, counted as the day's total and its rows count it: in whole
// seconds per session, with the groups too short to get a segment of their own. Each case is a
// Monday of its own week, the bar second from the left.
TEST_F(ReportChartTest, ABarsTotalIsItsDaysTotal)
{
    Task *write = makeTask("Write");
    Task *call = makeTask("Call");
    Task *mail = makeTask("Mail");
    struct Span
    {
        Task *task;
        int hour, minute, second;
        double length; // seconds
    };
    struct Case
    {
        const char *what;
        int monday;
        std::vector<Span> sessions;
        const char *total;
    };
    // The first two cases add up to 69240 s, exactly 19:14:00, although the long session alone is
    // 19:13:15 or 19:13:10: leaving out the short groups would show 19:13. In the third, 1200 +
    // 1199 whole seconds are 2399, so 00:39, where the plain sum of 2400 would give 00:40.
    const Case cases[] = {
            {"45 s beside 19:13:15",
             4,
             {{write, 0, 0, 0, 69195.0}, {call, 20, 0, 0, 45.0}},
             "19:14"},
            {"two tasks of less than a minute",
             11,
             {{write, 1, 0, 0, 69190.0}, {call, 21, 0, 0, 30.0}, {mail, 22, 0, 0, 20.0}},
             "19:14"},
            // 1200.4 s and 1199.6 s: 2400 s together, 2399 whole seconds (00:39:59 in the list).
            {"fractions that add up to a whole minute",
             18,
             {{write, 9, 0, 0, 1200.4}, {call, 10, 0, 0, 1199.6}},
             "00:39"},
    };
    for (const Case &c : cases) {
        for (const Span &span : c.sessions) {
            const Date begin
                    = at(c.monday, span.hour, span.minute, span.second).addingTimeInterval(0.3);
            finished(span.task, begin, begin.addingTimeInterval(span.length));
        }
        // Sessions of the earlier cases stay in the store; they fall in other weeks and do not
        // reach these seven bars.
        auto chart = openChart(ReportScope::period(at(c.monday, 12), Type::weekly));
        const std::optional<BarChartData> &data = chart->chartView()->data();
        ASSERT_TRUE(data) << c.what;
        ASSERT_EQ(data->entries.size(), 7u) << c.what;
        // The text the renderer writes above the bar.
        const QString text = data->valueFormatter->stringForValue(0.0, &data->entries[1], 0);
        EXPECT_EQ(text.toStdString(), c.total) << c.what;
        // The same Monday counted by another path, the finished sessions of the daily scope, must
        // read the same once formatted.
        const double day = ReportHelper::completedSessionsTotals(
                                   *ReportScope::period(at(c.monday, 12), Type::daily))
                                   .duration;
        EXPECT_EQ(text.toStdString(), TimeInterval::shortDurationString(day).toStdString())
                << c.what << ": the day's total";
    }
}

TEST_F(ReportChartTest, ReloadsOnlyWhenASaveChangesWhatTheBarsShow)
{
    using Entities = ManagedObjectContextChangeEntities;
    Task *task = makeTask("Write");
    finished(task, at(4, 9), at(4, 10));
    manager->saveChanges();
    auto chart = openChart(ReportScope::period(at(5, 12), Type::weekly));
    struct Case
    {
        const char *what;
        // Three sets of entities: inserted, updated, deleted. An inserted session that is still
        // running leaves the bars as they are; the finishedSession mark tells that one with an end
        // has come in.
        ManagedObjectContextChanges changes;
        bool reloads;
    };
    const Case cases[] = {
            {"a session started", {{Entities::session}, {}, {}}, false},
            {"a session finished", {{Entities::session, Entities::finishedSession}, {}, {}}, true},
            {"anything updated", {{}, {Entities::folder}, {}}, true},
            {"anything deleted", {{}, {}, {Entities::task}}, true},
    };
    for (const Case &c : cases) {
        // Observers run during the post, so isLoading can be read directly afterwards.
        platform::NotificationCenter::defaultCenter().post(
                ManagedObjectContextChanges::didChangeNotification, nullptr,
                {{ManagedObjectContextChanges::changesKey, QVariant::fromValue(c.changes)}});
        EXPECT_EQ(chart->isLoading(), c.reloads) << c.what;
        // The next case must start from a chart at rest, or it would see this load.
        ASSERT_TRUE(waitLoaded(*chart));
    }

    // A session ended in the store: its bar grows.
    Session *running = makeSession(task, at(5, 13), std::nullopt);
    manager->saveChanges();
    ASSERT_TRUE(waitLoaded(*chart));
    // Setting the end is an update, which starts a load: 13:00 to 13:45 gives 2700 s in Tuesday's
    // bar.
    running->setEnd(at(5, 13, 45));
    manager->saveChanges();
    ASSERT_TRUE(waitLoaded(*chart));
    EXPECT_EQ(totals(*chart)[2], 2700.0);

    // Hidden, it follows nothing.
    chart->hide();
    finished(task, at(5, 8), at(5, 9));
    // The same save would start a load in a visible chart, since it brings in a finished session.
    manager->saveChanges();
    EXPECT_FALSE(chart->isLoading());
}

// Loads overlap: one started before a change must never replace the one started after it.
TEST_F(ReportChartTest, AnOvertakenLoadIsDropped)
{
    Task *task = makeTask("Write");
    finished(task, at(4, 9), at(4, 10));
    auto chart = openChart(ReportScope::period(at(5, 12), Type::weekly));

    QStringList shown;
    // The message handler is a plain function pointer, so its lambda can capture nothing and
    // reaches the list through this static.
    static QStringList *log = nullptr;
    log = &shown;
    const ScopedHook logged(&qInstallMessageHandler,
                            [](QtMsgType, const QMessageLogContext &, const QString &text) {
                                if (text.startsWith(QStringLiteral("chart shown")))
                                    log->append(text);
                            });
    // One worker, held busy while both loads are queued: the older one finishes first.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // The pool is shared by the whole process, so its former limit is put back below.
    pool->setMaxThreadCount(1);
    QSemaphore release;
    pool->start([&release] { release.acquire(); });
    chart->reload();
    finished(task, at(5, 9), at(5, 11));
    chart->reload();
    // Released only once both loads are queued, and before waitForDone, which would otherwise
    // never return.
    release.release();
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    ASSERT_TRUE(waitLoaded(*chart));

    EXPECT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    // Tuesday's two hours are known only to the second load; the first would leave this bar at 0.
    EXPECT_EQ(totals(*chart)[2], 7200.0);
    // A chart that goes away while it loads takes the result with it.
    chart->reload();
    chart.reset();
    pool->waitForDone();
    // A late result would be delivered here, after the chart is gone.
    QCoreApplication::processEvents();
}

TEST_F(ReportChartTest, PointingAtASegmentOpensItsPopoverOnce)
{
    Task *design = makeTask("Design", makeFolder("Clients"));
    Task *write = makeTask("Write");
    finished(design, at(4, 9), at(4, 11));
    finished(write, at(4, 12), at(4, 13));
    auto chart = openChart(ReportScope::period(at(5, 12), Type::weekly));
    CustomBarChartView *view = chart->chartView();
    view->grab(); // lays the segments out in pixels
    // Drawing fills these buffers. Design's segment is at the bottom of the column, Write's above
    // it.
    const auto &monday = view->renderer()->buffers().front().columns.at(1).entries;
    ASSERT_EQ(monday.size(), 2u);
    // The task whose segment the popover shows now; none while it is hidden.
    const auto shownTask = [&]() -> const Task * {
        const TransientPopover *popover = chart->popover();
        auto *content = popover
                ? qobject_cast<SessionGroupViewController *>(popover->contentViewController())
                : nullptr;
        const SessionGroup *group
                = content && popover->isVisible() ? content->sessionGroup().get() : nullptr;
        return group ? group->task : nullptr;
    };

    moveTo(*view, monday[0].rect.center());
    EXPECT_EQ(shownTask(), design);
    TransientPopover *popover = chart->popover();
    ASSERT_NE(popover, nullptr);
    // The content's address tells reuse from rebuilding: the same one means that the popover was
    // left alone, another that it was opened anew.
    QWidget *content = popover->contentViewController();
    // Back and forth inside the same segment: the same popover.
    moveTo(*view, monday[0].rect.center() + QPointF(2, 5));
    ASSERT_EQ(chart->popover(), popover);
    EXPECT_EQ(popover->contentViewController(), content);
    // Another segment: the popover moves there.
    moveTo(*view, monday[1].rect.center());
    ASSERT_EQ(chart->popover(), popover);
    EXPECT_EQ(shownTask(), write);
    // Away from the bars the popover stays; back on the segment it opens again.
    content = popover->contentViewController();
    moveTo(*view, QPointF(view->width() - 12, 12));
    EXPECT_EQ(shownTask(), write);
    moveTo(*view, monday[1].rect.center());
    ASSERT_EQ(chart->popover(), popover);
    EXPECT_NE(popover->contentViewController(), content);
    // The popover sits at the segment's right.
    EXPECT_GE(popover->geometry().left(), view->mapToGlobal(monday[1].rect.topRight()).x());

    // A click elsewhere closes it.
    QTest::mouseClick(chart.get(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(chart->popover(), popover);
    EXPECT_FALSE(popover->isVisible());
    // A click on a segment opens it there.
    QTest::mouseClick(view, Qt::LeftButton, {}, monday[0].rect.center().toPoint());
    EXPECT_EQ(shownTask(), design);
}

TEST_F(ReportChartTest, TheSegmentPopoverNamesTaskFolderDurationAndAmount)
{
    struct Case
    {
        const char *what;
        const char *folder; // none: a root-level task
        const char *task;
        double rate;
        QString folderText;
        int height;
        QString duration;
    };
    // The group's rate is the amount itself: 120 is shown as 120 beside an hour and a half, where
    // an hourly rate would make 180. The folder's line adds 22 to the height, 50 + 22 = 72, and
    // its name is shown in capitals.
    const Case cases[] = {
            {"root task, no money", nullptr, "QA", 0.0, {}, 50, QStringLiteral("01:30:00")},
            {"in a folder, earning", "Clients", "Design", 120.0, QStringLiteral("CLIENTS"), 72,
             QStringLiteral("01:30:00 \u00b7 ") + Float::currencyString(120.0f)},
            // An issue's title as the task's name, in a folder named as long: both end in "…"
            // at the popover's widest.
            {"names of about 100 characters",
             "A very long folder name that goes on and on to see how the lists and reports "
             "handle it, clipped or not",
             "A very long task name that goes on and on to see how the lists and reports handle "
             "it without clipping",
             0.0,
             QStringLiteral("A VERY LONG FOLDER NAME THAT GOES ON AND ON TO SEE HOW THE LISTS AND "
                            "REPORTS HANDLE IT, CLIPPED OR NOT"),
             72, QStringLiteral("01:30:00")},
    };
    for (const Case &c : cases) {
        auto group = std::make_shared<SessionGroup>();
        group->task = makeTask(c.task, c.folder ? makeFolder(c.folder) : nullptr);
        group->duration = 5400.0;
        group->rate = c.rate;
        TransientPopover popover;
        SessionGroupViewController content(group, &popover);
        EXPECT_EQ(content._taskName()->text(), QString::fromUtf8(c.task)) << c.what;
        EXPECT_EQ(content._parentName()->isHidden(), c.folder == nullptr) << c.what;
        if (c.folder) {
            EXPECT_EQ(content._parentName()->text(), c.folderText) << c.what;
        }
        EXPECT_EQ(content._durationLabel()->text(), c.duration) << c.what;
        EXPECT_EQ(popover.contentSize().height(), c.height) << c.what;
        // At least 50 points of text plus 16, and never narrower than the duration line.
        EXPECT_GE(popover.contentSize().width(), 66) << c.what;
        // QRect's right() is the last column inside the rectangle, so + 1 gives its edge.
        EXPECT_GE(popover.contentSize().width(), content._durationLabel()->geometry().right() + 1)
                << c.what;
        // A long name neither widens it past its widest nor runs out of it: it ends in "…",
        // whole in its tooltip.
        EXPECT_LE(popover.contentSize().width(), SessionGroupViewController::maximumNameWidth + 16)
                << c.what;
        for (const ElidingLabel *name : {content._taskName(), content._parentName()}) {
            if (name->isHidden())
                continue;
            EXPECT_LE(name->geometry().right() + 1, popover.contentSize().width()) << c.what;
            // text() keeps the full name even when it is shown shortened, so comparing its width
            // with the label's tells whether it had to be cut.
            const bool cut = name->fontMetrics().horizontalAdvance(name->text()) > name->width();
            // Wrapped in std::string, as two char pointers would be compared by address.
            EXPECT_EQ(cut, std::string(c.what) == "names of about 100 characters") << c.what;
            EXPECT_EQ(name->shownText().endsWith(u'…'), cut) << c.what;
            EXPECT_EQ(name->toolTip(), cut ? name->text() : QString()) << c.what;
        }
    }
}

// The reports window shows the chart, with the Daily / Monthly switch for a year.
TEST_F(ReportChartTest, TheReportsWindowShowsTheChart)
{
    // Cleared so that the window starts with its default scope, which the seven bars below show to
    // be a week.
    for (const QString &key :
         {ReportsWindowController::scopeTypeKey, ReportsWindowController::showArchivedKey})
        UserDefaults::standard().removeObject(key);
    // 2 selects the chart, as the cast below confirms.
    UserDefaults::standard().setValue(ReportsWindowController::representationTypeKey, 2);
    Task *task = makeTask("Write");
    finished(task, at(4, 9), at(4, 11));
    ReportsWindowController window;
    window.showWindow();
    auto *chart = qobject_cast<ReportChartViewController *>(window.currentRepresentation());
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(waitLoaded(*chart));
    EXPECT_EQ(totals(*chart), (std::vector<double>{0, 7200, 0, 0, 0, 0, 0}));
    EXPECT_EQ(window.window()->findChild<QWidget *>(QStringLiteral("GranularityControl")), nullptr);

    window.gotoScopeType(Type::yearly);
    // Fetched again after the change of scope, since the window may have put another controller in
    // place.
    chart = qobject_cast<ReportChartViewController *>(window.currentRepresentation());
    ASSERT_NE(chart, nullptr);
    auto *control = window.window()->findChild<LumoSegmentedControl *>(
            QStringLiteral("GranularityControl"));
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisibleTo(window.window()));
    QTest::mouseClick(control->segments().at(1), Qt::LeftButton);
    ASSERT_TRUE(waitLoaded(*chart));
    EXPECT_EQ(chart->chartView()->data()->entries.size(), 12u);
    window.window()->close();
}
