/*
 * Shows single task and folder rows in their various states: paused, running, auto-tracked,
 * hovered, renaming and more. The entries create tasks and folders in one store that lives until
 * the program ends, put them in the state wanted, and wrap them with taskRow(), outlineRow() or
 * folderRow(). States that need a visible widget or a change over time are brought about in a hook
 * passed to widgetItem(). The running session is process-wide, so the entry that called run() last
 * decides which session is current.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "model/CoreDataManager.h"
#include "model/CurrentSessionSource.h"
#include "model/Folder.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/store/Context.h"
#include "tasks/ArchivedFolderCellView.h"
#include "tasks/FolderCellView.h"
#include "tasks/TaskCellView.h"
#include "tasks/TaskOutlineRowView.h"
#include "ui/LumoInlineEditingLabel.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

// A store of the gallery's own, for the rows to show its tasks and folders.
class RowsStore
{
public:
    // The manager gets the path of the temporary folder, so m_folder must stay declared ahead of
    // it. That order also removes the directory after the manager is gone.
    RowsStore()
        : m_manager(std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), m_folder.path(),
                                                      QStringLiteral("wendro.storedata")))
    { }

    platform::store::Context &context() { return m_manager->mainManagedObjectContext(); }

    // Gets no order and no parent, as a row is shown by itself and not sorted into a list.
    Folder *folder(const char *name, int colorId)
    {
        auto *folder = context().insert<Folder>();
        folder->setName(QString::fromUtf8(name));
        folder->setColorId(std::int16_t(colorId));
        return folder;
    }

    // A task with `confirmed` seconds of finished work.
    Task *task(const char *name, int colorId, double confirmed, Folder *parent = nullptr)
    {
        auto *task = context().insert<Task>();
        task->setName(QString::fromUtf8(name));
        task->setColorId(std::int16_t(colorId));
        task->setConfirmedDuration(confirmed);
        task->setParent(parent);
        return task;
    }

    // Makes `task` hold the running session, begun `seconds` ago.
    void run(Task *task, double seconds, bool autotracked = false)
    {
        // Sets up what a row may look at for a running task: the session itself, the shared source
        // of the current session, and the flags on the nodes.
        auto *session = context().insert<Session>();
        session->setTask(task);
        session->setBegin(platform::Date::now().addingTimeInterval(-seconds));
        session->setAutotracked(autotracked);
        session->setIsRunning(true);
        // Replaces whatever reader was installed and does not keep it. The captured pointer stays
        // usable because the store is not destroyed between entries.
        CurrentSessionSource::install([session] { return session; });
        // Walks up to the top level, so a folder row shows as running when a task anywhere inside
        // it runs.
        for (Node *node = task; node; node = node->parent())
            node->setHasRunningSession(true);
    }

    void addRule(Task *task)
    {
        // A rule belongs to a task by way of a rule set, so both are created. The rule gets no
        // conditions; that it exists is enough for the row to show its rules button.
        auto *ruleSet = context().insert<RuleSet>();
        ruleSet->setTask(task);
        auto *rule = context().insert<Rule>();
        rule->setSet(ruleSet);
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<CoreDataManager> m_manager;
};

RowsStore &rowsStore()
{
    // Created on the first call, which comes from an entry's lambda, and not during static
    // initialisation. It outlives the rows, which refer to its tasks by plain pointers.
    static RowsStore instance;
    return instance;
}

// The entries' descriptions quote this width, as in "320 × 49", so they have to change with it.
constexpr int rowWidth = 320;

// `task` must come from a store that outlives the row. The folder name is off by default, since it
// is the Recent list that shows it above the task's name.
std::unique_ptr<TaskCellView> taskRow(Task *task, bool showFolderName = false)
{
    auto row = std::make_unique<TaskCellView>();
    row->resize(rowWidth, TaskCellView::rowHeight);
    row->setTask(task);
    row->setShowFolderName(showFolderName);
    return row;
}

// A task row inside its row view, as the list shows it.
std::unique_ptr<QWidget> outlineRow(Task *task, bool selected)
{
    // The row view and the cell both get the task: the row needs it for the coloured background of
    // a running task, the cell for the name, button and duration.
    auto row = std::make_unique<TaskOutlineRowView>();
    row->resize(rowWidth, TaskCellView::rowHeight);
    auto *cell = new TaskCellView;
    cell->setTask(task);
    row->setCellView(cell);
    row->setTask(task);
    row->setSelected(selected);
    return row;
}

std::unique_ptr<FolderCellView> folderRow(Folder *folder, bool archived = false)
{
    // Both kinds are held through the base class, so the size and the folder are set the same way;
    // the archived kind differs in the colour of its icon.
    std::unique_ptr<FolderCellView> row = archived ? std::make_unique<ArchivedFolderCellView>()
                                                   : std::make_unique<FolderCellView>();
    row->resize(rowWidth, FolderCellView::rowHeight);
    row->setFolder(folder);
    return row;
}

// Gives the row's name field the focus in an active window, which starts renaming.
void rename(QWidget &row)
{
    // Focus needs an active window, and activation arrives as an event. The events are therefore
    // processed once before editing begins, and again afterwards so that the focus change has been
    // handled when the picture is taken.
    row.window()->activateWindow();
    QCoreApplication::processEvents();
    // Looked up by object name, which lets the same function serve task and folder rows. A row
    // without such a field is left as it is.
    auto *field = row.findChild<LumoInlineEditingLabel *>(QStringLiteral("name"));
    if (field)
        field->beginEditing();
    QCoreApplication::processEvents();
}

// Has to stand above the registration that copies it: objects at namespace scope in one source
// file are initialised from top to bottom.
const QString taskRowsArea = QStringLiteral("timerwindow");

// The entries come in groups, one per kind of row. Their lambdas create new tasks and folders at
// every call, so no entry depends on what another has done to a node.
const GalleryRegistration taskRowsRegistration{
        // --- TaskCellView ---------------------------------------------------------------------
        {taskRowsArea, QStringLiteral("TaskCellView"), QStringLiteral("paused"),
         QStringLiteral("320 × 49: the 28 px button in #1E8DE8 with the play triangle, the name "
                        "13 px medium in #f3f3f3, \"01:05\" on the right at 0.7, no seconds; the "
                        "separator (#f3f3f3 at 0.07) along the bottom"),
         [] { return widgetItem(taskRow(rowsStore().task("Design review", 6, 3909))); }},
        {taskRowsArea, QStringLiteral("TaskCellView"), QStringLiteral("running"),
         QStringLiteral("Started by hand: the button filled with the task colour and a dark "
                        "pause glyph; \"01:15\" at full strength moved 19.5 px left for \":09\" "
                        "at 0.4"),
         [] {
             // 3909 seconds are 1:05:09; the 600 of the running session make it 1:15:09, which
             // gives the "01:15" and ":09" described.
             Task *task = rowsStore().task("Client call", 6, 3909);
             rowsStore().run(task, 600);
             return widgetItem(taskRow(task));
         }},
        {taskRowsArea, QStringLiteral("TaskCellView"), QStringLiteral("auto-tracked"),
         QStringLiteral("Started by auto-tracking: the filled button shows the lightning bolt"),
         [] {
             Task *task = rowsStore().task("Writing", 11, 120);
             // The third argument marks the session as started by auto-tracking, which turns the
             // pause glyph into the bolt. The total is 120 + 45 seconds, 2:45.
             rowsStore().run(task, 45, true);
             return widgetItem(taskRow(task));
         }},
        {taskRowsArea, QStringLiteral("TaskCellView"), QStringLiteral("starting, halfway"),
         QStringLiteral("0.15 s into the 0.3 s change after the task started: the seconds half "
                        "faded in, the hours and minutes halfway to their place"),
         [] {
             // The session starts in the hook and not before, so the row is first shown paused and
             // then has a change to animate. Moving the gallery clock on by 0.15 s stops the 0.3 s
             // change at its middle.
             Task *task = rowsStore().task("Review", 2, 59);
             return widgetItem(taskRow(task), [task](QWidget &) {
                 rowsStore().run(task, 0);
                 Gallery::clock().advance(0.15);
             });
         }},
        {taskRowsArea, QStringLiteral("TaskCellView"),
         QStringLiteral("pointer over the right half"),
         QStringLiteral("A task without rules: the rules button (18 × 18, the bolt at 0.6) takes "
                        "the duration's place"),
         [] {
             // A hover by itself does not say where the pointer is, so a move event follows at
             // three quarters of the width: x = 240 of 320, well inside the right half that begins
             // at 160. No button is pressed, and sendEvent() delivers it before the hook returns.
             return widgetItem(taskRow(rowsStore().task("Invoices", 4, 1800)), [](QWidget &w) {
                 gallery::hover(w);
                 const QPointF right(w.width() * 0.75, w.height() / 2.0);
                 QMouseEvent move(QEvent::MouseMove, right, w.mapToGlobal(right), Qt::NoButton,
                                  Qt::NoButton, Qt::NoModifier);
                 QApplication::sendEvent(&w, &move);
             });
         }},
        {taskRowsArea, QStringLiteral("TaskCellView"), QStringLiteral("with rules"),
         QStringLiteral("A task with a rule: the rules button always shown, 6 px left of the "
                        "duration; the name ends 8 px before the button"),
         [] {
             // The name is long on purpose, so that it runs up against the rules button and the
             // gap between them can be seen.
             Task *task = rowsStore().task("Emails and the long tail of a very busy morning", 8, 5400);
             rowsStore().addRule(task);
             return widgetItem(taskRow(task));
         }},
        {taskRowsArea, QStringLiteral("TaskCellView"), QStringLiteral("auto-tracking held back"),
         QStringLiteral("A blacklisted match: the rules button 40 px wide, orange outlined, the "
                        "bolt beside \"Off\""),
         [] {
             // Needs the rule as well as the flag: the rule brings up the button, and the
             // blacklisted match widens it to hold "Off".
             Task *task = rowsStore().task("Browsing", 14, 720);
             rowsStore().addRule(task);
             task->setHasBlacklistedMatch(true);
             return widgetItem(taskRow(task));
         }},
        {taskRowsArea, QStringLiteral("TaskCellView"), QStringLiteral("with its folder name"),
         QStringLiteral("In the Recent list: the folder's name in capitals (10 px semibold) above "
                        "the task's name, which moves 8 px down"),
         [] {
             // The folder is the task's parent in the store, and the row reads the name from
             // there; the final `true` turns that line on.
             Folder *folder = rowsStore().folder("Client work", 3);
             return widgetItem(taskRow(rowsStore().task("Sprint planning", 3, 7260, folder), true));
         }},
        {taskRowsArea, QStringLiteral("TaskCellView"), QStringLiteral("renaming"),
         QStringLiteral("The name field has the focus: its text selected, light on a dark box "
                        "with a grey outline"),
         [] { return widgetItem(taskRow(rowsStore().task("Design review", 6, 3909)), &rename); }},
        {taskRowsArea, QStringLiteral("TaskCellView"), QStringLiteral("renaming a Jira task"),
         QStringLiteral("A Jira-linked task (issue TIK-42): the name cannot be edited, so asking "
                        "for it leaves the row at rest"),
         [] {
             // The issue id makes this a linked task. The hook asks for a rename just as in the
             // entry before, so the picture shows that the request has no effect.
             Task *task = rowsStore().task("TIK-42 Fix the export", 18, 300);
             task->setIssueId(QStringLiteral("TIK-42"));
             return widgetItem(taskRow(task), &rename);
         }},
        // --- TaskOutlineRowView ----------------------------------------------------------------
        {taskRowsArea, QStringLiteral("TaskOutlineRowView"), QStringLiteral("selected"),
         QStringLiteral("A selected row that is not running: white at 0.075 behind the cell, "
                        "all but the bottom pixel"),
         [] { return widgetItem(outlineRow(rowsStore().task("Design review", 6, 3909), true)); }},
        {taskRowsArea, QStringLiteral("TaskOutlineRowView"), QStringLiteral("running"),
         QStringLiteral("The running task's row: #1E8DE8 at half its dimmed alpha (0.125) behind "
                        "the cell"),
         [] {
             // Same task and times as the running TaskCellView entry, so the two pictures differ
             // by the row's background alone.
             Task *task = rowsStore().task("Client call", 6, 3909);
             rowsStore().run(task, 600);
             return widgetItem(outlineRow(task, false));
         }},
        {taskRowsArea, QStringLiteral("TaskOutlineRowView"), QStringLiteral("running and selected"),
         QStringLiteral("Selected and running: the grey selection gives way to the task colour "
                        "at the full dimmed alpha (0.25)"),
         [] {
             // Running and selected together, to show which background wins; the entry above
             // differs from it in the selection alone.
             Task *task = rowsStore().task("Client call", 6, 3909);
             rowsStore().run(task, 600);
             return widgetItem(outlineRow(task, true));
         }},
        // --- FolderCellView -------------------------------------------------------------------
        {taskRowsArea, QStringLiteral("FolderCellView"), QStringLiteral("normal"),
         QStringLiteral(
                 "320 × 33: the folder icon (16 × 13) in the folder colour #95FF00, the name "
                 "in capitals 10 px bold, the duration (11 px) at 0.7 without seconds"),
         [] {
             Folder *folder = rowsStore().folder("Client work", 3);
             rowsStore().task("Sprint planning", 3, 7260, folder);
             return widgetItem(folderRow(folder));
         }},
        {taskRowsArea, QStringLiteral("FolderCellView"), QStringLiteral("running"),
         QStringLiteral("A task inside runs: the folder's seconds show"),
         [] {
             // It is the task that runs, not the folder: run() passes the flag on to its parent.
             // The call comes before the row is built, so the folder is already marked when the
             // row receives it.
             Folder *folder = rowsStore().folder("Research", 9);
             Task *task = rowsStore().task("Reading", 9, 1500, folder);
             rowsStore().run(task, 95);
             return widgetItem(folderRow(folder));
         }},
        {taskRowsArea, QStringLiteral("FolderCellView"), QStringLiteral("renaming"),
         QStringLiteral("Renaming starts from the stored name \"Client work\", not the capitals, "
                        "all of it selected"),
         [] { return widgetItem(folderRow(rowsStore().folder("Client work", 3)), &rename); }},
        {taskRowsArea, QStringLiteral("ArchivedFolderCellView"), QStringLiteral("normal"),
         QStringLiteral("In the Archive list the icon is in the label colour #f3f3f3, whatever "
                        "the folder's colour"),
         [] { return widgetItem(folderRow(rowsStore().folder("Old projects", 3), true)); }},
};

} // namespace
