// A task's name that looks like markup, as the launched Tikora hands it to the desktop: to the
// notification server in a notification's body, and to the panel in the tray item's tooltip.
#include "AppSession.h"
#include "TrayHost.h"

#include "app/DesktopEntryOffer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Task.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "support/NotificationServer.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace tikora::test;

namespace {

// The notification of a start by the start/pause shortcut and the tray item's tooltip name the task
// "R&D <b>Q4</b> & co" as it is: escaped for the notification server, which reads markup in
// the body (it lists "body-markup", as GNOME Shell does), and for the panel, which reads the
// tooltip's description as markup. Sent raw, "Q4" showed in bold with its tags gone, and a bare
// "&" could have the notification refused.
TEST(NamesAsTheyAreProcess, ANameThatLooksLikeMarkupReachesTheDesktopEscaped)
{
    AppSession session;
    ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
    NotificationServer notifications(session.bus());
    ASSERT_TRUE(notifications.start());
    const QString name = u"R&D <b>Q4</b> & co"_s;
    {
        CoreDataManager manager(u"Wendro"_s, session.storeDirectory(), u"wendro.storedata"_s);
        DataProvider provider(manager.mainManagedObjectContext(), &manager);
        auto *task = manager.mainManagedObjectContext().insert<Task>();
        task->setName(name);
        manager.saveChanges();
        platform::UserDefaults defaults(u"com.tikora.macos"_s, session.defaultsFile());
        defaults.setValue(DesktopEntryOffer::suppressKey, true);
        defaults.setValue(u"Prefs.notifyOnTimerStartPause"_s, true);
        defaults.setValue(u"WDGlobalShortcut.start/pause"_s, u"Ctrl+Alt+T"_s);
        // The timer's task, as the last launch left it.
        defaults.setValue(u"WDCurrentTask"_s, DataProvider::archiveObjectURI(task));
        defaults.synchronize();
    }
    TrayHost tray(session);
    auto app = tray.launch();
    ASSERT_NE(app, nullptr);
    // The recorded start/pause shortcut, pressed on the display as a keyboard would.
    ASSERT_TRUE(tray.xdotool({u"key"_s, u"ctrl+alt+t"_s}).has_value());
    ASSERT_TRUE(waitFor([&] { return !notifications.notifyCalls().isEmpty(); }, 30000))
            << app->log.constData();
    EXPECT_EQ(notifications.notifyCalls().constFirst().body.toStdString(),
              "Timer started for R&amp;D &lt;b&gt;Q4&lt;/b&gt; &amp; co");
    EXPECT_TRUE(waitFor([&] {
        return tray.toolTipDescription() == u"R&amp;D &lt;b&gt;Q4&lt;/b&gt; &amp; co"_s;
    })) << tray.toolTipDescription().toStdString();

    ::kill(pid_t(app->process->processId()), SIGTERM);
    EXPECT_TRUE(app->ends()) << app->log.constData();
}

} // namespace
