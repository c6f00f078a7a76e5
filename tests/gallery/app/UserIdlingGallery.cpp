/*
 * Pictures the idle prompt by playing through a whole session on a temporary store. idlePrompt()
 * sets up the shared data provider, bindings and timer, moves the manual clock through work and
 * absence, grabs the prompt, then takes the shared objects down again so the next call starts
 * afresh.
 */
#include "Gallery.h"

#include "app/UserIdlingModalController.h"
#include "engine/PrefsManager.h"
#include "engine/timer/LaunchRepairs.h"
#include "engine/timer/ModelBindings.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Task.h"
#include "platform/store/Context.h"
#include "support/desktop/FakeIdleTimeSource.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// The prompt as it comes up: a session on "Writing the report" that ran for 20 minutes before
// the user left, and the timeout of 5 minutes past. `remembered` is the answer chosen last time.
QImage idlePrompt(UserIdlingAction remembered)
{
    // Declared before the manager, so the folder is removed only after the store inside it is
    // gone.
    QTemporaryDir folder;
    CoreDataManager manager(QStringLiteral("Wendro"), folder.path(),
                            QStringLiteral("wendro.storedata"));
    DataProvider::setShared(
            std::make_unique<DataProvider>(manager.mainManagedObjectContext(), &manager));
    ModelBindings::install();
    PrefsManager::shared().setUserIdlingTimeout(300);

    QImage picture;
    {
        // The prompt takes ownership of the source; the plain pointer is kept to report input and
        // is valid only while `prompt` lives.
        auto fake = std::make_unique<tikora::test::FakeIdleTimeSource>();
        tikora::test::FakeIdleTimeSource *source = fake.get();
        UserIdlingModalController prompt(std::move(fake));
        prompt.setStatusItemEnabler([](bool) {});
        // Picks the answer as a click would, before the session starts, so it is already chosen
        // when the prompt comes up.
        prompt.optionSelected(prompt.optionButton(remembered));
        auto *task = manager.mainManagedObjectContext().insert<Task>();
        task->setName(QStringLiteral("Writing the report"));
        WDTimer::shared().startSession(task, platform::Date::now(), false);
        // 20 steps of 60 s make 1200 s of work. Input after each step keeps the idle time far
        // below the limit of 300 s, so the prompt does not come up early.
        for (int minute = 0; minute < 20; ++minute) { // at work
            Gallery::clock().advance(60);
            source->userActed();
        }
        // 305 s without input passes the limit by 5 s and brings up the prompt.
        Gallery::clock().advance(305);
        QCoreApplication::processEvents();
        picture = prompt.window()->grab().toImage();
        WDTimer::shared().pauseSession(platform::Date::now(), false);
    }
    // Runs after the block above has destroyed the prompt, and before `manager` goes, so no shared
    // object is left pointing at a closed store.
    WDTimer::resetShared();
    ModelBindings::uninstall();
    DataProvider::setShared(nullptr);
    return picture;
}

const GalleryRegistration userIdlingRegistration{
        {QStringLiteral("app"), QStringLiteral("UserIdlingModalController"),
         QStringLiteral("idle since"),
         QStringLiteral("The question with the time of the last input (20 minutes into the "
                        "session), the three answers with both stop answers naming that time, "
                        "Keep the timer running chosen, OK the default button"),
         [] {
             return GalleryItem{nullptr, idlePrompt(UserIdlingAction::keepRunning), {}};
         }},
        {QStringLiteral("app"), QStringLiteral("UserIdlingModalController"),
         QStringLiteral("answer remembered"),
         QStringLiteral("The answer chosen last time (stop and start a new timer) is chosen "
                        "again"),
         [] {
             return GalleryItem{nullptr, idlePrompt(UserIdlingAction::stopAndStart), {}};
         }},
};

} // namespace
