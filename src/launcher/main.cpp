// The login-item launcher: starts Tikora at login unless it runs already.
#include "launcher/AppDelegate.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TikoraLauncher"));
    launcher::AppDelegate delegate(QDBusConnection::sessionBus());
    QTimer::singleShot(0, &delegate, &launcher::AppDelegate::applicationDidFinishLaunching);
    return QCoreApplication::exec();
}
