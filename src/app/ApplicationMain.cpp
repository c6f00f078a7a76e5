#include "app/ApplicationMain.h"

#include "app/AppDelegate.h"
#include "engine/desktop/AppBundle.h"
#include "engine/timer/StatusItemIcon.h"
#include "platform/Paths.h"
#include "platform/TerminationSignals.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/DisplayLoss.h"
#include "platform/desktop/GraphicalSession.h"
#include "platform/desktop/SingleInstance.h"
#include "ui/ErrorAlert.h"
#include "ui/ModalAbovePopups.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

namespace {

Q_LOGGING_CATEGORY(lcMain, "tikora.app")

bool hasVisibleWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *window) {
        return window->isVisible() && !window->testAttribute(Qt::WA_ShowWithoutActivating);
    });
}

} // namespace

int ApplicationMain::run(int argc, char **argv)
{
    // What the program says about its own course is for tests and debugging
    // (QT_LOGGING_RULES="tikora.*=true"); warnings always show.
    QLoggingCategory::setFilterRules(QStringLiteral("tikora.*.info=false"));
    // Without a display, one line that says so, instead of Qt's fatal error.
    if (const QString problem = platform::GraphicalSession::problem(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tikora"));
    QCoreApplication::setApplicationVersion(
            AppBundle::infoDictionary()
                    .value(QStringLiteral("CFBundleShortVersionString"))
                    .toString());
    QGuiApplication::setDesktopFileName(QString::fromUtf16(platform::paths::applicationIdentifier));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tikora"));
    // A tray application: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(StatusItemIcon::applicationIcon())));

    // From here on a logout or a `kill` goes through the quit path, once the loop runs.
    platform::TerminationSignals termination;

    // Errors are shown to the user from before the settings and the store are read.
    ErrorAlert::install();
    // A question shown while a popup (a popover, a menu) is up comes above it and takes input.
    ModalAbovePopups::install();
    platform::UserDefaults::standard().presentLoadProblem();

    // One instance per user: a second launch hands over to the first and ends.
    platform::SingleInstance instance(QString::fromUtf16(platform::paths::applicationIdentifier));
    switch (instance.claim()) {
    case platform::SingleInstance::Claim::Primary:
        break;
    case platform::SingleInstance::Claim::HandedOver:
        qCInfo(lcMain) << "Tikora runs already; it was asked to show itself";
        return 0;
    case platform::SingleInstance::Claim::Failed:
        // The store's lock still keeps a second instance away from the data.
        qCWarning(lcMain).noquote() << "no single-instance check:" << instance.errorString();
        break;
    }

    AppDelegate::Options options;
    options.arguments = QCoreApplication::arguments();
    AppDelegate delegate(options);
    QObject::connect(&termination, &platform::TerminationSignals::received, &delegate,
                     &AppDelegate::terminateOnSignal);
    QObject::connect(&instance, &platform::SingleInstance::reopenRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(hasVisibleWindows()); });
    // Whatever else ends the loop (the session manager) still runs the quit path.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::runQuitSequence);
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             delegate.applicationDidBecomeActive();
                     });

    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    // Set once the application is up (see DisplayLoss), taken away before the delegate goes.
    platform::DisplayLoss::setHandler([&delegate] { delegate.saveAsTheDisplayGoes(); });
    const int status = QApplication::exec();
    platform::DisplayLoss::setHandler({});
    return status;
}
