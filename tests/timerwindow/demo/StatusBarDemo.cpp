// The application's tray item on a real panel, with the timer running on a task of a store in
// the profile's data folder: the item's label, icon, tool tip and menu as the application shows
// them. It prints which back end shows the item and what its clicks do (a middle click starts
// or pauses the timer). Used by scripts/gallery-status-item.
#include "engine/PrefsManager.h"
#include "engine/timer/ModelBindings.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/Date.h"
#include "platform/NotificationCenter.h"
#include "platform/desktop/StatusItem.h"
#include "platform/store/Context.h"
#include "timerwindow/StatusBarItemViewDelegate.h"
#include "timerwindow/StatusBarView.h"
#include "timerwindow/StatusBarViewController.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QTextStream>

#include <memory>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// What the timer window does with the item's clicks, told on standard output.
class Delegate : public StatusBarItemViewDelegate
{
public:
    void statusBarItemDidToggleStartPause() override
    {
        WDTimer &timer = WDTimer::shared();
        if (timer.isRunning())
            timer.pauseSession(platform::Date::now(), false);
        else
            timer.startSession(nullptr, platform::Date::now(), false);
        out() << (timer.isRunning() ? "started" : "paused") << Qt::endl;
    }
    void statusBarItemDidClick() override { out() << "window toggled" << Qt::endl; }
    void statusBarItemDidAbortCountdown() override { out() << "countdown aborted" << Qt::endl; }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder
            = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                      .filePath(QStringLiteral("tikora-status-bar-demo"));
    QDir().mkpath(folder);
    CoreDataManager manager(QStringLiteral("Wendro"), folder, QStringLiteral("demo.storedata"));
    DataProvider::setShared(
            std::make_unique<DataProvider>(manager.mainManagedObjectContext(), &manager));
    ModelBindings::install();
    PrefsManager &prefs = PrefsManager::shared();
    prefs.setStatusBarLabelMode(2); // the session and today's total
    prefs.setStatusBarLabelShowSeconds(true);

    platform::store::Context &context = manager.mainManagedObjectContext();
    auto *task = context.insert<Task>();
    task->setName(QStringLiteral("Writing"));
    task->setColorId(6);
    const platform::Date now = platform::Date::now();
    auto *earlier = context.insert<Session>();
    earlier->setTask(task);
    earlier->setBegin(now.addingTimeInterval(-3 * 3600));
    earlier->setEnd(now.addingTimeInterval(-2.5 * 3600));
    manager.saveChanges();
    WDTimer::shared().startSession(task, now.addingTimeInterval(-(3600 + 5 * 60)), false);

    StatusBarViewController controller(QDBusConnection::sessionBus());
    Delegate delegate;
    controller.view()->delegate = &delegate;
    QMenu menu;
    menu.addAction(controller.startPauseAction());
    menu.addSeparator();
    QObject::connect(menu.addAction(QStringLiteral("&Quit")), &QAction::triggered, &app,
                     &QApplication::quit);
    controller.setMenu(&menu);

    platform::StatusItem *item = controller.statusItem();
    const auto report = [&] {
        out() << "backend " << int(item->backend()) << " drawsLabel " << item->hostDrawsLabel()
              << " label " << controller.labelText() << Qt::endl;
    };
    report();
    QObject::connect(item, &platform::StatusItem::backendChanged, report);
    const int result = app.exec();
    WDTimer::shared().pauseSession(platform::Date::now(), false);
    ModelBindings::uninstall();
    WDTimer::resetShared();
    DataProvider::setShared(nullptr);
    return result;
}
