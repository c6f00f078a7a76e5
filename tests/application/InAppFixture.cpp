/*
 * Runs the application inside the test process and removes its traces afterwards. launch() fills
 * AppDelegate's options from the fixture's bus, folder and followSleep, then takes the delegate
 * through its two launch steps. Preferences are wiped before and after each test, so values a test
 * needs must be set after SetUp().
 */
#include "InAppFixture.h"

#include "engine/ColorSetManager.h"
#include "engine/PrefsManager.h"
#include "model/CoreDataManager.h"
#include "platform/UserDefaults.h"
#include "ui/Popover.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QWidget>

namespace tikora::test {

void InAppFixture::SetUp()
{
    ASSERT_TRUE(bus.isRunning());
    ASSERT_TRUE(folder.isValid());
    wipePreferences();
}

void InAppFixture::TearDown()
{
    // Deleting one popover may take others with it.
    std::vector<QPointer<Popover>> popovers;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *popover = qobject_cast<Popover *>(window))
            popovers.emplace_back(popover);
    }
    // A QPointer turns null once its object is destroyed, so a popover that went with an earlier
    // one is deleted as null, which does nothing.
    for (const QPointer<Popover> &popover : popovers)
        delete popover.data();
    delegate.reset();
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    wipePreferences();
}

void InAppFixture::launch(QStringList arguments)
{
    AppDelegate::Options options;
    options.arguments = std::move(arguments);
    options.bus = app;
    options.storeDirectory = folder.path();
    options.interactive = false;
    options.followSleep = followSleep; // never the machine's own login manager
    delegate = std::make_unique<AppDelegate>(options);
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
}

void InAppFixture::wipePreferences()
{
    PrefsManager::resetShared();
    ColorSetManager::resetShared();
    const QString file = platform::UserDefaults::standard().filePath();
    platform::UserDefaults::resetStandard();
    QFile::remove(file);
}

// Needs launch() first: delegate is null until then.
platform::store::Context &InAppFixture::context()
{
    return delegate->coreDataManager()->mainManagedObjectContext();
}

} // namespace tikora::test
