/*
 * Makes the gallery pictures of the two auto-tracking prompts: the start or pause question and the
 * choice between several tasks. Each picture builds a throwaway store in a temporary folder, puts
 * it behind the shared data provider, inserts tasks with rule sets and hands the resulting matches
 * to the prompt. The prompt's window is shown briefly, grabbed and hidden, and the earlier
 * provider returns when the store goes. The store has to be declared before the prompt, since
 * matches point at objects that live in it.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "autotracking/ATIntentWindowController.h"
#include "autotracking/ATPromptWindow.h"
#include "autotracking/ATTaskSelectionWindowController.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Match.h"
#include "model/RuleSet.h"
#include "model/Task.h"
#include "platform/store/Context.h"

#include <QListWidget>

#include <QTemporaryDir>

#include <memory>

namespace {

// Tasks with rule sets, and the matches the monitor would hold for them.
class PromptWorld
{
public:
    // The manager's path comes from m_folder, which works because m_folder is the first member and
    // so is built first. On the way out the order is reversed, and the folder is removed after the
    // manager has gone.
    PromptWorld()
        : m_manager(std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), m_folder.path(),
                                                      QStringLiteral("wendro.storedata")))
    {
        // setShared() gives back the provider that was in use, kept here until the destructor. The
        // new one works on this world's context and manager.
        m_previous = DataProvider::setShared(
                std::make_unique<DataProvider>(context(), m_manager.get()));
    }
    // The body runs before the members are destroyed, so the provider that uses m_manager is
    // replaced while the manager is still alive.
    ~PromptWorld() { DataProvider::setShared(std::move(m_previous)); }

    platform::store::Context &context() { return m_manager->mainManagedObjectContext(); }

    // Inserts a task and its rule set and wraps the rule set in a match with no matching rules,
    // last active 600 seconds (ten minutes) before the gallery clock's time. The match holds a
    // plain pointer to the rule set, so it is good only as long as this world. Each call with a
    // folder name inserts a new folder, even for a name used before.
    std::shared_ptr<Match> match(const char *name, int colorId, const char *folderName = nullptr)
    {
        Folder *folder = nullptr;
        if (folderName) {
            folder = context().insert<Folder>();
            folder->setName(QString::fromUtf8(folderName));
        }
        auto *task = context().insert<Task>();
        task->setName(QString::fromUtf8(name));
        task->setColorId(std::int16_t(colorId));
        // A null folder leaves the task at the top level.
        task->setParent(folder);
        auto *ruleSet = context().insert<RuleSet>();
        ruleSet->setTask(task);
        auto result = std::make_shared<Match>(ruleSet, std::set<RuleBase *>{});
        // 10:15 today in the picture's clock.
        result->lastActive = Gallery::clock().now().addingTimeInterval(-600);
        return result;
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<CoreDataManager> m_manager;
    std::unique_ptr<DataProvider> m_previous;
};

// The prompt's window as it appears on the screen (it is a window of its own).
QImage promptShown(QWidget *window)
{
    // Pending layout and paint events have to be handled before the grab. Hiding is enough
    // afterwards, since the window belongs to its controller.
    window->show();
    QCoreApplication::processEvents();
    QImage image = window->grab().toImage();
    window->hide();
    return image;
}

// A null folder gives a top-level task. The world comes before the prompt, so the prompt is
// destroyed while its match still points at living objects.
GalleryItem intent(IntentType type, const char *folder, const char *task = "Quarterly report")
{
    PromptWorld world;
    ATIntentWindowController prompt;
    prompt.setMatch(world.match(task, 6, folder));
    prompt.setTask(prompt.match()->ruleSet->task());
    prompt.setType(type);
    // The result is dropped: the call makes sure that the window is there before its texts are
    // updated.
    prompt.window();
    prompt.updateTexts();
    return {{}, promptShown(prompt.window()), {}};
}

const QString promptsArea = QStringLiteral("autotracking");

const GalleryRegistration promptsRegistration{
        {promptsArea, QStringLiteral("ATIntentWindowController"), QStringLiteral("start"),
         QStringLiteral("380 × 132, dark and rounded: \"It looks like since <time> you're "
                        "working on\", the bolt in the task's blue, \"Clients\" above "
                        "\"Quarterly report\"; Edit Rules left, Cancel and Start Timer right"),
         [] { return intent(IntentType::start, "Clients"); }},
        {promptsArea, QStringLiteral("ATIntentWindowController"),
         QStringLiteral("pause, top-level task"),
         QStringLiteral("\"… you finished working on\", the task name alone in the middle, "
                        "Pause Timer"),
         [] { return intent(IntentType::pause, nullptr); }},
        {promptsArea, QStringLiteral("ATIntentWindowController"), QStringLiteral("long names"),
         QStringLiteral("As start, with a task and a folder named by 100 characters: both end "
                        "in \"…\" within the prompt's width"),
         [] {
             // The folder comes first here and the task second, the reverse of
             // PromptWorld::match().
             return intent(IntentType::start,
                           "A very long folder name that goes on and on to see how the lists and "
                           "reports handle it, clipped or not",
                           "A very long task name that goes on and on to see how the lists and "
                           "reports handle it without clipping");
         }},
        {promptsArea, QStringLiteral("ATTaskSelectionWindowController"),
         QStringLiteral("three tasks"),
         QStringLiteral("360 wide: the question, three task rows of 49 px with their folder "
                        "names and the countdown bolt, the second highlighted; Cancel and "
                        "Select"),
         [] {
             PromptWorld world;
             ATTaskSelectionWindowController prompt;
             // The last task gets no folder, so the list also has a top-level row. The two "Acme"
             // folders are separate objects with the same name.
             prompt.setMatches({world.match("Design review", 6, "Acme"),
                                world.match("Mail", 11, "Acme"),
                                world.match("Quarterly report", 2)});
             prompt.window();
             // Rows count from zero, so this highlights the second task.
             prompt._tableView->setCurrentRow(1);
             return GalleryItem{{}, promptShown(prompt.window()), {}};
         }},
};

} // namespace
