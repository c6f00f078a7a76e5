/*
 * Keeps one lazily created timer that points to the current session and tells observers when
 * another session takes its place.
 */
#include "app/WDTimer.h"

#include "model/DataProvider.h"
#include "model/Session.h"

#include <QtGlobal>

#include <memory>

namespace {

std::unique_ptr<WDTimer> &sharedInstance()
{
    static std::unique_ptr<WDTimer> instance;
    return instance;
}

} // namespace

WDTimer &WDTimer::shared()
{
    auto &instance = sharedInstance();
    if (!instance) {
        // qFatal ends the program, so the data provider has to be set before the first call of
        // shared().
        if (!DataProvider::shared())
            qFatal("WDTimer: created before the shared data provider was set");
        instance.reset(new WDTimer);
    }
    return *instance;
}

void WDTimer::resetShared()
{
    sharedInstance().reset();
}

void WDTimer::setCurrentSession(Session *session)
{
    // Setting the same session again notifies no one.
    if (m_currentSession != session)
        changeValueForKey("currentSession", [&] { m_currentSession = session; });
}

platform::Observable *WDTimer::observableValueForKey(std::string_view key) const
{
    return key == "currentSession" ? m_currentSession : nullptr;
}
