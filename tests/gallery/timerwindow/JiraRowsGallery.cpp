/*
 * Pictures the Jira folder and task rows in their various states without contacting Jira.
 * folderRow replaces the alert runner and the sender of the shared JiraSubmissions, then builds a
 * row over a new folder from a common store. The step stored in the item later clicks, moves the
 * gallery's clock, handles events and puts the alert runner back. Because runner and submissions
 * are shared, an item's step has to run before the next folder row is built.
 */
#include "Gallery.h"

#include "engine/jira/JiraSubmissions.h"
#include "model/CoreDataManager.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/store/Context.h"
#include "tasks/JiraFolderCellView.h"
#include "tasks/JiraTaskCellView.h"
#include "ui/Alert.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// A store of its own with a Jira Cloud folder, one project and two issues' tasks.
class JiraStore
{
public:
    // Installs no shared data provider: the rows are handed their folder or task directly.
    JiraStore()
        : m_manager(std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), m_folder.path(),
                                                      QStringLiteral("wendro.storedata")))
    { }

    // Adds a new folder with one task and one session on each call, so a picture that marks its
    // sessions as sent leaves the other pictures' data alone.
    Folder *integrationFolder(double unsentSeconds)
    {
        auto &context = m_manager->mainManagedObjectContext();
        auto *folder = context.insert<Folder>();
        folder->setName(QStringLiteral("Jira Cloud"));
        folder->setIssueId(QStringLiteral("JiraCloudIntegrateFolder"));
        // Set on the folder but not on the session below; it is the unmarked session whose time
        // still counts as not sent.
        folder->setHasIntegrated(true);
        folder->setColorId(18);
        auto *task = context.insert<Task>();
        task->setName(QStringLiteral("WEB-12: Checkout page times out"));
        task->setIssueId(QStringLiteral("1"));
        task->setColorId(18);
        task->setParent(folder);
        auto *session = context.insert<Session>();
        session->setTask(task);
        // Read once, so that the session is exactly unsentSeconds long, an hour for 3600.
        const platform::Date end = platform::Date::now();
        session->setBegin(end.addingTimeInterval(-unsentSeconds));
        session->setEnd(end);
        // The same figure is written by hand on session, task and folder. That is consistent
        // because there is just one session under one task; adding another means setting the sums
        // here too.
        session->setConfirmedDuration(unsentSeconds);
        task->setConfirmedDuration(unsentSeconds);
        folder->setConfirmedDuration(unsentSeconds);
        return folder;
    }

    Task *task()
    {
        auto *task = m_manager->mainManagedObjectContext().insert<Task>();
        task->setName(QStringLiteral("WEB-15: Coupon field accepts spaces"));
        task->setIssueId(QStringLiteral("2"));
        task->setColorId(18);
        // 5400 s is the 1:30 the picture shows. The task has no session, so the figure comes from
        // this line alone.
        task->setConfirmedDuration(5400);
        return task;
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<CoreDataManager> m_manager;
};

// Built when the first row is made and kept until the program ends, so the nodes the rows point to
// stay valid.
JiraStore &jiraStore()
{
    static JiraStore instance;
    return instance;
}

// The folder's row; `answer` stands in for Jira (none: it has not answered yet).
GalleryItem folderRow(double unsentSeconds, bool click,
                      std::optional<std::pair<bool, QString>> answer, double seconds = 0)
{
    // The outcome's alert is answered at once: the gallery asks no one.
    auto previous = std::make_shared<Alert::Runner>(
            Alert::setRunner([](Alert &) { return Alert::firstButtonReturn; }));
    // Drops what the previous picture left behind, such as the submission that is never answered.
    // It has to come before setSender, or the new sender would be thrown away with the old
    // instance.
    JiraSubmissions::resetShared();
    JiraSubmissions::shared().setSender(
            [answer](const QString &, Folder *folder, JiraSubmissions::Completion done) {
                // As the client does: an accepted work log marks its sessions sent.
                if (answer && answer->first) {
                    // The sessions are marked before done is called, so a row that refreshes on
                    // completion no longer finds the hour unsent.
                    for (Task *task : folder->allTasks()) {
                        for (Session *session : task->sessions())
                            session->setHasIntegrated(true);
                    }
                }
                // Without an answer done is never called and the submission stays pending, which
                // is the "submitting" picture. An empty text becomes no error: {true, ""} is
                // passed on as true and nullopt, while the refused case passes false with its
                // message.
                if (answer)
                    done(answer->first, answer->second.isEmpty()
                                                ? std::nullopt
                                                : std::optional<QString>(answer->second));
            });
    auto row = std::make_unique<JiraFolderCellView>();
    row->resize(320, JiraFolderCellView::rowHeight);
    row->setJiraFolder(jiraStore().integrationFolder(unsentSeconds));
    // The idle row needs this step too, although it does not click, because the step also puts the
    // alert runner back.
    return GalleryItem{std::move(row), {}, [click, seconds, previous](QWidget &shown) {
                           auto &jiraRow = static_cast<JiraFolderCellView &>(shown);
                           if (click)
                               jiraRow.sendLogwork();
                           // After the click, so that the time passes while the submission is
                           // under way. The 12 s that should show the pie at 40 % correspond to a
                           // full turn of 30 s.
                           Gallery::clock().advance(seconds);
                           QCoreApplication::processEvents();
                           // A second round for events that were queued while the first was being
                           // handled.
                           QCoreApplication::processEvents();
                           // Comes last: the alert about the outcome may appear during the event
                           // rounds, and the usual runner would wait for someone to answer it.
                           Alert::setRunner(*previous);
                       }};
}

const GalleryRegistration jiraRowsRegistration{
        {QStringLiteral("timerwindow"), QStringLiteral("JiraFolderCellView"), QStringLiteral("idle"),
         QStringLiteral("An hour not yet sent: \"Submit\" in place of the duration"),
         [] { return folderRow(3600, false, std::nullopt); }},
        {QStringLiteral("timerwindow"), QStringLiteral("JiraFolderCellView"),
         QStringLiteral("submitting"),
         QStringLiteral("12 s after the click, Jira not answered yet: the pie at 40 % left of the "
                        "disabled \"Syncing\""),
         [] { return folderRow(3600, true, std::nullopt, 12.0); }},
        {QStringLiteral("timerwindow"), QStringLiteral("JiraFolderCellView"), QStringLiteral("synced"),
         QStringLiteral("Every work log accepted: the duration again, no button"),
         [] { return folderRow(3600, true, std::pair<bool, QString>{true, QString()}); }},
        {QStringLiteral("timerwindow"), QStringLiteral("JiraFolderCellView"), QStringLiteral("error"),
         QStringLiteral("A work log refused: \"Submit\" offered again (the error in its tooltip "
                        "and in the alert)"),
         [] {
             return folderRow(3600, true,
                              std::pair<bool, QString>{false, QStringLiteral("404 - Issue Does Not Exist")});
         }},
        {QStringLiteral("timerwindow"), QStringLiteral("JiraTaskCellView"), QStringLiteral("idle"),
         QStringLiteral("A task of an issue: its key and summary, which cannot be edited, and "
                        "1:30 tracked"),
         [] {
             auto row = std::make_unique<JiraTaskCellView>();
             row->resize(320, JiraTaskCellView::rowHeight);
             // This row needs no step, since nothing is submitted and the runner and sender are
             // left alone.
             row->setTask(jiraStore().task());
             return GalleryItem{std::move(row), {}, {}};
         }},
};

} // namespace
