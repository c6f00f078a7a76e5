// The reports' task filter in its sidebar, the selection bar with its billing buttons and the
// billed sessions popup, on a store of their own.
#include "Gallery.h"

#include "engine/reports/ReportSummary.h"
#include "engine/sessions/SessionBilling.h"
#include "engine/timer/ModelBindings.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "reports/BilledPopupButtonController.h"
#include "reports/ReportsWindowController.h"
#include "reports/TaskFilterListViewController.h"
#include "sessions/BilledPopupViewController.h"
#include "sessions/SelectionTotalsView.h"
#include "sessions/SessionListViewController.h"
#include "sessions/SessionOutlineView.h"
#include "ui/Palette.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

const QString taskFilterAndBillingArea = QStringLiteral("reports");

// A store installed as the shared one while the picture lives: a client folder with a web
// folder of two tasks, a copy task and an admin task at the root, an archived root task; hours
// on most of them this week.
class BillingWorld : public QObject
{
public:
    BillingWorld()
        : m_manager(std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), m_folder.path(),
                                                      QStringLiteral("wendro.storedata")))
    {
        // The returned provider is held for the destructor. Provider and bindings are in place
        // before fill() inserts its first object.
        m_previous = DataProvider::setShared(
                std::make_unique<DataProvider>(context(), m_manager.get()));
        ModelBindings::install();
        // The "amounts, tracked" entry flips this option with a toggle, so its outcome depends on
        // the starting value. A value left by an earlier picture would turn the option the wrong
        // way.
        platform::UserDefaults::standard().removeObject(
                TaskFilterListViewController::showOnlyTrackedKey);
        fill();
    }
    ~BillingWorld() override
    {
        // Reverses the constructor's set-up: the timer is reset while this world's provider is
        // still shared, and the provider is replaced while the manager it refers to still exists.
        ModelBindings::uninstall();
        WDTimer::resetShared();
        DataProvider::setShared(std::move(m_previous));
    }

    platform::store::Context &context() { return m_manager->mainManagedObjectContext(); }

    // A null parent puts the folder at the root. `order` is the place among siblings, and folders
    // and tasks share one sequence: fill() gives the root 0 for the client folder, then 1 and 2
    // for tasks.
    Folder *folder(const char *name, Folder *parent, std::int16_t order, std::int16_t color)
    {
        auto *f = context().insert<Folder>();
        f->setName(QString::fromUtf8(name));
        f->setParent(parent);
        f->setOrder(order);
        f->setColorId(color);
        return f;
    }
    Task *task(const char *name, Folder *parent, std::int16_t order, std::int16_t color)
    {
        auto *t = context().insert<Task>();
        t->setName(QString::fromUtf8(name));
        t->setParent(parent);
        t->setOrder(order);
        t->setColorId(color);
        return t;
    }
    // The begin counts back from the gallery's clock and the length is added to it. session(admin,
    // 4.0, 45, 40.0f) begins 4 hours ago, ends 3 hours 15 minutes ago and is worth 30. Without a
    // state the session is billable but not billed.
    Session *session(Task *t, double hoursAgo, double minutes, float rate,
                     std::int16_t state = Session::billable)
    {
        const platform::Date now = Gallery::clock().now();
        auto *s = context().insert<Session>();
        s->setTask(t);
        s->setBegin(now.addingTimeInterval(-3600.0 * hoursAgo));
        s->setEnd(now.addingTimeInterval(-3600.0 * hoursAgo + 60.0 * minutes));
        s->setHourlyRate(rate);
        s->setBillableState(state);
        return s;
    }

    void fill()
    {
        client = folder("Acme Corporation", nullptr, 0, 3);
        web = folder("Website relaunch", client, 0, 3);
        design = task("Design review", web, 0, 5);
        build = task("Front end", web, 1, 8);
        // Gets no session below, which makes it the task that the tracked-only list leaves out and
        // the full list dims.
        copy = task("Copywriting", client, 1, 11);
        admin = task("Administration", nullptr, 1, 14);
        old = task("Old project", nullptr, 2, 1);
        old->setArchived(true);
        // bill() and the gallery entries pick sessions by index, so this order is part of what
        // they rely on: 0, 2 and 4 belong to `design` (20, 26 and 32 hours ago), 1, 3 and 5 to
        // `build` (30, 36 and 42 hours ago), and 6 to `admin`. A session added in between would
        // shift their amounts.
        for (int i = 0; i < 3; ++i) {
            sessions.push_back(session(design, 20.0 + 6 * i, 95, 80.0f));
            sessions.push_back(session(build, 30.0 + 6 * i, 50, 80.0f));
        }
        sessions.push_back(session(admin, 4.0, 45, 40.0f));
        m_manager->saveChanges();
    }

    // Two batches: one billed a day ago, one paid (through the popup) two days ago.
    void bill()
    {
        // The first batch lasts 95 + 50 + 95 = 240 minutes, 4 hours or 320 at the rate of 80. The
        // second lasts 50 + 95 = 145 minutes. Sessions 5 and 6 stay unbilled.
        const std::vector<Session *> first{sessions[0], sessions[1], sessions[2]};
        const std::vector<Session *> second{sessions[3], sessions[4]};
        // The second batch is billed before it is marked as paid, the way a user would get there;
        // setBatchState works on sessions that already form a batch.
        SessionBilling::setBillableState(second, Session::billed);
        SessionBilling::setBatchState(second, Session::paid);
        SessionBilling::setBillableState(first, Session::billed);
        // Reading the section date through `->` relies on the billing calls above having set one.
        // The sessions of a batch are moved by the same amount, so dates that were equal stay
        // equal and the batch holds together. The two shifts leave this batch one day older than
        // the other.
        for (Session *s : second)
            s->setBilledSectionDate(s->billedSectionDate()->addingTimeInterval(-2 * 86400.0));
        for (Session *s : first)
            s->setBilledSectionDate(s->billedSectionDate()->addingTimeInterval(-86400.0));
        m_manager->saveChanges();
    }

    // Plain pointers to objects that the context created. They can be used as long as this world
    // lives, which is why the callbacks that capture them belong to items whose widget owns the
    // world.
    Folder *client = nullptr, *web = nullptr;
    Task *design = nullptr, *build = nullptr, *copy = nullptr, *admin = nullptr, *old = nullptr;
    std::vector<Session *> sessions;

private:
    // Declared ahead of m_manager, which needs the directory's path when it is built and has to be
    // gone before the directory is removed.
    QTemporaryDir m_folder;
    std::unique_ptr<CoreDataManager> m_manager;
    std::unique_ptr<DataProvider> m_previous;
};

// A panel in `color` holding `content`, with the world kept alive by it.
std::unique_ptr<QWidget> panel(QWidget *content, BillingWorld *world, QSize size, QColor color)
{
    auto panel = std::make_unique<QWidget>();
    // Makes the widget paint the Window colour set below; a child widget otherwise lets its parent
    // show through.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, color);
    panel->setPalette(palette);
    auto *layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The content becomes a child before the world does. Children are deleted in that order, so
    // the content can still reach its sessions and tasks while it is torn down.
    content->setParent(panel.get());
    layout->addWidget(content);
    world->setParent(panel.get());
    panel->resize(size);
    return panel;
}

// The sidebar on a scope made by `scopeFor`; `act` runs on the shown list.
GalleryItem sidebar(std::function<ReportScopePtr(BillingWorld &)> scopeFor,
                    std::function<void(TaskFilterListViewController &)> act = {})
{
    // The world comes first: `scopeFor` needs its tasks, and the list is constructed with its
    // provider shared.
    auto *world = new BillingWorld;
    auto *list = new TaskFilterListViewController;
    const ReportScopePtr scope = scopeFor(*world);
    // The summary is computed here from the same scope, so the durations in the rows and the
    // checked state of the tasks describe the same period.
    list->setScope(scope, ReportSummary(scope));
    Folder *client = world->client;
    auto widget = panel(list, world, QSize(240, 300), Palette::paletteDark1D1D1D());
    // `scopeFor` has run by now, while `act` waits for the shown list. The client is expanded
    // first so that its children are visible, and the reload comes last so that the rows reflect
    // whatever `act` switched.
    return {std::move(widget), {}, [list, act, client](QWidget &) {
                list->expand(client);
                if (act)
                    act(*list);
                list->reloadOutline();
            }};
}

GalleryItem selectionBar(std::function<std::vector<Session *>(BillingWorld &)> pick)
{
    auto *world = new BillingWorld;
    auto *bar = new SelectionTotalsView;
    // `pick` may change billing states or rates before it returns its sessions, so the bar gets
    // them in their final state and needs no later step.
    bar->setSelectedSessions(pick(*world));
    return {panel(bar, world, QSize(560, 36), Palette::paletteDark222222()), {}, {}};
}

GalleryItem billedPopup(bool withBatches)
{
    auto *world = new BillingWorld;
    if (withBatches)
        world->bill();
    // Created after bill(), so the batches exist when the popup is built. The size below takes the
    // larger of hint and minimum for width and height separately, so a short hint can't squeeze
    // the popup below its minimum.
    auto *popup = new BilledPopupViewController;
    // As the popover shows it: as tall as its content.
    return {panel(popup, world, popup->sizeHint().expandedTo(popup->minimumSize()),
                  Palette::paletteDark272727()),
            {},
            {}};
}

// These items are single widgets in a panel. The complete window further down has a registration
// of its own kind, because it opens as a separate window over a desk.
const GalleryRegistration entries{
        {taskFilterAndBillingArea, QStringLiteral("TaskFilterListViewController"), QStringLiteral("filtered"),
         QStringLiteral("240 wide on #1d1d1d: TASKS over the tree; Front end unchecked, so its "
                        "folder and Acme show a dash in their colours; Copywriting without time "
                        "dimmed with a grey box; durations at the right; ARCHIVE below with the "
                        "outlined box of Old project"),
         [] {
             return sidebar([](BillingWorld &w) {
                 // The task named here is the one that appears unchecked. Its sibling `design`
                 // stays checked, so `web` is mixed, and through it `client` as well: that gives
                 // the two dashes.
                 return ReportScope::period(std::nullopt, ReportScopeType::weekly, {w.build}, {},
                                            true);
             });
         }},
        {taskFilterAndBillingArea, QStringLiteral("TaskFilterListViewController"), QStringLiteral("amounts, tracked"),
         QStringLiteral("Only tracked tasks (no Copywriting), amounts in the user's currency"),
         [] {
             return sidebar(
                     [](BillingWorld &) {
                         return ReportScope::period(std::nullopt, ReportScopeType::weekly);
                     },
                     [](TaskFilterListViewController &list) {
                         // Relies on the world having cleared the stored option, so that one
                         // toggle switches it on.
                         list.toggleShowOnlyTracked();
                         list.toggleRevenue();
                     });
         }},
        {taskFilterAndBillingArea, QStringLiteral("SelectionTotalsView"), QStringLiteral("billed"),
         QStringLiteral("560 × 36: \"3 Sessions: 04:00:00 · $320.00\", the grey and green "
                        "dollars outlined, the orange one filled (all billed)"),
         [] {
             return selectionBar([](BillingWorld &w) {
                 // 95 + 50 + 95 minutes give the 04:00:00 of the picture, and 4 hours at 80 give
                 // its 320.
                 std::vector<Session *> s{w.sessions[0], w.sessions[1], w.sessions[2]};
                 SessionBilling::setBillableState(s, Session::billed);
                 return s;
             });
         }},
        {taskFilterAndBillingArea, QStringLiteral("SelectionTotalsView"), QStringLiteral("mixed"),
         QStringLiteral("Two sessions in different states: all three dollars outlined"),
         [] {
             return selectionBar([](BillingWorld &w) {
                 // One session is marked as paid and the other keeps the billable state it was
                 // created with, so no single state fits the selection.
                 std::vector<Session *> one{w.sessions[0]};
                 SessionBilling::setBillableState(one, Session::paid);
                 return std::vector<Session *>{w.sessions[0], w.sessions[1]};
             });
         }},
        {taskFilterAndBillingArea, QStringLiteral("SelectionTotalsView"), QStringLiteral("unrated"),
         QStringLiteral("A session without a rate among them: count and time only, no buttons"),
         [] {
             return selectionBar([](BillingWorld &w) {
                 // Takes the rate away altogether, which is not the same as a rate of zero.
                 // Session 0 keeps its 80, so the picture shows that one unrated session is enough
                 // to hide the amount and the buttons.
                 w.sessions[1]->setHourlyRate(std::nullopt);
                 return std::vector<Session *>{w.sessions[0], w.sessions[1]};
             });
         }},
        {taskFilterAndBillingArea, QStringLiteral("BilledPopupViewController"), QStringLiteral("batches"),
         QStringLiteral("340 wide: Billed Sessions; the newer batch (3 sessions) with its amount, "
                        "date · count and time and the orange dollar filled; the paid batch "
                        "dimmed with the green dollar filled; Clear Paid enabled"),
         [] { return billedPopup(true); }},
        {taskFilterAndBillingArea, QStringLiteral("BilledPopupViewController"), QStringLiteral("empty"),
         QStringLiteral("No batch: the empty text, Clear Paid disabled"),
         [] { return billedPopup(false); }},
};

// Once the list has loaded, selects the rows of its newest day.
void selectFirstDay(ReportsWindowController &controller)
{
    // Has to come before the next line, which asks for the representation now showing. If that is
    // not a session list, the cast gives null and nothing is selected.
    controller.showRepresentation(RepresentationType::list);
    auto *list = qobject_cast<SessionListViewController *>(controller.currentRepresentation());
    if (!list)
        return;
    // Loading goes on while events are handled, so the loop keeps processing them in slices of up
    // to 20 ms. It measures real time and gives up after 5 seconds; the selection then works with
    // whatever rows are there.
    QElapsedTimer waited;
    waited.start();
    while (list->isLoading() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QAbstractItemModel *model = list->_sessionsListView()->model();
    // Top-level rows are days and their children are sessions. With an empty list this index is
    // invalid, rowCount then counts the top level, which is 0, and the loop doesn't run.
    const QModelIndex day = model->index(0, 0);
    for (int row = 0; row < model->rowCount(day); ++row)
        list->_sessionsListView()->selectionModel()->select(
                model->index(row, 0, day), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The whole window: the sidebar's filter, the list with a selection and its bar, and the billed
// button with its badge.
const GalleryX11Registration window{
        {taskFilterAndBillingArea, QStringLiteral("ReportsWindowController"), QStringLiteral("task filter, billed"),
         QStringLiteral("The week with the task filter in the sidebar (Front end off), the "
                        "Billed button beside the billing filter with its orange badge, the "
                        "list with its newest day selected and the selection bar under it"),
         [] {
             // The window lies over this desk and isn't part of its layout, so the desk is made
             // larger than the window's 1020 × 640 by a margin on each side.
             auto desk = std::make_unique<QWidget>();
             desk->resize(1020 + 2 * Gallery::margin, 640 + 2 * Gallery::margin);
             QPalette grey = desk->palette();
             grey.setColor(QPalette::Window, QColor(0x8a, 0x8f, 0x96));
             desk->setPalette(grey);
             // Stored choices of scope, archive and representation are removed before the
             // controller is created, so an earlier picture can't influence this one.
             for (const QString &key :
                  {ReportsWindowController::scopeTypeKey, ReportsWindowController::showArchivedKey,
                   ReportsWindowController::representationTypeKey})
                 platform::UserDefaults::standard().removeObject(key);
             auto *world = new BillingWorld;
             // Billed before the controller exists, so the window finds two batches for its badge
             // when it opens.
             world->bill();
             auto *controller = new ReportsWindowController;
             controller->setParent(desk.get());
             world->setParent(desk.get());
             // The steps build on each other: the window is shown, `build` is switched off in the
             // filter, the client is opened so that its part of the tree is visible, and the
             // selection comes last, on the list as it stands after filtering. Both captured
             // pointers belong to the desk.
             return GalleryItem{std::move(desk), {}, [controller, world](QWidget &shown) {
                                    controller->window()->move(shown.mapToGlobal(
                                            QPoint(Gallery::margin, Gallery::margin)));
                                    controller->showWindow();
                                    controller->taskFilterChanged(world->build, false, false);
                                    controller->taskFilterList()->expand(world->client);
                                    selectFirstDay(*controller);
                                }};
         }},
};

} // namespace
