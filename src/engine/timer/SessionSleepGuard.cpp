#include "engine/timer/SessionSleepGuard.h"

#include "engine/PrefsManager.h"
#include "engine/timer/WDTimer.h"
#include "platform/Date.h"
#include "platform/desktop/LoginManager.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSleep, "tikora.app.sleep")

} // namespace

SessionSleepGuard::SessionSleepGuard(platform::LoginManager &loginManager, QObject *parent)
    : QObject(parent)
{
    // Direct: the login manager gives its lock back as soon as its handlers have returned.
    connect(&loginManager, &platform::LoginManager::prepareForSleep, this,
            &SessionSleepGuard::prepareForSleep, Qt::DirectConnection);
}

void SessionSleepGuard::prepareForSleep(bool goingToSleep)
{
    if (!goingToSleep)
        return;
    WDTimer &timer = WDTimer::shared();
    if (!timer.isRunning() || !(PrefsManager::shared().userIdlingTimeout() > 0))
        return;
    // The pause saves.
    timer.pauseSession(platform::Date::now(), false);
    qCInfo(lcSleep) << "paused the running session for sleep";
}
