/*
 * Keeps application states set by hand and passes changes on synchronously: show(), clear() and
 * invalidate() edit the state first, then afterUpdate() lets the delegate re-evaluate, but only
 * while it is monitoring.
 */
#include "FakeActivitySource.h"

#include "engine/autotracking/WendroActivityClientDelegate.h"

namespace autotracking::test {

void FakeActivitySource::connect()
{
    ++connectCalls;
    m_connected = true;
}

void FakeActivitySource::disconnect()
{
    ++disconnectCalls;
    m_connected = false;
    m_apps.clear();
    m_front.reset();
}

void FakeActivitySource::show(const QString &bundleId, const QString &title)
{
    AppState state(bundleId);
    state.frontWindowTitle = title;
    state.windowTitles = {title};
    m_apps.insert(bundleId, state);
    m_front = bundleId;
    afterUpdate();
}

void FakeActivitySource::clear()
{
    m_apps.clear();
    m_front.reset();
    afterUpdate();
}

void FakeActivitySource::invalidate()
{
    // Goes before clear(), whose re-evaluation would otherwise still find the source connected.
    m_connected = false;
    clear();
}

void FakeActivitySource::afterUpdate()
{
    if (m_delegate && m_delegate->activityState() == ATMActivityState::monitoring)
        m_delegate->reevaluate();
}

} // namespace autotracking::test
