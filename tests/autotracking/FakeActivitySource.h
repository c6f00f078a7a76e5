#pragma once

#include "engine/autotracking/ActivitySource.h"

namespace autotracking::test {

// Application states that a test sets by hand, standing in for the activity client: after each
// change the delegate re-evaluates while it monitors, as the client does after each update.
class FakeActivitySource : public ActivitySource
{
public:
    bool connected() const override { return m_connected; }
    void setDelegate(WendroActivityClientDelegate *delegate) override { m_delegate = delegate; }
    const QHash<QString, AppState> &apps() const override { return m_apps; }
    const std::optional<QString> &frontAppBundleId() const override { return m_front; }

    void connect() override;
    void disconnect() override;
    void startMonitoring() override { ++startMonitoringCalls; }
    void stopMonitoring() override { ++stopMonitoringCalls; }

    // `bundleId` comes to the front with one window called `title`.
    void show(const QString &bundleId, const QString &title);
    // No application runs.
    void clear();
    // The connection turned out unusable: no states, not connected.
    void invalidate();

    int connectCalls = 0;
    int disconnectCalls = 0;
    int startMonitoringCalls = 0;
    int stopMonitoringCalls = 0;

private:
    void afterUpdate();

    bool m_connected = false;
    WendroActivityClientDelegate *m_delegate = nullptr;
    QHash<QString, AppState> m_apps;
    std::optional<QString> m_front;
};

} // namespace autotracking::test
