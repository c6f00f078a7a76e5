/*
 * Tests how work sessions are cut into day parts and how the list view shows, selects, edits and
 * deletes them. Most tests put sessions in the fixture's store, save, open a list over the week
 * and wait for its load, which comes in through the event loop; a few ask the day snapshot
 * directly. The parts are then read back from the model as text, or the view is driven with key,
 * mouse and paint events. Deletions go through a replaced alert runner, so no dialog waits for an
 * answer. One derived fixture swaps in a file system that can refuse writes and records the errors
 * presented.
 */
#include "reports/ReportsFixture.h"

#include "platform/store/FailingVfs.h"

#include "engine/sessions/SessionDayParts.h"
#include "engine/sessions/SessionEditValues.h"
#include "sessions/SessionEditViewController.h"
#include "sessions/SessionListCells.h"
#include "sessions/SessionListModel.h"
#include "sessions/SessionListViewController.h"
#include "sessions/SessionOutlineView.h"

#include "engine/timer/WDTimer.h"
#include "model/DateHelper.h"
#include "model/SessionSection.h"
#include "platform/ErrorPresentation.h"
#include "platform/NotificationCenter.h"
#include "reports/ReportsWindowController.h"
#include "support/NameInk.h"
#include "support/PoolThreads.h"
#include "support/ScopedHook.h"
#include "support/Settles.h"
#include "ui/Alert.h"
#include "ui/Palette.h"
#include "ui/Popover.h"
#include "ui/PopoverCloseReason.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

#include <QHeaderView>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;
using platform::Date;
using tikora::test::ReportsFixture;
using tikora::test::ScopedHook;
using Type = ReportScopeType;

namespace {

// The fixture's week (en_US: Sunday 3 to Saturday 9 March 2024, now Tuesday 5 March 14:00).
class SessionListTest : public ReportsFixture
{
protected:
    // The base runs first, because makeFolder and makeTask work on what it sets up. "Design" lies
    // in the folder "Clients", while "Support" is given no folder.
    void SetUp() override
    {
        ReportsFixture::SetUp();
        task = makeTask("Design", makeFolder("Clients"));
        other = makeTask("Support");
    }

    // The list goes before the base takes down the store, since its model holds parts that point
    // at sessions there.
    void TearDown() override
    {
        list.reset();
        ReportsFixture::TearDown();
    }

    // save() on the context returns something that tests true on failure. A failed ASSERT leaves
    // just this helper: the calling test is marked as failed but runs on.
    void save() { ASSERT_FALSE(context().save()); }

    // Any moment of the week would do; noon on Tuesday the 5th stands well away from both edges.
    // The scope runs from Sunday the 3rd at 00:00 up to Sunday the 10th at 00:00.
    static ReportScopePtr week() { return ReportScope::period(wall(2024, 3, 5, 12), Type::weekly); }

    // Takes the snapshot in place, without a view or a load to wait for. The groups are returned
    // by value because the snapshot is a temporary that ends with the statement. The parts in them
    // still point at the store's sessions.
    std::vector<SessionDayGroup> groupsOf(const ReportScopePtr &scope)
    {
        return SessionDaySnapshot::take(*scope).groups();
    }

    // The list over `scope`, shown, once its first load is in.
    SessionListViewController &open(ReportScopePtr scope = week())
    {
        // The new controller is built before the assignment destroys the one held so far, so a
        // test that opens several lists resets `list` first if two must not exist at once.
        list = std::make_unique<SessionListViewController>(std::move(scope));
        // A fixed size keeps the rows the tests click and paint inside the viewport.
        list->resize(900, 600);
        list->show();
        waitForLoad();
        return *list;
    }

    // Runs the event loop until the load is in, for at most 5 seconds, and returns at once if
    // nothing is loading. A timeout is recorded as a failure, but the test goes on.
    void waitForLoad()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !list->isLoading(); }, 5000));
    }

    // The part rows as "day|task|from → to|duration", top to bottom.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> result;
        const SessionListModel &model = *list->model();
        // Day rows and part rows share one flat list. partAt gives null for a day row, which is
        // how the loop leaves those out.
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex row = model.index(r, 0);
            if (const SessionDayPart *part = model.partAt(row)) {
                // Columns 0, 1 and 4 hold the times, the task and the duration. Formatted times
                // put a narrow no-break space (U+202F) before AM or PM; it becomes a plain space
                // here so that expected rows can be typed normally, as in "5|Design|8:00 AM → 9:00
                // AM|01:00:00".
                result.push_back(QStringLiteral("%1|%2|%3|%4")
                                  .arg(DateHelper::cachedFormatter(QStringLiteral("d"),
                                                                   platform::TimeZone::current(),
                                                                   platform::Locale::current())
                                               .format(part->dayStart),
                                       model.data(row.siblingAtColumn(1)).toString(),
                                       model.data(row.siblingAtColumn(0)).toString(),
                                       model.data(row.siblingAtColumn(4)).toString())
                                         .replace(QChar(0x202F), QLatin1Char(' '))
                                         .toStdString());
            }
        }
        return result;
    }

    // The rows of a session's day parts.
    QModelIndexList rowsOf(const Session *session) const
    {
        // The rows come top to bottom, so a session across midnight gives its newest day first. A
        // session that isn't shown gives an empty list, and callers that then take value(0) get an
        // invalid index.
        QModelIndexList found;
        const SessionListModel &model = *list->model();
        for (int r = 0; r < model.rowCount(); ++r) {
            const SessionDayPart *part = model.partAt(model.index(r, 0));
            if (part && part->session == session)
                found << model.index(r, 0);
        }
        return found;
    }

    // Adds to the selection without clearing it, so calls for several sessions accumulate. Every
    // day part of the session is selected, as a whole row.
    void selectSession(const Session *session)
    {
        for (const QModelIndex &row : rowsOf(session))
            list->_sessionsListView()->selectionModel()->select(
                    row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    Task *task = nullptr;
    Task *other = nullptr;
    // Null until open() is called, and again after a test resets it.
    std::unique_ptr<SessionListViewController> list;
};

} // namespace

// Each case puts one session in the store, cuts it for the same week, and removes it again. The
// checks cover which days get a part, that a part's date lies in its day, and that no time is lost
// between the parts.
TEST_F(SessionListTest, SessionsAreCutIntoDayPartsThatAddUpToTheSession)
{
    struct Case
    {
        const char *what;
        Date begin;
        Date end;
        std::vector<int> days; // the days of the parts, newest first
    };
    // A day runs from its midnight up to, but not including, the next. So 22:00 on the 4th to
    // 00:00 on the 5th gives one part and no empty one on the 5th, while a session from 23:59:59
    // on the 9th keeps one second in the week and loses its hour on the 10th.
    const Case cases[] = {
            {"within a day", wall(2024, 3, 5, 9), wall(2024, 3, 5, 11, 30), {5}},
            {"across one midnight", wall(2024, 3, 4, 22), wall(2024, 3, 5, 1, 30), {5, 4}},
            {"across two midnights", wall(2024, 3, 4, 22), wall(2024, 3, 6, 2), {6, 5, 4}},
            {"ending exactly at midnight", wall(2024, 3, 4, 22), wall(2024, 3, 5), {4}},
            {"beginning at 00:00:00 of the first day", wall(2024, 3, 3), wall(2024, 3, 3, 1), {3}},
            {"beginning at 23:59:59 of the last day", wall(2024, 3, 9, 23, 59, 59),
             wall(2024, 3, 10, 1), {9}},
            {"crossing into the week's first day", wall(2024, 3, 2, 23), wall(2024, 3, 3, 2), {3}},
            {"crossing out of the week's last day", wall(2024, 3, 9, 23), wall(2024, 3, 10, 2), {9}},
            {"with a fraction of a second", Date(wall(2024, 3, 4, 22).secondsSince1970() + 0.4),
             Date(wall(2024, 3, 5, 2).secondsSince1970() + 0.9), {5, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Session *session = makeSession(task, c.begin, c.end);
        const std::vector<SessionDayGroup> groups = groupsOf(week());
        std::vector<int> days;
        double sum = 0.0;
        for (const SessionDayGroup &group : groups) {
            // With a single session in the store, a day can hold one part at most; a second would
            // mean the same day was cut twice.
            ASSERT_EQ(group.size(), 1u);
            const SessionDayPart &part = group.front();
            // The start of the day is read back in the process's local zone, which has to agree
            // with the zone wall() uses for the day numbers to match.
            days.push_back(QDateTime::fromSecsSinceEpoch(qint64(part.dayStart.secondsSince1970()))
                                   .date()
                                   .day());
            // The part's date lies on its day.
            EXPECT_GE(part.date, part.dayStart);
            EXPECT_LT(part.date, part.nextDayStart);
            sum += sessionDayPartSeconds(part);
        }
        EXPECT_EQ(days, c.days);
        // Inside the week the parts add up to the whole session.
        if (c.begin >= wall(2024, 3, 3) && c.end <= wall(2024, 3, 10)) {
            // The comparison is exact, not approximate. From 22:00 on the 4th to 01:30 on the 5th
            // the parts are 7200 and 5400 seconds and must give 12600; the case with fractions has
            // to add up just as exactly.
            EXPECT_EQ(sum, session->effectiveDuration());
        }
        // Without this the next case would find two sessions and fail the size check above.
        context().deleteObject(session);
    }
}

TEST_F(SessionListTest, DaysRunNewestFirstWithTheirOwnTotals)
{
    finished(task, at(4, 9), at(4, 10), 60.0f);
    finished(other, at(4, 22), at(5, 1, 30), 100.0f); // 2 h on the 4th, 1.5 h on the 5th
    finished(task, at(5, 8), at(5, 9));
    finished(other, at(7, 10), at(7, 10, 30));
    save();
    open();
    // Within a day the later start comes first. On the 5th the part of the session from the night
    // before starts at midnight, so it stands below the one from 8:00, although its session ends
    // earlier and began a day before.
    EXPECT_EQ(rows(), (std::vector<std::string>{
                              "7|Support|10:00 AM → 10:30 AM|00:30:00",
                              "5|Design|8:00 AM → 9:00 AM|01:00:00",
                              "5|Support|--:-- → 1:30 AM|01:30:00",
                              "4|Support|10:00 PM → --:--|02:00:00",
                              "4|Design|9:00 AM → 10:00 AM|01:00:00",
                      }));
    const SessionListModel &model = *list->model();
    struct Total
    {
        double seconds;
        double amount;
    };
    // Newest day first, as in the groups. The 5th has 1.5 h at 100 plus an hour without a rate:
    // 9000 seconds and 150. The 4th has 1 h at 60 and 2 h at 100: 10800 seconds and 260.
    const Total totals[] = {{1800.0, 0.0}, {9000.0, 150.0}, {10800.0, 260.0}};
    // Fatal, because the loop below indexes three groups.
    ASSERT_EQ(model.groups().size(), 3u);
    for (int g = 0; g < 3; ++g) {
        const auto section = model.sectionForGroup(model.groups()[std::size_t(g)]);
        EXPECT_EQ(section->totalDuration(), totals[g].seconds) << g;
        EXPECT_FLOAT_EQ(float(section->totalRate()), float(totals[g].amount)) << g;
    }
    // Entries are counted by day part: four sessions give five, as one of them crosses midnight.
    EXPECT_EQ(list->numberOfEntries(), 5);
    EXPECT_FALSE(list->_sessionsListView()->isHeaderHidden());
    EXPECT_TRUE(list->_noEntiesContainer()->isHidden());
}

// The store does hold a session, on the 12th. The list is empty because the scope leaves it out,
// not because there is nothing to load.
TEST_F(SessionListTest, AnEmptyPeriodShowsNoEntriesAndNoColumnTitles)
{
    finished(task, at(12, 9), at(12, 10)); // next week
    save();
    open();
    EXPECT_EQ(list->numberOfEntries(), 0);
    EXPECT_FALSE(list->_noEntiesContainer()->isHidden());
    EXPECT_TRUE(list->_sessionsListView()->isHeaderHidden());
}

TEST_F(SessionListTest, ACellShowsItsDaysShareOfASessionAcrossMidnight)
{
    Session *session = finished(task, at(4, 22), at(5, 2), 30.0f, Session::billed);
    session->setNotes(QStringLiteral("Review"));
    save();
    const std::vector<SessionDayGroup> groups = groupsOf(week());
    ASSERT_EQ(groups.size(), 2u);
    // Groups run newest first, so index 0 is the 5th, the later half of the session, and index 1
    // the 4th. Both references point into `groups`, which has to outlive the cells made from them.
    const SessionDayPart &second = groups[0].front();
    const SessionDayPart &first = groups[1].front();

    // An end of the session that falls on another day is written as dashes: the 4th knows when it
    // began, the 5th when it finished. The expected text keeps the U+202F before AM and PM, since
    // nothing replaces it here.
    EXPECT_EQ(SessionFromToCell(&first).fromToStringValue().toStdString(), "<regular>10:00\u202FPM</regular> <dimmed>→ --:--</dimmed>");
    EXPECT_EQ(SessionFromToCell(&second).fromToStringValue().toStdString(), "<regular>--:--</regular> <dimmed>→ 2:00\u202FAM</dimmed>");
    // Midnight halves the four hours, so both parts must give the same strings: 2 hours of their
    // own, the other 2 as the addition, and 2 h at 30 = 60 as the amount.
    for (const SessionDayPart *part : {&first, &second}) {
        EXPECT_EQ(SessionDurationCell(part).durationStringValue().toStdString(), "02:00:00");
        EXPECT_EQ(SessionDurationCell(part).durationAdditionalStringValue().toStdString(), "+ 02:00:00");
        // A part's money is what its time earns.
        EXPECT_FLOAT_EQ(*SessionBillingCell(part).amount(), 60.0f);
        EXPECT_EQ(SessionMainCell(part).taskName().toStdString(), "Design");
        EXPECT_EQ(SessionMainCell(part).folderPath(), QStringList{QStringLiteral("Clients")});
        EXPECT_EQ(SessionNotesCell(part).notes().toStdString(), "Review");
    }
    EXPECT_EQ(SessionBillingCell(&first).iconTint(), Palette::paletteOrangeFF7601());

    // No rate: no money and no icon.
    session->setHourlyRate(std::nullopt);
    // The part points at its session, so a cell made now sees the cleared rate without a new
    // snapshot or a save.
    EXPECT_TRUE(SessionBillingCell(&first).rateStringValue().isEmpty());
    EXPECT_TRUE(SessionBillingCell(&first).billableIconIsHidden());
}

TEST_F(SessionListTest, TheRunningSessionsPartGrowsWithTheClock)
{
    // A running session here takes three steps: made without an end, flagged as running, and set
    // as the fixture's current session. Later tests repeat them.
    Session *running = makeSession(task, at(5, 13), std::nullopt);
    running->setIsRunning(true);
    setCurrentSession(running);
    save();
    open();
    ASSERT_EQ(rows(), std::vector<std::string>{"5|Design|1:00 PM → Now|01:00:00"});
    // The store is not changed between the two readings, so the extra time comes from the clock
    // alone: one hour from 13:00 to 14:00, plus 90 seconds, gives 01:01:30, or 3690 seconds for
    // the day's total.
    clock.advance(90.0);
    EXPECT_EQ(rows(), std::vector<std::string>{"5|Design|1:00 PM → Now|01:01:30"});
    const auto section = list->model()->sectionForGroup(list->model()->groups().front());
    EXPECT_EQ(section->totalDuration(), 3690.0);
    const SessionDayPart &part = list->model()->groups().front().front();
    // The session lies within one day, so there is no time on other days to add.
    EXPECT_TRUE(SessionDurationCell(&part).durationAdditionalStringValue().isEmpty());
}

// A tick paints again the rows that grow with the clock, the running session's parts and their
// days' headers, and no other row.
TEST_F(SessionListTest, ATickPaintsOnlyTheRunningRowsAndTheirDays)
{
    // Monday 22:00 until now (Tuesday 14:00): a part on each day, beside finished sessions.
    finished(other, at(5, 9), at(5, 10));
    finished(other, at(4, 9), at(4, 10));
    finished(other, at(3, 9), at(3, 10));
    Session *running = makeSession(task, at(4, 22), std::nullopt);
    running->setIsRunning(true);
    setCurrentSession(running);
    save();
    open();
    SessionOutlineView *outline = list->_sessionsListView();
    const SessionListModel &model = *list->model();
    // The 5th and the 4th each have a running part and a finished one, the 3rd a finished one
    // alone. With the three day rows that makes eight, and the 3rd is the day whose header must
    // stay unpainted.
    ASSERT_EQ(model.rowCount(), 8); // three days, five parts

    // Watches the paint events of the viewport and joins their regions. It returns false from the
    // filter, so the events still reach the widget and the painting takes place as usual.
    struct PaintRecorder : QObject
    {
        QRegion painted;
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                // The region is in the viewport's coordinates, the same ones visualRect uses
                // below, so the two can be compared directly.
                painted += static_cast<QPaintEvent *>(event)->region();
                ++paints;
            }
            return false;
        }
        // Judges by the number of paints, not by the region: painting the same area again leaves
        // the region as it was but still counts.
        bool settles() const { return tikora::test::settles(paints); }
    } recorder;
    // The filter sits on the viewport because an item view's rows are painted there, not on the
    // view itself.
    outline->viewport()->installEventFilter(&recorder);
    // Nothing left to paint from the opening.
    ASSERT_TRUE(recorder.settles()) << "the opened list keeps painting";
    // Forgets what opening the list painted, which covers every row and would hide the difference
    // between running and finished ones.
    recorder.painted = QRegion();
    // The notification is posted by hand and the clock stays put, so what gets painted follows
    // from this one tick.
    platform::NotificationCenter::defaultCenter().post(WDTimer::NotificationName::durationChanged);
    // The tick's painting, whenever it comes, and all of it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }, 30000))
            << "the tick painted nothing";
    // The tick's painting may come in several events. Checking before they have all arrived could
    // miss a row that is painted late and should not be.
    ASSERT_TRUE(recorder.settles()) << "the list keeps painting after the tick";
    outline->viewport()->removeEventFilter(&recorder);

    ASSERT_FALSE(recorder.painted.isEmpty()) << "the running rows are painted again";
    QSet<int> runningRows;
    for (const QModelIndex &row : rowsOf(running)) {
        // Walks up from the part to the header of its day. The loop ends because the part rows of
        // a day stand below that day's row, so a group row is met at row 0 at the latest.
        int day = row.row();
        while (!model.isGroup(model.index(day, 0)))
            --day;
        runningRows << row.row() << day;
    }
    // Two running parts and the headers of their two days, with no row shared between them.
    ASSERT_EQ(runningRows.size(), 4);
    for (int r = 0; r < model.rowCount(); ++r) {
        const QRect rect = outline->visualRect(model.index(r, 0));
        // Takes the row across the full width, but without its top and bottom pixel lines, so that
        // paint on the border with a neighbouring row isn't counted for this one.
        const QRect line(0, rect.top() + 1, outline->viewport()->width(), rect.height() - 2);
        if (runningRows.contains(r))
            EXPECT_TRUE(recorder.painted.contains(line)) << "row " << r;
        else
            EXPECT_FALSE(recorder.painted.intersects(line)) << "row " << r;
    }
}

// A repaint of a row, the running one's once a second, wakes no other thread, at 1x or 2x: its
// dashed bottom line, drawn with a dashed pen, would be cut into hundreds of spans that Qt shares
// out among its painting threads, and so would a translucent fill as tall as a row at 2x.
TEST_F(SessionListTest, RepaintingARowWakesNoPaintingThread)
{
    Session *running = makeSession(task, at(5, 13), std::nullopt);
    running->setIsRunning(true);
    setCurrentSession(running);
    save();
    open();
    // Lets the work of opening the list die down, so that its thread activity doesn't fall into
    // the measurement.
    QTest::qWait(200);
    QWidget *viewport = list->_sessionsListView()->viewport();
    const QRect row = list->_sessionsListView()->visualRect(rowsOf(running).value(0));
    ASSERT_TRUE(row.isValid());

    // visualRect covers the first column alone; the line stretches it to the width of the
    // viewport, so the whole row is painted.
    const QRect line(0, row.top(), viewport->width(), row.height());
    // The counter runs on from whatever happened before, so only the difference across the passes
    // says something. repaint() paints before it returns, which means all 20 passes are over when
    // the counter is read again.
    qint64 before = tikora::test::poolThreadSwitches();
    for (int pass = 0; pass < 20; ++pass)
        viewport->repaint(line);
    EXPECT_EQ(tikora::test::poolThreadSwitches() - before, 0)
            << "context switches of pool threads in 20 repaints of a row";

    // The same row on a screen at twice the scale, whose fills are twice as tall: the running
    // session's tint among them.
    QImage screen(line.size() * 2, QImage::Format_ARGB32_Premultiplied);
    // The image has twice the pixels in each direction, and the ratio makes the painter treat it
    // as the row's normal size at double density. Without it the row would fill a quarter of the
    // image at 1x.
    screen.setDevicePixelRatio(2.0);
    // A new baseline, so that switches between the two measurements aren't counted in the second.
    before = tikora::test::poolThreadSwitches();
    for (int pass = 0; pass < 20; ++pass) {
        screen.fill(Qt::black);
        // The region limits the rendering to the row, and the empty target point places it at the
        // image's top left corner.
        viewport->render(&screen, QPoint(), QRegion(line));
    }
    EXPECT_EQ(tikora::test::poolThreadSwitches() - before, 0)
            << "context switches of pool threads in 20 repaints of a row at 2x";
}

TEST_F(SessionListTest, ARunningSessionThatBeganBeforeThePeriodShowsOnItsDaysInside)
{
    // Begun at 22:00 on the 2nd, two hours before the week. Those two hours don't show, and no day
    // has a start time, since the beginning lies outside all of them. The 3rd and 4th count 24
    // hours each, today 14. "Now" stands as the end on the past days too.
    Session *running = makeSession(task, at(2, 22), std::nullopt); // Saturday of last week
    running->setIsRunning(true);
    setCurrentSession(running);
    save();
    open();
    // Now is Tuesday 14:00.
    EXPECT_EQ(rows(), (std::vector<std::string>{"5|Design|--:-- → Now|14:00:00",
                                                "4|Design|--:-- → Now|24:00:00",
                                                "3|Design|--:-- → Now|24:00:00"}));
}

TEST_F(SessionListTest, StoreChangesRebuildTheListAndKeepTheSelection)
{
    Session *a = finished(task, at(5, 8), at(5, 9));
    Session *b = finished(task, at(4, 22), at(5, 1)); // two parts
    Session *c = finished(other, at(3, 10), at(3, 11));
    save();
    open();
    selectSession(b);
    selectSession(c);
    // Created after the selecting above, so it records just the changes of selection that the
    // steps cause.
    QSignalSpy selection(list.get(), &SessionListViewController::selectedSessionsChanged);
    // Two rows are selected for `b`, but it is listed once.
    ASSERT_EQ(list->selectedSessions(), (std::vector<Session *>{b, c}));

    // The steps build on each other: each one starts from the store and the selection that the
    // step before left behind.
    struct Step
    {
        const char *what;
        std::function<void()> change;
        std::vector<std::string> rows;
        std::vector<Session *> selected;
    };
    Session *added = nullptr;
    // Moving `a` from the 5th to the 7th leaves the 5th with nothing but the second half of `b`,
    // and deleting `b` then removes both the 5th and the 4th from the list. `b` stays in the
    // earlier expectations as a bare pointer and is compared, not read.
    const Step steps[] = {
            {"insert", [&] { added = finished(other, at(6, 9), at(6, 10)); },
             {"6|Support|9:00 AM → 10:00 AM|01:00:00", "5|Design|8:00 AM → 9:00 AM|01:00:00",
              "5|Design|--:-- → 1:00 AM|01:00:00", "4|Design|10:00 PM → --:--|02:00:00",
              "3|Support|10:00 AM → 11:00 AM|01:00:00"},
             {b, c}},
            {"edit moving a session to another day", [&] { a->setBegin(at(7, 8)); a->setEnd(at(7, 9)); },
             {"7|Design|8:00 AM → 9:00 AM|01:00:00", "6|Support|9:00 AM → 10:00 AM|01:00:00",
              "5|Design|--:-- → 1:00 AM|01:00:00", "4|Design|10:00 PM → --:--|02:00:00",
              "3|Support|10:00 AM → 11:00 AM|01:00:00"},
             {b, c}},
            {"a session moved to another task", [&] { c->setTask(task); },
             {"7|Design|8:00 AM → 9:00 AM|01:00:00", "6|Support|9:00 AM → 10:00 AM|01:00:00",
              "5|Design|--:-- → 1:00 AM|01:00:00", "4|Design|10:00 PM → --:--|02:00:00",
              "3|Design|10:00 AM → 11:00 AM|01:00:00"},
             {b, c}},
            {"delete", [&] { context().deleteObject(b); },
             {"7|Design|8:00 AM → 9:00 AM|01:00:00", "6|Support|9:00 AM → 10:00 AM|01:00:00",
              "3|Design|10:00 AM → 11:00 AM|01:00:00"},
             {c}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // The spy has to exist before the change. The rebuilt list comes in while wait() runs the
        // event loop, so the rows are compared after that and not right after save().
        QSignalSpy loaded(list.get(), &SessionListViewController::sessionsLoaded);
        step.change();
        save();
        ASSERT_TRUE(loaded.wait(5000));
        EXPECT_EQ(rows(), step.rows);
        EXPECT_EQ(list->selectedSessions(), step.selected);
    }
    // The deletion changed what is selected, and the list said so.
    ASSERT_FALSE(selection.isEmpty());
    // The signal carries the whole new selection, not what was taken out of it.
    EXPECT_EQ(selection.last().at(0).value<std::vector<Session *>>(), std::vector<Session *>{c});
    (void)added;
}

TEST_F(SessionListTest, AStaleLoadIsDropped)
{
    finished(task, at(5, 8), at(5, 9));
    save();
    open();
    QSignalSpy loaded(list.get(), &SessionListViewController::sessionsLoaded);
    // Two loads are under way together from here on. Neither can be delivered before the wait
    // below runs the event loop.
    list->reloadSessions(); // sees one session
    finished(task, at(6, 8), at(6, 9));
    list->reloadSessions(); // sees two; both come back after this
    ASSERT_TRUE(loaded.wait(5000));
    // wait() returns on the first signal. The extra time gives the other load a chance to arrive,
    // so that a count of one means it was dropped and not just late.
    QTest::qWait(50);
    // Only the newest load was shown.
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(list->numberOfEntries(), 2);
}

// A 12-hour time with AM or PM needs more room than a 24-hour one, hence 180 against 135. The
// inner block bounds the life of the German setting, and the width is computed again by an
// explicit call.
TEST_F(SessionListTest, TheFirstColumnFitsTheClock)
{
    open();
    // English (United States): a 12-hour clock.
    EXPECT_EQ(list->_sessionsListView()->header()->sectionSize(0), 180);
    {
        tikora::test::UserSetting german(zone, "de_DE.UTF-8");
        list->updateFirstColumnWidth();
        EXPECT_EQ(list->_sessionsListView()->header()->sectionSize(0), 135);
    }
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString().toStdString(), "FROM - TO");
}

TEST_F(SessionListTest, DeletingAsksOnceForASessionSelectedInTwoDayParts)
{
    Session *crossing = finished(task, at(4, 22), at(5, 1));
    Session *kept = finished(task, at(5, 8), at(5, 9));
    save();
    open();
    selectSession(crossing);
    // Confirms the starting point: one session, but two selected rows, which could be mistaken for
    // two sessions.
    ASSERT_EQ(list->_sessionsListView()->selectionModel()->selectedRows().size(), 2);
    QString asked;
    QSignalSpy loaded(list.get(), &SessionListViewController::sessionsLoaded);
    {
        // Stands in for the modal dialog while the block lasts. It keeps the text and answers with
        // the first button, which confirms the deletion.
        const ScopedHook runner(&Alert::setRunner, [&](Alert &alert) {
            asked = alert.messageText;
            return Alert::firstButtonReturn;
        });
        // Sent straight to the view, so it needs no keyboard focus, and the question has been
        // asked and answered when sendEvent returns.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(list->_sessionsListView(), &key);
    }
    // The wording is the one for a single session; both of its rows count as one.
    EXPECT_EQ(asked.toStdString(), "Are you sure you want to remove this session?");
    // The rows change when the reload comes in, so they can't be checked before it.
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_TRUE(crossing->isDeleted());
    EXPECT_FALSE(kept->isDeleted());
    EXPECT_EQ(rows(), std::vector<std::string>{"5|Design|8:00 AM → 9:00 AM|01:00:00"});
}

// A deletion the disk refuses is reported and taken back: the sessions stay, in the store and
// in the list, and the timer keeps running the session it held.
class SessionListOnAFullDisk : public SessionListTest
{
protected:
    // The failing file system has to be the default before the base makes its store, or that store
    // would run on the ordinary one. Writes are still let through at this point; a test turns the
    // failing on when its data is saved.
    void SetUp() override
    {
        storetest::FailingVfs::setDefault(true);
        SessionListTest::SetUp();
        WDTimer::resetShared(); // one over this test's store
        // Keeps the presenter in place so far, to be put back in TearDown. Errors are collected
        // instead of shown.
        m_presenter = platform::setErrorPresenter(
                [this](const platform::ErrorReport &report) { presented.push_back(report); });
    }

    // The order matters. Writes work again before anything is taken down, and the presenter goes
    // back before the object its lambda captured dies. The list and the timer are let go while the
    // store still stands, and the default file system changes back after the base is done with the
    // store.
    void TearDown() override
    {
        storetest::FailingVfs::failWrites = false;
        platform::setErrorPresenter(m_presenter);
        list.reset();
        WDTimer::resetShared();
        SessionListTest::TearDown();
        storetest::FailingVfs::setDefault(false);
    }

    // The errors reported during the test, in order of arrival.
    std::vector<platform::ErrorReport> presented;

private:
    platform::ErrorPresenter m_presenter;
};

TEST_F(SessionListOnAFullDisk, ARefusedDeletionLeavesEverythingAsItWas)
{
    Session *done = finished(task, at(5, 8), at(5, 9));
    WDTimer &timer = WDTimer::shared();
    Session *running = timer.startSession(other, at(5, 13), false);
    ASSERT_NE(running, nullptr);
    save();
    open();
    // Counts how often the timer says it let go of its session; a refused deletion must leave it
    // at zero.
    int cleared = 0;
    const platform::ObservationToken clearedObservation
            = platform::NotificationCenter::defaultCenter().addObserver(
                    WDTimer::NotificationName::cleared, nullptr,
                    [&](const platform::Notification &) { ++cleared; });
    const std::vector<std::string> before = rows();
    ASSERT_EQ(before.size(), 2u);
    // Takes in the finished session, the running one and the row of their day.
    list->_sessionsListView()->selectAll();

    // Switched on after the save and the load, so that the deletion is the first write to be
    // refused.
    storetest::FailingVfs::failWrites = true;
    {
        const ScopedHook runner(&Alert::setRunner,
                                [](Alert &) { return Alert::firstButtonReturn; });
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(list->_sessionsListView(), &key);
    }
    // If the attempt set off a reload, the rows are compared after it is in; otherwise this
    // returns at once.
    waitForLoad();

    EXPECT_FALSE(presented.empty()) << "the refused save is shown";
    EXPECT_FALSE(done->isDeleted());
    EXPECT_FALSE(running->isDeleted());
    // The timer must hold the very same object, not a session fetched again in its place.
    EXPECT_EQ(timer.currentSession(), running);
    EXPECT_TRUE(timer.isRunning());
    EXPECT_TRUE(running->isRunning());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(cleared, 0) << "nobody heard that the session went (auto-tracking would drop it)";

    // The timer still ticks: the tray and the panel go on counting.
    int ticks = 0;
    const platform::ObservationToken tickObservation
            = platform::NotificationCenter::defaultCenter().addObserver(
                    WDTimer::NotificationName::durationChanged, nullptr,
                    [&](const platform::Notification &) { ++ticks; });
    // Three seconds are allowed to give as few as two ticks, which leaves room for where the first
    // one falls.
    clock.advance(3.0);
    EXPECT_GE(ticks, 2);

    // Once the disk takes writes again, nothing of the refused deletion is written.
    storetest::FailingVfs::failWrites = false;
    // A deletion still pending in the context would go through with this save and show in the two
    // checks below.
    save();
    EXPECT_FALSE(done->isDeleted());
    EXPECT_FALSE(running->isDeleted());
}

// On a disk that takes the deletion the timer lets go of its session, idle with the same task,
// and tells auto-tracking so; nothing about it is paused.
TEST_F(SessionListOnAFullDisk, DeletingTheRunningSessionLeavesTheTimerIdleWithItsTask)
{
    // Uses this fixture for its timer and its error record; writes are not made to fail here.
    WDTimer &timer = WDTimer::shared();
    Session *running = timer.startSession(other, at(5, 13), false);
    ASSERT_NE(running, nullptr);
    save();
    open();
    QStringList heard;
    // Keeps both tokens beyond the loop that creates them, for as long as the test listens.
    std::vector<platform::ObservationToken> observations;
    // The lambda takes a copy of `name`, because the loop's reference is gone by the time a
    // notification arrives.
    for (const QString &name : {WDTimer::NotificationName::cleared, QStringLiteral("Paused")})
        observations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [&heard, name](const platform::Notification &) { heard << name; }));
    selectSession(running);
    {
        const ScopedHook runner(&Alert::setRunner,
                                [](Alert &) { return Alert::firstButtonReturn; });
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(list->_sessionsListView(), &key);
    }

    // No wait is needed: the deletion and the timer's answer to it are complete when sendEvent
    // returns. The session goes, while the task it belonged to stays as the timer's current one.
    EXPECT_TRUE(running->isDeleted());
    EXPECT_EQ(timer.currentSession(), nullptr);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.currentTask(), other);
    EXPECT_FALSE(other->hasRunningSession());
    EXPECT_TRUE(heard.contains(WDTimer::NotificationName::cleared));
    EXPECT_FALSE(heard.contains(QStringLiteral("Paused")));
    EXPECT_TRUE(presented.empty());
}

// Here the window makes its own list and the fixture's `list` stays null, so the load is waited
// for on the controller found in the window.
TEST_F(SessionListTest, TheReportsWindowShowsTheListForItsScope)
{
    finished(task, at(5, 8), at(5, 9));
    save();
    ReportsWindowController controller;
    controller.showWindow();
    controller.showRepresentation(RepresentationType::list);
    auto *shown = qobject_cast<SessionListViewController *>(controller.currentRepresentation());
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([shown] { return !shown->isLoading(); }, 5000));
    EXPECT_EQ(shown->numberOfEntries(), 1);
}

namespace {

// The editor the list opened last.
SessionEditViewController *lastEditor(const SessionListViewController &list)
{
    // Gives null both when no popover has been opened and when the last one shows something other
    // than a session editor. Callers assert on it before use.
    Popover *popover = list.lastOpenedPopover();
    return popover ? qobject_cast<SessionEditViewController *>(popover->contentViewController())
                   : nullptr;
}

} // namespace

TEST_F(SessionListTest, NewSessionsStartWhereTheUserAsked)
{
    Session *done = finished(task, at(5, 10), at(5, 11, 30));
    Session *running = makeSession(other, at(5, 13), std::nullopt);
    running->setIsRunning(true);
    setCurrentSession(running);
    save();
    // The fixture's clock stands still unless a test advances it, so this one value holds for all
    // the cases.
    const Date now = clock.now();

    // `open` is the user's action, run on the list after the fixture's own open() has built it. A
    // null task means that the editor starts without one.
    struct Case
    {
        const char *what;
        ReportScopePtr scope;
        std::function<void(SessionListViewController &)> open;
        Task *task;
        Date begin;
        Date end;
    };
    // A period holding now starts at the present moment, another one at 9:00 on its first day,
    // both for an hour. From an existing row, the begin is copied and an hour added to its end:
    // 10:00 to 11:30 becomes 10:00 to 12:30, and the running session's end counts as 14:00, giving
    // 15:00. A day's button gives 9:00 for both begin and end.
    const Case cases[] = {
            {"the button, a period holding now", week(),
             [](SessionListViewController &l) { l.presentNewSession(l.newSessionButton()); },
             nullptr, now, now.addingTimeInterval(3600.0)},
            {"the button, last week", week()->previous(),
             [](SessionListViewController &l) { l.presentNewSession(l.newSessionButton()); },
             nullptr, wall(2024, 2, 25, 9), wall(2024, 2, 25, 10)},
            {"a finished session's task",
             week(),
             [&](SessionListViewController &l) {
                 // Plays the part of a right click: addSessionToCurrentNode works from the clicked
                 // row, not from the selection.
                 l._sessionsListView()->setClickedIndex(rowsOf(done).value(0));
                 l.addSessionToCurrentNode();
             },
             task, at(5, 10), at(5, 12, 30)},
            {"the running session's task", week(),
             [&](SessionListViewController &l) {
                 l._sessionsListView()->setClickedIndex(rowsOf(running).value(0));
                 l.addSessionToCurrentNode();
             },
             other, at(5, 13), now.addingTimeInterval(3600.0)},
            {"a day's add button", week(),
             [](SessionListViewController &l) {
                 // Both sessions are on Tuesday, so the first group is today and the only one.
                 const QModelIndex today = l.model()->groupIndex(0);
                 l.addSessionForSection(today, l._sessionsListView()->addButtonRect(today));
             },
             nullptr, at(5, 9), at(5, 9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open(c.scope);
        c.open(*list);
        SessionEditViewController *editor = lastEditor(*list);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->values()->begin(), c.begin);
        EXPECT_EQ(editor->values()->end(), c.end);
        // Tasks are compared by object ID and not by pointer. Where there is no task, both sides
        // become a default ID, so null matches null.
        EXPECT_EQ(editor->values()->task() ? editor->values()->task()->objectID()
                                           : platform::store::ObjectID(),
                  c.task ? c.task->objectID() : platform::store::ObjectID());
        // Cancelled, so that the next case starts from the same two sessions.
        list->lastOpenedPopover()->performClose(int(PopoverCloseReason::cancelled));
        list.reset();
    }
}

TEST_F(SessionListTest, EditingOpensTheEditorOnOneRowOnly)
{
    Session *a = finished(task, at(5, 8), at(5, 9));
    Session *b = finished(other, at(5, 10), at(5, 11));
    save();
    open();
    SessionOutlineView *view = list->_sessionsListView();
    const QModelIndex today = list->model()->groupIndex(0);
    const QModelIndex rowB = rowsOf(b).value(0);
    const QModelIndex rowA = rowsOf(a).value(0);
    ASSERT_EQ(list->model()->partAt(rowA)->session, a);

    // A double click on a row edits its session.
    const QPoint onA = view->visualRect(rowA.siblingAtColumn(1)).center();
    // An ordinary click goes before the double click, as it does with a real mouse.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, onA);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, onA);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, onA);
    SessionEditViewController *editor = lastEditor(*list);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->session()->objectID(), a->objectID());
    list->lastOpenedPopover()->performClose(int(PopoverCloseReason::cancelled));

    // With two rows selected the menu's one-row commands are off; a right click on another row
    // acts on that row alone.
    view->selectionModel()->select(rowA, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(rowB, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->setClickedIndex(rowB);
    // Emitting the signal brings the actions up to date for the clicked row without opening the
    // menu, which would block the test.
    emit list->_sessionsCellMenu()->aboutToShow();
    const QList<QAction *> actions = list->_sessionsCellMenu()->actions();
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isEnabled());
    EXPECT_FALSE(actions[2]->isEnabled());
    // The clicked row belongs to the selection, so the commands act on both selected rows.
    EXPECT_EQ(list->targetRows().size(), 2);
    // `rowB` is still the clicked row but no longer selected. The selection, now `rowA` alone, is
    // passed over in favour of the click.
    view->selectionModel()->select(rowB, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    EXPECT_EQ(list->targetRows(), QModelIndexList{rowB});
    // A day row hides them.
    view->setClickedIndex(today);
    emit list->_sessionsCellMenu()->aboutToShow();
    EXPECT_FALSE(actions[0]->isVisible());
    EXPECT_EQ(b->task(), other);
}

// A row without notes offers "+ Add Notes": a click opens the editor on that row's session with
// the focus on the notes; a row with notes offers nothing there.
TEST_F(SessionListTest, AddNotesOpensTheEditorOnTheNotes)
{
    Session *bare = finished(task, at(5, 8), at(5, 9));
    Session *noted = finished(other, at(5, 10), at(5, 11));
    noted->setNotes(QStringLiteral("Call with the client"));
    save();
    open();
    SessionOutlineView *view = list->_sessionsListView();
    // An empty rectangle is how the view says that a row has no such button.
    EXPECT_TRUE(view->addNotesRect(rowsOf(noted).value(0)).isEmpty());
    const QRect button = view->addNotesRect(rowsOf(bare).value(0));
    ASSERT_FALSE(button.isEmpty());

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
    SessionEditViewController *editor = lastEditor(*list);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->session()->objectID(), bare->objectID());
    // Sets this way of opening the editor apart from a double click on the same row.
    EXPECT_TRUE(editor->focusOnNotes());
    list->lastOpenedPopover()->performClose(int(PopoverCloseReason::cancelled));
}

// Delete acts on the selection the user has when pressing it: a row double-clicked earlier (to
// edit it, or a day row) is no target once another row was clicked.
TEST_F(SessionListTest, DeleteAfterADoubleClickActsOnTheRowSelectedSince)
{
    Session *a = finished(task, at(5, 8), at(5, 9));
    Session *b = finished(other, at(5, 10), at(5, 11));
    save();
    struct Case
    {
        const char *what;
        bool onDayRow;
    };
    // Each pass opens a new list over the same two sessions, which works because the question is
    // answered with a refusal.
    for (const Case &c : {Case{"a session's row", false}, Case{"a day row", true}}) {
        SCOPED_TRACE(c.what);
        open();
        SessionOutlineView *view = list->_sessionsListView();
        const QModelIndex first = c.onDayRow ? list->model()->groupIndex(0) : rowsOf(a).value(0);
        const QPoint onFirst = view->visualRect(first.siblingAtColumn(1)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onFirst);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, onFirst);
        // A double click on a day row need not open an editor, so there may be no popover to
        // close.
        if (Popover *editor = list->lastOpenedPopover())
            editor->performClose(int(PopoverCloseReason::cancelled));

        // A plain click moves the selection to the row of `b`. From here on the row clicked twice
        // must no longer count.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(rowsOf(b).value(0).siblingAtColumn(1)).center());
        // A list, not a string, so that a second question would show up in the comparison.
        QStringList asked;
        {
            const ScopedHook runner(&Alert::setRunner, [&](Alert &alert) {
                asked << alert.messageText;
                // The second button, which leaves the sessions in place.
                return Alert::firstButtonReturn + 1;
            });
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &key);
        }
        EXPECT_EQ(asked,
                  QStringList{QStringLiteral("Are you sure you want to remove this session?")});
        EXPECT_EQ(list->targetRows(), rowsOf(b));
        list.reset();
    }
    EXPECT_FALSE(a->isDeleted());
    EXPECT_FALSE(b->isDeleted());
}

// A right click shows the commands of the place it falls on; a day row and the empty space below
// the rows have none, and get no menu at all.
TEST_F(SessionListTest, TheContextMenuShowsOnlyWhereItHasCommands)
{
    Session *done = finished(task, at(5, 8), at(5, 9));
    save();
    open();
    SessionOutlineView *view = list->_sessionsListView();
    QMenu *menu = list->_sessionsCellMenu();
    const QRect dayRow = view->visualRect(list->model()->groupIndex(0));
    const QRect partRow = view->visualRect(rowsOf(done).value(0).siblingAtColumn(1));
    // The third case clicks 20 pixels below the last row; this makes sure that the point still
    // lies in the viewport.
    ASSERT_LT(partRow.bottom() + 20, view->viewport()->height());
    struct Case
    {
        const char *what;
        QPoint at;
        QStringList shown; // empty: no menu
    };
    const Case cases[] = {
            {"a session's row", partRow.center(),
             {QStringLiteral("Edit Session…"), QStringLiteral("Delete"),
              QStringLiteral("New Session for This Task…")}},
            {"a day row", dayRow.center(), {}},
            {"empty space", QPoint(partRow.center().x(), partRow.bottom() + 20), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Tells "no menu came up" (no value) from "a menu came up with nothing in it" (an empty
        // list).
        std::optional<QStringList> shown;
        QTimer closer;
        closer.setSingleShot(true);
        // An open menu holds up sendEvent in an event loop of its own. The timer fires inside that
        // loop, notes the visible titles and closes the menu, which lets the test go on.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QApplication::activePopupWidget() != menu)
                return;
            QStringList titles;
            for (QAction *action : menu->actions())
                if (action->isVisible() && !action->isSeparator())
                    titles << action->text();
            shown = titles;
            menu->close();
        });
        closer.start(0);
        QContextMenuEvent event(QContextMenuEvent::Mouse, c.at,
                                view->viewport()->mapToGlobal(c.at));
        QCoreApplication::sendEvent(view->viewport(), &event);
        // With no menu there was no loop to fire the timer. Stopping it keeps it from running
        // later, when this case is over.
        closer.stop();
        // The message reads `shown` even though it may be empty, but it is evaluated just when the
        // check fails, that is, when there is a value.
        if (c.shown.isEmpty())
            EXPECT_FALSE(shown.has_value()) << shown->join(u'|').toStdString();
        else
            EXPECT_EQ(shown.value_or(QStringList{}), c.shown);
        // The clicked row is forgotten once the event is handled, whether or not a menu was shown,
        // so a later command can't act on it.
        EXPECT_FALSE(view->clickedIndex().isValid());
    }
}

// The add button of a day stays shown while an editor it opened is open: a second day's editor
// keeps its own day's button and leaves the first one's as it is (that editor, with no task yet,
// does not close when the second opens); each goes when its own editor goes.
TEST_F(SessionListTest, ADaysAddButtonStaysWhileItsOwnEditorIsOpen)
{
    finished(task, at(5, 8), at(5, 9));
    finished(task, at(4, 8), at(4, 9));
    save();
    open();
    SessionOutlineView *view = list->_sessionsListView();
    const QModelIndex today = list->model()->groupIndex(0);
    const QModelIndex yesterday = list->model()->groupIndex(1);
    ASSERT_TRUE(yesterday.isValid());
    // Moves the mouse over the button before clicking it. Deferred deletions are then carried out
    // by hand, so that an editor closed by the click is really gone and its QPointer reads null.
    const auto clickAdd = [&](const QModelIndex &day) {
        const QPoint at = view->addButtonRect(day).center();
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return QPointer<Popover>(list->lastOpenedPopover());
    };

    QPointer<Popover> first = clickAdd(today);
    ASSERT_TRUE(first);
    EXPECT_TRUE(view->isAddButtonKept(today));
    EXPECT_FALSE(view->isAddButtonKept(yesterday));

    QPointer<Popover> second = clickAdd(yesterday);
    ASSERT_TRUE(second);
    // Without this the checks below could be looking at one and the same editor twice.
    ASSERT_NE(second.data(), first.data());
    EXPECT_TRUE(view->isAddButtonKept(yesterday));
    const Popover *firstNow = first;
    // Doesn't demand that the first editor survive the second: the button has to be kept exactly
    // when its editor is still shown.
    EXPECT_EQ(view->isAddButtonKept(today), firstNow && firstNow->isShown());

    // Closes the second editor first. The list holds copies of the pointers, which turn null by
    // themselves if an editor is already gone.
    for (const QPointer<Popover> &editor : {second, first}) {
        if (Popover *open = editor)
            open->performClose(int(PopoverCloseReason::cancelled));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(second);
    EXPECT_FALSE(view->isAddButtonKept(yesterday));
    EXPECT_FALSE(view->isAddButtonKept(today));
}

// A task cell writes its task's folders and name as names are written: a name longer than the
// column ends in "…" at the end of its own direction (the left of an Arabic or Hebrew one), and
// what the cell cuts shows whole in its tooltip. The task line of an Arabic name showed its "…" at
// its right, beside its first word, and the cut at its left had no mark; no cell had a tooltip.
TEST_F(SessionListTest, ATaskCellCutsNamesAtTheirOwnEndAndShowsThemWholeInItsTooltip)
{
    // `end` is the side where the cut falls: right for the English name, left for the Arabic and
    // Hebrew ones. The "&" is there to show that it is kept as a plain character and not taken for
    // a shortcut mark.
    const struct
    {
        const char *what;
        QString folder;
        QString task;
        Qt::AlignmentFlag end;
    } names[] = {
            {"English with \"&\"", u"R&D"_s,
             u"R&D budget review for the quarterly planning of the customer onboarding programme "
             u"and its follow-ups"_s,
             Qt::AlignRight},
            {"Arabic", u"البحث والتطوير"_s,
             u"مراجعة ميزانية البحث والتطوير للتخطيط الفصلي لبرنامج إعداد العملاء الجدد ومتابعاته "
             u"في كل المناطق"_s,
             Qt::AlignLeft},
            {"Hebrew", u"מחקר ופיתוח"_s,
             u"סקירת תקציב המחקר והפיתוח לתכנון הרבעוני של תוכנית קליטת הלקוחות החדשים והמשך "
             u"הטיפול בהם"_s,
             Qt::AlignLeft},
    };
    // A session of a task "…" in a folder "…": its cell shows the dots alone, where a cut name's
    // "…" stands.
    const auto sessionOf = [&](const QString &folderName, const QString &taskName, int day) {
        // Folder and task are created with empty names and then named through setName, which takes
        // the QString with its non-Latin text as it is.
        Folder *folder = makeFolder("");
        folder->setName(folderName);
        Task *named = makeTask("", folder);
        named->setName(taskName);
        return finished(named, at(day, 9), at(day, 10));
    };
    const Session *dots = sessionOf(u"…"_s, u"…"_s, 3);
    std::vector<const Session *> sessions;
    // Each session gets a day to itself, the 4th, 5th and 6th after the dots on the 3rd, so all of
    // them lie in the week and none shares a day.
    for (int i = 0; i < int(std::size(names)); ++i)
        sessions.push_back(sessionOf(names[i].folder, names[i].task, 4 + i));
    save();
    open();
    SessionOutlineView *view = list->_sessionsListView();
    // grab() gives a picture in device pixels while the cell's lines are in logical ones. The
    // factor brings the two together on a screen with a scale other than 1.
    const double scale = view->devicePixelRatioF();
    const auto nameLine = [&](const Session *session) {
        const QModelIndex cell
                = rowsOf(session).value(0).siblingAtColumn(SessionListModel::taskColumn);
        // Asks the delegate where it puts the name in this cell, so the test follows the layout
        // instead of repeating its measures. The rectangle is returned as well, because the
        // tooltip is asked for at the same place.
        const QRect line = SessionListItemDelegate::taskCellLines(view->visualRect(cell),
                                                                  *list->model()->partAt(cell))
                                   .name;
        return std::make_pair(view->viewport()->grab(line).toImage(), line);
    };
    // The picture of a lone "…", drawn by the same cell code with the same font, is what the end
    // of each cut name is compared with.
    const QImage reference = nameLine(dots).first;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        SCOPED_TRACE(names[i].what);
        const auto [picture, line] = nameLine(sessions[i]);
        EXPECT_TRUE(tikora::test::endsInWholeEllipsis(picture, reference,
                                                      QRect(QPoint(0, 0), line.size() * scale),
                                                      Palette::paletteDark1D1D1D(), names[i].end));

        // Sent directly to the viewport, which spares the test the delay before a tooltip appears.
        QHelpEvent hover(QEvent::ToolTip, line.center(),
                         view->viewport()->mapToGlobal(line.center()));
        QApplication::sendEvent(view->viewport(), &hover);
        // The folder stands above the task in capitals, as in "R&D" over the full name of the
        // task. Arabic and Hebrew have no capitals, so toUpper leaves those folders unchanged.
        EXPECT_EQ(QToolTip::text().toStdString(),
                  (names[i].folder.toUpper() + u'\n' + names[i].task).toStdString());
        QToolTip::hideText();
    }
}
