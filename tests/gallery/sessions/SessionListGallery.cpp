// The session list in the reports window, taken from the X server as it shows itself.
#include "Gallery.h"

#include "engine/timer/ModelBindings.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/DateHelper.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "reports/ReportsWindowController.h"
#include "sessions/SessionListModel.h"
#include "sessions/SessionListViewController.h"
#include "sessions/SessionOutlineView.h"

#include <QApplication>
#include <QPalette>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Defined above the registration because statics in one source file are initialised in order of
// definition; the entries below copy this name while the program is still starting up.
const QString sessionListArea = QStringLiteral("sessions");

// A store of the picture's own, installed as the shared one while the picture lives.
class SessionsWorld : public QObject
{
public:
    // The manager's initialiser calls m_folder.path(), which works because m_folder is declared
    // before m_manager and so is already constructed.
    SessionsWorld()
        : m_manager(std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), m_folder.path(),
                                                      QStringLiteral("wendro.storedata")))
    {
        // setShared hands back the provider that was installed before, and the destructor puts it
        // back. If two worlds overlap they must be destroyed in reverse order of creation, as with
        // a stack; otherwise the wrong provider is left installed.
        m_previous = DataProvider::setShared(
                std::make_unique<DataProvider>(context(), m_manager.get()));
        ModelBindings::install();
    }
    // Undoes the constructor backwards: bindings first, then the shared timer, then the provider.
    // The members are destroyed only after this body, so the store behind m_manager still exists
    // while these three are taken down.
    ~SessionsWorld() override
    {
        ModelBindings::uninstall();
        WDTimer::resetShared();
        DataProvider::setShared(std::move(m_previous));
    }

    platform::store::Context &context() { return m_manager->mainManagedObjectContext(); }

    // A null parent leaves the task at the top level, outside any folder, as with "Reading".
    Task *task(const char *name, Folder *parent, std::int16_t colorId)
    {
        auto *task = context().insert<Task>();
        task->setName(QString::fromUtf8(name));
        task->setParent(parent);
        task->setColorId(colorId);
        return task;
    }

    // Places a session by hours before the gallery's now. With the clock at 14:00, a begin of 3.5
    // hours ago and a length of 1.25 give 10:30 to 11:45, since the end lies 3.5 - 1.25 = 2.25
    // hours back.
    Session *session(Task *task, double beginHoursAgo, std::optional<double> lengthHours,
                     const char *notes = "", float rate = 0.0f,
                     std::int16_t state = Session::notBillable)
    {
        // Read once, so that begin and end are measured from the same instant.
        const platform::Date now = Gallery::clock().now();
        auto *session = context().insert<Session>();
        session->setTask(task);
        session->setBegin(now.addingTimeInterval(-3600.0 * beginHoursAgo));
        // Without a length the end stays unset. That alone does not make a session the running
        // one: the caller also has to call setIsRunning.
        if (lengthHours)
            session->setEnd(now.addingTimeInterval(-3600.0 * (beginHoursAgo - *lengthHours)));
        session->setNotes(QString::fromUtf8(notes));
        // A rate of zero, the default, leaves the session's own rate unset instead of storing 0.
        if (rate > 0.0f)
            session->setHourlyRate(rate);
        session->setBillableState(state);
        return session;
    }

    // A few days of this week: a session across last midnight, the running one, billing states.
    void fillWeek()
    {
        // Two nested folders give "Design review" a path of two levels, Acme and Website, while
        // "Invoices" sits directly in Acme and "Reading" in none. The list therefore has to draw
        // long, short and missing paths.
        auto *acme = context().insert<Folder>();
        acme->setName(QStringLiteral("Acme"));
        auto *web = context().insert<Folder>();
        web->setName(QStringLiteral("Website"));
        web->setParent(acme);
        Task *design = task("Design review", web, 2);
        Task *invoices = task("Invoices", acme, 6);
        Task *reading = task("Reading", nullptr, 11);
        // Began 45 minutes ago, at 13:15, and has no end, so it is the latest session in the
        // store.
        Session *running = session(design, 0.75, std::nullopt, "Header and footer variants");
        running->setIsRunning(true);
        // 10:30 to 11:45 today, already billed; 1.25 hours at 80 come to 100.
        session(invoices, 3.5, 1.25, "", 80.0f, Session::billed);
        // From 22:00 yesterday to 01:30 today (the gallery's clock reads 14:00).
        session(reading, 16.0, 3.5,
                "Chapter on estimation, with notes for the team meeting on Thursday and a "
                "long tail that does not fit in two lines of this column at all");
        // The remaining sessions lie on earlier days: 10:00 to 12:00 and 07:30 to 08:30 yesterday,
        // and 11:00 to 11:30 the day before. Together with the billed one above they cover paid,
        // billed, billable and not billable.
        session(design, 28.0, 2.0, "Mobile layouts", 95.0f, Session::paid);
        session(invoices, 30.5, 1.0, "", 80.0f, Session::billable);
        session(reading, 51.0, 0.5);
        // windowItem runs the fill before it creates the controller, so the window opens over a
        // store that is already complete and saved.
        m_manager->saveChanges();
    }

    // Sessions every working day of the month.
    void fillMonth()
    {
        auto *acme = context().insert<Folder>();
        acme->setName(QStringLiteral("Acme"));
        Task *design = task("Design review", acme, 2);
        Task *support = task("Support", nullptr, 9);
        // Makes 27 days with two sessions each, 54 in all, weekends included. The days are counted
        // back from now and not from the first of the month, so the date on the gallery's clock
        // decides how many fall into the monthly scope.
        for (int day = 1; day < 28; ++day) {
            // For day 1 this is 21 hours ago, 17:00 to 19:30 yesterday; the support session below
            // starts 17 hours ago and runs from 21:00 to 22:00. The two neither overlap nor cross
            // midnight, so each day gets exactly two rows.
            session(design, 24.0 * day - 3.0, 2.5, "Review round", 90.0f, Session::billable);
            session(support, 24.0 * day - 7.0, 1.0);
        }
        m_manager->saveChanges();
    }

private:
    // Must stay the first member: destroyed last, it removes the directory only after m_manager
    // has let go of the store inside it.
    QTemporaryDir m_folder;
    std::unique_ptr<CoreDataManager> m_manager;
    std::unique_ptr<DataProvider> m_previous;
};

// Null when the window currently shows another representation, or none; the caller has to check.
SessionListViewController *listOf(ReportsWindowController &controller)
{
    return qobject_cast<SessionListViewController *>(controller.currentRepresentation());
}

// The reports window on the list, on a grey desk; `act` runs once the list has loaded.
GalleryItem windowItem(std::function<void(SessionsWorld &)> fill, ReportScopeType type,
                       std::function<void(SessionListViewController &)> act)
{
    // The desk is larger than the area meant for the window by one margin on each side, so that
    // grey shows all round it.
    auto desk = std::make_unique<QWidget>();
    desk->resize(1020 + 2 * Gallery::margin, 640 + 2 * Gallery::margin);
    QPalette grey = desk->palette();
    grey.setColor(QPalette::Window, QColor(0x8a, 0x8f, 0x96));
    desk->setPalette(grey);
    // Created before the controller, so that the controller finds this world's provider and
    // bindings already installed.
    auto *world = new SessionsWorld;
    if (fill)
        fill(*world);
    // Removes the choices an earlier picture may have stored under these keys, so that they are
    // gone before the controller is made and cannot leak into this picture.
    for (const QString &key :
         {ReportsWindowController::scopeTypeKey, ReportsWindowController::showArchivedKey,
          ReportsWindowController::representationTypeKey, ReportsWindowController::customTypeKey})
        platform::UserDefaults::standard().removeObject(key);
    // Qt deletes children in the order they were added. The controller is given to the desk before
    // the world, so it is destroyed while the store and provider it works over still exist.
    auto *controller = new ReportsWindowController;
    controller->setParent(desk.get());
    world->setParent(desk.get());
    // The step holds a bare pointer to the controller. That holds up because the desk owns the
    // controller and travels in the same item; moving the unique_ptr does not move the widget.
    return {std::move(desk), {}, [controller, type, act](QWidget &shown) {
                QWidget *window = controller->window();
                // The window is positioned in screen coordinates, so the desk must already be in
                // its final place when this step runs.
                window->move(shown.mapToGlobal(QPoint(Gallery::margin, Gallery::margin)));
                controller->showWindow();
                controller->gotoScopeType(type);
                controller->showRepresentation(RepresentationType::list);
                SessionListViewController *list = listOf(*controller);
                if (!list)
                    return;
                // Loading finishes through the event loop, so events are pumped until it is done.
                // The limit of 200 rounds of at most 10 ms, about two seconds, keeps a load that
                // never ends from hanging the gallery; after it the picture is taken as it stands.
                for (int i = 0; i < 200 && list->isLoading(); ++i)
                    QApplication::processEvents(QEventLoop::AllEvents, 10);
                if (act)
                    act(*list);
                // One more pass, so that what `act` changed, such as a selection, is handled
                // before the picture is taken.
                QApplication::processEvents();
            }};
}

// The factories are only stored here and capture nothing; a world and its window come into being
// when an entry's factory is called.
const GalleryX11Registration windows{
        {sessionListArea, QStringLiteral("SessionListViewController"), QStringLiteral("week, running"),
         QStringLiteral("The list of the week: day rows 68 px high with the day (semibold "
                        "weekday, light date) and the day's time and money on the right; "
                        "session rows 57 px: from → to in grey with a dimmed arrow and end, the "
                        "colour bar, folder path in small capitals over the task, notes in two "
                        "lines at most, the amount beside a dollar icon (white 0.24 not billed, "
                        "orange billed, green paid), the duration right-aligned; the running "
                        "session tinted in its task's colour with Now as its end; yesterday's "
                        "22:00 → 01:30 session in both days with --:-- and a + rest line; dashed "
                        "row separators; upper-cased column titles"),
         [] {
             return windowItem([](SessionsWorld &w) { w.fillWeek(); }, ReportScopeType::weekly,
                               {});
         }},
        {sessionListArea, QStringLiteral("SessionListViewController"), QStringLiteral("selection"),
         QStringLiteral("Two rows selected: a white veil at 0.075 over each, the running row "
                        "selected shows its tint doubled instead of the veil"),
         [] {
             return windowItem([](SessionsWorld &w) { w.fillWeek(); }, ReportScopeType::weekly,
                               [](SessionListViewController &list) {
                                   // Row 0 is the day row, so 1 and 2 are the running session and
                                   // the one before it. Select without a clear flag adds to the
                                   // selection, so the second call keeps the first row; the Rows
                                   // flag widens the index in column 0 to the whole row.
                                   SessionOutlineView *view = list._sessionsListView();
                                   // The first two rows under today's day row.
                                   for (int row : {1, 2})
                                       view->selectionModel()->select(
                                               view->model()->index(row, 0),
                                               QItemSelectionModel::Select
                                                       | QItemSelectionModel::Rows);
                               });
         }},
        {sessionListArea, QStringLiteral("SessionListViewController"), QStringLiteral("month"),
         QStringLiteral("A month: its days so far, newest first, the scroll bar showing a longer list"),
         [] {
             return windowItem([](SessionsWorld &w) { w.fillMonth(); }, ReportScopeType::monthly,
                               {});
         }},
        {sessionListArea, QStringLiteral("SessionListViewController"), QStringLiteral("empty"),
         QStringLiteral("No sessions: No Entries and no column titles"),
         [] { return windowItem({}, ReportScopeType::weekly, {}); }},
};

} // namespace
