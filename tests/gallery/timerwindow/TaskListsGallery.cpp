/*
 * Shows the All, Recent and Archive task lists over a small store filled with sample folders and
 * tasks. ListHolder creates the store, installs it as the process-wide data provider together with
 * a running session, builds the list on top and puts the former provider and session back when it
 * is destroyed. The registered entries create a holder and, once it is shown, use a hook to open
 * folders, select a row or build the row views. Because the provider and session are shared,
 * holders that overlap must be destroyed in reverse order of creation.
 */
#include "Gallery.h"

#include "model/CoreDataManager.h"
#include "model/CurrentSessionSource.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/store/Context.h"
#include "tasks/TaskListOutlineView.h"
#include "timerwindow/AllTaskListViewController.h"
#include "timerwindow/ArchiveViewController.h"
#include "timerwindow/RecentTaskListViewController.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

// A list over a store of its own, installed as the shared data provider while the picture is
// taken: a timer window's week of work.
class ListHolder : public QWidget
{
public:
    // The store is filled before the list is constructed, so the list finds the nodes and the
    // running session in place from the start. The new list is a child of the holder, yet the
    // destructor deletes it explicitly.
    template<typename List>
    static std::unique_ptr<QWidget> make()
    {
        auto holder = std::make_unique<ListHolder>();
        holder->fill();
        holder->m_list = new List(holder.get());
        holder->layout()->addWidget(holder->m_list);
        holder->resize(360, 480);
        return holder;
    }

    // The store file lives in the temporary folder, so m_folder has to be initialised before
    // m_manager; the order of the member declarations sees to that.
    ListHolder()
        : m_manager(std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), m_folder.path(),
                                                      QStringLiteral("wendro.storedata")))
    {
        // Other entries keep their own shared provider and running session: both come back.
        m_previousProvider = DataProvider::setShared(std::make_unique<DataProvider>(
                m_manager->mainManagedObjectContext(), m_manager.get()));
        new QVBoxLayout(this);
        layout()->setContentsMargins(0, 0, 0, 0);
    }

    ~ListHolder() override
    {
        // The list goes first, while the store it shows still exists. Left to QWidget's destructor
        // it would be deleted as a child after the members, with the manager already gone. The
        // session reader is replaced next because it holds a pointer into this store. Restoring
        // the provider hands back the holder's own one, which is destroyed while the manager is
        // still alive.
        delete m_list;
        CurrentSessionSource::install(std::move(m_previousSession));
        DataProvider::setShared(std::move(m_previousProvider));
    }

    BaseTaskListViewController *list() const { return m_list; }

private:
    platform::store::Context &context() { return m_manager->mainManagedObjectContext(); }

    // Without a parent the folder is at the top level. `order` is its place among its siblings,
    // counted together with tasks: "Website" has 2 after two tasks.
    Folder *folder(const char *name, int colorId, int order, Folder *parent = nullptr)
    {
        auto *folder = context().insert<Folder>();
        folder->setName(QString::fromUtf8(name));
        folder->setColorId(std::int16_t(colorId));
        folder->setOrder(std::int16_t(order));
        folder->setParent(parent);
        return folder;
    }

    // `confirmed` is in seconds. A negative `startedHoursAgo` leaves the last session begin unset,
    // as for a task never tracked; 0.5 puts it 1800 seconds before the gallery clock's time.
    Task *task(const char *name, int colorId, double confirmed, int order, Folder *parent = nullptr,
               double startedHoursAgo = -1)
    {
        auto *task = context().insert<Task>();
        task->setName(QString::fromUtf8(name));
        task->setColorId(std::int16_t(colorId));
        task->setConfirmedDuration(confirmed);
        task->setOrder(std::int16_t(order));
        task->setParent(parent);
        if (startedHoursAgo >= 0)
            task->setLastSessionBegin(
                    Gallery::clock().now().addingTimeInterval(-3600.0 * startedHoursAgo));
        return task;
    }

    void fill()
    {
        // The start times decide what the Recent list shows. Eight tasks have one, from 0.5 to 80
        // hours ago, so the seven latest leave out "Hiring" at 80; "Side project" has none.
        Folder *client = folder("Client work", 4, 0);
        Task *review = task("Design review", 4, 5 * 3600 + 1200, 0, client, 0.5);
        task("Invoices", 4, 2700, 1, client, 26);
        Folder *web = folder("Website", 4, 2, client);
        task("Landing page", 4, 7200, 0, web, 3);
        task("Blog post", 4, 1800, 1, web, 50);
        Folder *internal = folder("Internal", 9, 1);
        task("Standup", 9, 12 * 3600, 0, internal, 5);
        task("Hiring", 9, 4 * 3600, 1, internal, 80);
        task("Email", 12, 3 * 3600 + 900, 2, nullptr, 2);
        task("Reading", 15, 5400, 3, nullptr, 10);
        task("Side project", 2, 0, 4);
        // The archive: an old project with its tasks, and a loose task.
        Folder *old = folder("Old project", 6, 5);
        // The flag is set on the folder and on its tasks one by one, not just on the top node.
        old->setArchived(true);
        Task *t = task("Prototype", 6, 30 * 3600, 0, old);
        t->setArchived(true);
        t = task("Research", 6, 8 * 3600, 1, old);
        t->setArchived(true);
        t = task("Conference talk", 7, 6 * 3600, 6);
        t->setArchived(true);

        auto *session = context().insert<Session>();
        session->setTask(review);
        // Begun 754 seconds ago, so 12:34 is added to the finished 5 h 20 min of "Design review".
        session->setBegin(Gallery::clock().now().addingTimeInterval(-754));
        session->setIsRunning(true);
        // The lambda keeps a bare pointer to a session owned by the store, so it must not stay
        // installed longer than the store lives. The reader it replaces is saved for the
        // destructor.
        m_previousSession = CurrentSessionSource::install([session] { return session; });
        // Marks the task and its ancestors, here "Design review" and "Client work", so that the
        // folder counts as running too.
        for (Node *node = review; node; node = node->parent())
            node->setHasRunningSession(true);
        // The folders' totals, as the store keeps them.
        for (Folder *f : {web, client, internal, old})
            f->setConfirmedDuration(sumOf(f));
        // Saved last, so that the totals and the running flags are written along with the nodes.
        m_manager->saveChanges();
    }

    // Adds up the tasks below a node and ignores the totals stored in folders, so fill() may
    // handle the folders in any order. "Website" gives 7200 + 1800 = 9000, and "Client work" 19200
    // + 2700 + 9000 = 30900 seconds. An empty folder gives 0.
    static double sumOf(const Node *node)
    {
        if (node->isTask())
            return node->confirmedDuration();
        double sum = 0;
        for (const Node *child : node->children())
            sum += sumOf(child);
        return sum;
    }

    // Declared before the manager and so destroyed after it: the directory is removed once the
    // store in it has been let go.
    QTemporaryDir m_folder;
    std::unique_ptr<CoreDataManager> m_manager;
    BaseTaskListViewController *m_list = nullptr;
    std::unique_ptr<DataProvider> m_previousProvider;
    CurrentSessionSource::Reader m_previousSession;
};

// The cast is unchecked, so it may be used just on widgets that came from ListHolder::make().
BaseTaskListViewController &listOf(QWidget &widget)
{
    return *static_cast<ListHolder &>(widget).list();
}

// Opens every folder and selects the row named `selected`.
void openAll(QWidget &widget, const QString &selected)
{
    BaseTaskListViewController &list = listOf(widget);
    list.outlineView()->expandAll();
    const QAbstractItemModel &model = list.proxyModel();
    // Searches the displayed names from the first top-level row down through all levels and stops
    // at the first hit. If no row has the name, the selection stays as it was.
    const QModelIndexList found = model.match(model.index(0, 0), Qt::DisplayRole, selected, 1,
                                              Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty())
        list.outlineView()->selectionModel()->select(
                found.first(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Comes last, so that the rows revealed by expanding get their views too.
    list.outlineView()->ensureRowViews();
}

const GalleryRegistration lists{
        {QStringLiteral("timerwindow"), QStringLiteral("AllTaskListViewController"),
         QStringLiteral("folders open, a task selected"),
         QStringLiteral(
                 "The All list at 360 px: folder rows 33 px (icon in the folder's colour, name in "
                 "capitals, "
                 "total), task rows 49 px (start button in the task's colour, name, duration); "
                 "Client "
                 "work > Design review runs (its row tinted, seconds shown); Internal > Standup "
                 "selected (white at 0.075); sub-folder Website indented under Client work; no "
                 "archived "
                 "nodes."),
         [] {
             // The holder is handed over as a plain QWidget; the hook gets it back by reference,
             // and listOf() finds the list in it.
             GalleryItem item{ListHolder::make<AllTaskListViewController>(), {}, {}};
             item.afterShow = [](QWidget &w) { openAll(w, QStringLiteral("Standup")); };
             return item;
         }},
        {QStringLiteral("timerwindow"), QStringLiteral("RecentTaskListViewController"),
         QStringLiteral("the seven latest"),
         QStringLiteral("The Recent list: the seven tasks started most recently (not Hiring, "
                        "started longest "
                        "ago, nor the never-tracked Side project), flat, alphabetical, each with "
                        "its folder's name in "
                        "capitals above the task's name."),
         [] {
             GalleryItem item{ListHolder::make<RecentTaskListViewController>(), {}, {}};
             // The Recent list is flat, so there is nothing to expand and the row views are all it
             // needs.
             item.afterShow = [](QWidget &w) { listOf(w).outlineView()->ensureRowViews(); };
             return item;
         }},
        {QStringLiteral("timerwindow"), QStringLiteral("ArchiveViewController"),
         QStringLiteral("an archived folder open"),
         QStringLiteral("The Archive list: only archived nodes; the folder Old project with its "
                        "icon in the "
                        "label colour (not its own colour) and its two tasks; the loose task "
                        "Conference talk."),
         [] {
             GalleryItem item{ListHolder::make<ArchiveViewController>(), {}, {}};
             item.afterShow = [](QWidget &w) { openAll(w, QString()); };
             return item;
         }},
};

} // namespace
