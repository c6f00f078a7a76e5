/*
 * Holds the installed monitor operations, the two permission checks and the current problem text
 * in function-local statics, and forwards calls to them. The unnamed-namespace accessors return
 * references, so an installer swaps the value in place and all later calls see it. With nothing
 * installed, the state reads as off, starting and stopping do nothing, and the permission
 * questions go to the platform.
 */
#include "engine/autotracking/AutoTrackingSwitch.h"

#include "platform/NotificationCenter.h"
#include "platform/desktop/AccessibilityAccess.h"

#include <utility>

namespace {

AutoTrackingSwitch::Monitor &monitor()
{
    static AutoTrackingSwitch::Monitor installed;
    return installed;
}

std::function<bool()> &trustCheck()
{
    static std::function<bool()> check;
    return check;
}

std::function<bool()> &documentsCheck()
{
    static std::function<bool()> check;
    return check;
}

QString &currentProblem()
{
    static QString text;
    return text;
}

} // namespace

AutoTrackingSwitch::Monitor AutoTrackingSwitch::installMonitor(Monitor installed)
{
    // Passing the returned monitor back in later restores the earlier one.
    return std::exchange(monitor(), std::move(installed));
}

bool AutoTrackingSwitch::hasMonitor()
{
    // Only activityState counts here: a monitor without it reads as off, though its
    // startMonitoring and stop still run.
    return bool(monitor().activityState);
}

int AutoTrackingSwitch::activityState()
{
    return hasMonitor() ? monitor().activityState() : off;
}

void AutoTrackingSwitch::startMonitoring()
{
    if (monitor().startMonitoring)
        monitor().startMonitoring();
}

void AutoTrackingSwitch::stop()
{
    if (monitor().stop)
        monitor().stop();
}

std::function<bool()> AutoTrackingSwitch::installTrustCheck(std::function<bool()> check)
{
    return std::exchange(trustCheck(), std::move(check));
}

bool AutoTrackingSwitch::accessibilityAccessGranted()
{
    // An empty function tests false, so installing one brings back the platform's answer.
    if (trustCheck())
        return trustCheck()();
    return platform::AccessibilityAccess::isTrusted();
}

std::function<bool()> AutoTrackingSwitch::installDocumentsCheck(std::function<bool()> check)
{
    return std::exchange(documentsCheck(), std::move(check));
}

bool AutoTrackingSwitch::documentsReadable()
{
    if (documentsCheck())
        return documentsCheck()();
    return platform::AccessibilityAccess::accessibilityBusEnabled(QDBusConnection::sessionBus());
}

QString AutoTrackingSwitch::problem()
{
    return currentProblem();
}

void AutoTrackingSwitch::setProblem(const QString &text)
{
    // Null and empty QStrings compare equal, so clearing an already clear problem posts nothing.
    if (text == currentProblem())
        return;
    // Stored before posting, so an observer that calls problem() reads the new text.
    currentProblem() = text;
    platform::NotificationCenter::defaultCenter().post(problemChangedNotification());
}

QString AutoTrackingSwitch::problemChangedNotification()
{
    return QStringLiteral("AutoTrackingSwitch.problemChanged");
}
