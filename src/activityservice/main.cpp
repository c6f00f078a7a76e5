// TikoraActivityService: watches the user's applications and reports them to Tikora over the
// session bus. D-Bus activation starts it on the first call; it leaves once no client has been
// connected for a minute.
#include "activityservice/ServiceDelegate.h"
#include "activityservice/X11Workspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    // The service writes nothing to its standard output; messages go to standard error.
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TikoraActivityService"));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "TikoraActivityService: no session bus\n");
        return 1;
    }
    activityservice::X11Workspace workspace;
    activityservice::ServiceDelegate delegate(workspace, bus);
    QString error;
    if (!delegate.registerOnBus(&error)) {
        std::fprintf(stderr, "TikoraActivityService: %s\n", qPrintable(error));
        return 1;
    }

    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(60 * 1000);
    QObject::connect(&idle, &QTimer::timeout, &app, &QCoreApplication::quit);
    QObject::connect(&delegate, &activityservice::ServiceDelegate::clientCountChanged, &idle,
                     [&idle](int count) {
                         if (count == 0)
                             idle.start();
                         else
                             idle.stop();
                     });
    idle.start();
    return app.exec();
}
