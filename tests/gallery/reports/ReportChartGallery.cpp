// The reports window's chart, taken from the X server as it shows itself: a week, a month, a
// year by day and by month, a segment pointed at with its popover, and an empty period; and the
// segment popover's content on its own.
#include "Gallery.h"

#include "engine/timer/ModelBindings.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "reports/ReportChartViewController.h"
#include "reports/ReportsWindowController.h"
#include "sessions/SessionGroupViewController.h"
#include "ui/TransientPopover.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPalette>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Defined above the registration that uses it: objects at namespace scope are initialised in the
// order they stand in a file.
const QString reportChartArea = QStringLiteral("reports");

// A store of the picture's own with fourteen months of work on four tasks in three colours.
class ChartWorld : public QObject
{
public:
    ChartWorld()
        : m_manager(std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), m_folder.path(),
                                                      QStringLiteral("wendro.storedata")))
    {
        // setShared() hands back the provider it replaces, which the destructor puts in again.
        // From here on, code that asks for the shared provider works on this temporary store.
        m_previous = DataProvider::setShared(
                std::make_unique<DataProvider>(context(), m_manager.get()));
        ModelBindings::install();
    }
    ~ChartWorld() override
    {
        // Runs while m_manager is still alive, since members are destroyed only after this body.
        // The provider made on its context comes back from setShared() unused and is dropped
        // there, before the context goes.
        ModelBindings::uninstall();
        WDTimer::resetShared();
        DataProvider::setShared(std::move(m_previous));
    }

    platform::store::Context &context() { return m_manager->mainManagedObjectContext(); }

    void fill()
    {
        const auto folder = [&](const char *name) {
            auto *f = context().insert<Folder>();
            f->setName(QString::fromUtf8(name));
            return f;
        };
        const auto task = [&](const char *name, Folder *parent, int colorId) {
            auto *t = context().insert<Task>();
            t->setName(QString::fromUtf8(name));
            t->setColorId(std::int16_t(colorId));
            if (parent)
                t->setParent(parent);
            return t;
        };
        Folder *acme = folder("Acme");
        Folder *globex = folder("Globex");
        Task *tasks[] = {task("Design review", acme, 2), task("Invoices", acme, 6),
                         task("Support", globex, 10), task("Reading", nullptr, 14)};
        // The gallery's clock stands at 5 March 2024, so the last day filled is Monday 4 March and
        // the pictures do not change with the real date.
        const platform::Date now = Gallery::clock().now();
        // Every working day from January 2023 to yesterday: a few hours spread over the tasks.
        const QDate first(2023, 1, 2);
        const QDate last = now.toQDateTime().date().addDays(-1);
        // A small generator with a fixed seed, so that each run draws the same bars. Unsigned
        // overflow wraps by definition, and the upper bits are used because the low ones repeat in
        // short cycles. The first call yields 52332, which divides by 3, so Design review gets no
        // session on 2 January 2023.
        unsigned seed = 7;
        const auto next = [&seed](unsigned range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % range;
        };
        for (QDate day = first; day <= last; day = day.addDays(1)) {
            // Qt counts days from Monday as 1, so 6 and 7 are the weekend.
            if (day.dayOfWeek() > 5)
                continue;
            double start
                    = platform::Date::fromQDateTime(QDateTime(day, QTime(9, 0))).secondsSince1970();
            for (Task *t : tasks) {
                if (next(3) == 0)
                    continue;
                // From 30 to 179 minutes. Even four of the longest with three breaks end at 21:41,
                // so a session never runs past midnight into the next day's bar.
                const double minutes = 30.0 + double(next(150));
                auto *session = context().insert<Session>();
                session->setTask(t);
                session->setBegin(platform::Date(start));
                session->setEnd(platform::Date(start + minutes * 60.0));
                // Reading, the task without a folder, gets no rate and is not made billable, so
                // the data holds both kinds of session.
                if (t != tasks[3]) {
                    session->setHourlyRate(80.0f);
                    session->setBillableState(Session::billable);
                }
                // A break of 15 minutes keeps the day's sessions from overlapping: 90 minutes from
                // 9:00 end at 10:30, and the next starts at 10:45. A skipped task does not move
                // the start.
                start += minutes * 60.0 + 900.0;
            }
        }
        m_manager->saveChanges();
    }

private:
    // Declared before m_manager, which needs its path when it is built and is destroyed before the
    // folder is removed.
    QTemporaryDir m_folder;
    std::unique_ptr<CoreDataManager> m_manager;
    std::unique_ptr<DataProvider> m_previous;
};

// Waits until the window's chart has its bars.
ReportChartViewController *loadedChart(ReportsWindowController &window)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        // Asked for anew on each turn, since the representation may change while events are
        // handled. Another kind of view gives null here, and after five seconds the caller gets
        // null as well.
        auto *chart = qobject_cast<ReportChartViewController *>(window.currentRepresentation());
        if (chart && !chart->isLoading() && chart->sessionSets())
            return chart;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return nullptr;
}

// The window on a grey desk showing its chart; `act` sets the scope once it shows.
GalleryItem chartItem(bool withData, int granularity,
                      std::function<void(ReportsWindowController &)> act)
{
    auto desk = std::make_unique<QWidget>();
    desk->resize(1020 + 2 * Gallery::margin, 640 + 2 * Gallery::margin);
    QPalette grey = desk->palette();
    grey.setColor(QPalette::Window, QColor(0x8a, 0x8f, 0x96));
    desk->setPalette(grey);
    // Made before the window controller, so that the controller finds this store behind the shared
    // provider from its start.
    auto *world = new ChartWorld;
    if (withData)
        world->fill();
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // An earlier entry may have left its scope in these preferences. They are cleared, and the two
    // below written, before the controller is built.
    for (const QString &key :
         {ReportsWindowController::scopeTypeKey, ReportsWindowController::showArchivedKey,
          ReportsWindowController::customTypeKey})
        defaults.removeObject(key);
    defaults.setValue(ReportsWindowController::representationTypeKey, 2);
    defaults.setValue(ReportChartViewController::granularityKey, granularity);
    auto *controller = new ReportsWindowController;
    // Qt deletes children in the order they were added. The controller therefore goes first, while
    // the world's store and provider still exist.
    controller->setParent(desk.get());
    world->setParent(desk.get());
    return {std::move(desk), {}, [controller, act](QWidget &shown) {
                QWidget *window = controller->window();
                window->move(shown.mapToGlobal(QPoint(Gallery::margin, Gallery::margin)));
                controller->showWindow();
                // The empty entry passes no function, and calling an empty std::function would
                // throw.
                if (act)
                    act(*controller);
                // The result is not needed, only the wait: the screen is taken after this callback
                // returns.
                loadedChart(*controller);
            }};
}

// Points at the second segment of the week's fourth bar (Wednesday), as a user would.
void pointAtSegment(ReportsWindowController &window)
{
    ReportChartViewController *chart = loadedChart(window);
    if (!chart || !chart->chartView()->renderer())
        return;
    // The window settles into its size first, as it has long done when a user points.
    QElapsedTimer settled;
    settled.start();
    while (settled.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    CustomBarChartView *view = chart->chartView();
    view->repaint(); // lays the segments out in pixels
    const auto &columns = view->renderer()->buffers().front().columns;
    // Bars start on Sunday, so index 3 is Wednesday, 28 February 2024 here. With fewer bars or
    // segments no event is sent, and the picture simply has no popover.
    if (columns.size() < 4 || columns[3].entries.size() < 2)
        return;
    const QPointF at = columns[3].entries[1].rect.center();
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // Delivered directly to the view, so its handler has run when this returns and the real
    // pointer does not matter.
    QApplication::sendEvent(view, &move);
}

const GalleryX11Registration charts{
        {reportChartArea, QStringLiteral("ReportChartViewController"), QStringLiteral("week"),
         QStringLiteral("The previous week's chart: seven bars (the weekend empty), segments in "
                        "the tasks' colours with 2 px gaps and rounded tops, the totals above "
                        "the bars, weekday names over month/day below, dashed hour lines with "
                        "their labels at the left"),
         [] {
             return chartItem(true, 0,
                              [](ReportsWindowController &c) { c.gotoPreviousTimeRange(); });
         }},
        {reportChartArea, QStringLiteral("ReportChartViewController"), QStringLiteral("month"),
         QStringLiteral("February 2024: a bar per day, two-digit day labels (thinned where they "
                        "do not fit), no totals: at this width not even 10 px fits "
                        "\"77:77\" over a bar"),
         [] {
             // The scope is set first because the step back is one unit of it: from March 2024 to
             // February. The yearly entries go from 2024 to 2023 in the same way.
             return chartItem(true, 0, [](ReportsWindowController &c) {
                 c.gotoScopeType(ReportScopeType::monthly);
                 c.gotoPreviousTimeRange();
             });
         }},
        {reportChartArea, QStringLiteral("ReportChartViewController"), QStringLiteral("year, daily"),
         QStringLiteral("2023 by day: Daily / Monthly on Daily beside the billing filter, 365 "
                        "thin bars without totals, day labels thinned, the first labelled day of "
                        "each month with the month's name under it"),
         [] {
             return chartItem(true, 0, [](ReportsWindowController &c) {
                 c.gotoScopeType(ReportScopeType::yearly);
                 c.gotoPreviousTimeRange();
             });
         }},
        {reportChartArea, QStringLiteral("ReportChartViewController"), QStringLiteral("year, monthly"),
         QStringLiteral("2023 by month: twelve bars labelled JAN to DEC with their totals, the "
                        "hour scale in thirds of the top"),
         [] {
             // The same year as the entry above; the granularity of 1 in place of 0 turns days
             // into months.
             return chartItem(true, 1, [](ReportsWindowController &c) {
                 c.gotoScopeType(ReportScopeType::yearly);
                 c.gotoPreviousTimeRange();
             });
         }},
        {reportChartArea, QStringLiteral("ReportChartViewController"), QStringLiteral("hover"),
         QStringLiteral("The pointer on Wednesday's second segment: the popover at its right with "
                        "the folder in capitals, the task's name, and duration · amount"),
         [] {
             // The step back comes first, since the segment has to be looked up among the bars
             // that will be in the picture.
             return chartItem(true, 0, [](ReportsWindowController &c) {
                 c.gotoPreviousTimeRange();
                 pointAtSegment(c);
             });
         }},
        {reportChartArea, QStringLiteral("ReportChartViewController"), QStringLiteral("empty"),
         QStringLiteral("No sessions: the one-hour scale and the date labels under No Entries"),
         [] { return chartItem(false, 0, {}); }},
};

} // namespace
