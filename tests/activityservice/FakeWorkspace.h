#pragma once

#include "activityservice/WendroActivityClientProtocol.h"
#include "activityservice/Workspace.h"
#include "platform/Clock.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace activityservice::test {

// One application of the fake workspace.
struct FakeApp
{
    bool regular = true;
    std::optional<WindowReading> focused = WindowReading{};
    std::optional<QList<WindowReading>> windows = QList<WindowReading>{};
    std::optional<QString> address;
    bool canObserve = true;
};

// A workspace whose applications and windows a test sets by hand. Every read of an application's
// windows is logged with the time it happened, so tests can see when and how often reads come.
class FakeWorkspace final : public Workspace
{
public:
    using App = FakeApp;

    QList<RunningApplication> runningApplications() override;
    std::unique_ptr<ApplicationElement> applicationElement(const QString &bundleId) override;
    std::unique_ptr<ApplicationObserver>
    observe(const QString &bundleId, std::function<void(AppNotification)> callback) override;
    void addListener(WorkspaceListener *listener) override;
    void removeListener(WorkspaceListener *listener) override;
    ActivityServiceStatus status() const override { return ActivityServiceStatus::available; }
    bool accessibilityEnabled() const override { return true; }

    // Changes the test makes, each announced as the real workspace would.
    void launch(const QString &bundleId, App app = {}, bool announce = true);
    void terminate(const QString &bundleId);
    void activate(const QString &bundleId);
    void notify(const QString &bundleId,
                AppNotification notification = AppNotification::focusedWindowChanged);
    App &app(const QString &bundleId) { return m_apps[bundleId]; }
    int listenerCount() const { return static_cast<int>(m_listeners.size()); }
    int observerCount() const;

    struct Read
    {
        QString bundleId;
        platform::Date at;
    };
    QList<Read> reads;

private:
    class Element;
    class Observer;

    QStringList m_order;
    QMap<QString, App> m_apps;
    QString m_active;
    QList<WorkspaceListener *> m_listeners;
    QList<Observer *> m_observers;
};

// A client that writes down the notices it gets.
class RecordingClient final : public WendroActivityClientProtocol
{
public:
    void activityServiceDidUpdateAllStates() override { notices.append(QStringLiteral("all")); }
    void activityServiceDidUpdateStateForAppWithBundleId(const QString &bundleId) override
    {
        notices.append(QStringLiteral("state:") + bundleId);
    }
    void activityServiceDidUpdateFrontAppWithBundleId(const QString &bundleId) override
    {
        notices.append(QStringLiteral("front:") + bundleId);
    }
    QStringList notices;
};

} // namespace activityservice::test
