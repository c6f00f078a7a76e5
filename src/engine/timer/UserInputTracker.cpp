#include "engine/timer/UserInputTracker.h"

#include "engine/timer/UserInputTrackerDelegate.h"

#include <QtGlobal>

#include <algorithm>

UserInputTracker::UserInputTracker(double timeout, std::unique_ptr<platform::IdleTimeSource> source)
    : timeout(timeout), m_source(std::move(source))
{
    Q_ASSERT(m_source);
}

UserInputTracker::~UserInputTracker()
{
    stopTracking();
    _timer.stop();
}

void UserInputTracker::startTracking()
{
    if (_timer.isActive())
        return;
    _lastActivityDate = platform::Date::now();
    installMonitors();
    _timer.stop();
    // A timeout of 0 would poll without pause; such a tracker is never armed by its owner, and
    // one check a second is then the least.
    const double interval = std::max(timeout / 60.0, 1.0);
    _timer.start(interval, true, [this] { checkIdle(); });
}

void UserInputTracker::installMonitors()
{
    if (m_listening)
        return;
    m_source->start();
    m_listening = true;
}

void UserInputTracker::stopTracking()
{
    if (!m_listening)
        return;
    m_source->stop();
    m_listening = false;
}

void UserInputTracker::checkIdle()
{
    if (!_lastActivityDate)
        return;
    const platform::Date now = platform::Date::now();
    // Input the source saw since the last check moves the last activity forward. A source that
    // cannot tell leaves it where it is, and the report waits for one that can.
    const std::optional<double> idleSeconds = m_source->idleSeconds();
    if (!idleSeconds)
        return;
    const platform::Date lastInput = now.addingTimeInterval(-*idleSeconds);
    if (lastInput > *_lastActivityDate)
        _lastActivityDate = lastInput;
    const double idle = now - *_lastActivityDate;
    if (!(timeout < idle))
        return;
    stopTracking();
    _timer.stop();
    if (delegate)
        delegate->userInputTrackerDidDetectIdle(*_lastActivityDate);
}
