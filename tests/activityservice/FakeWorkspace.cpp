#include "FakeWorkspace.h"

namespace activityservice::test {

class FakeWorkspace::Element final : public ApplicationElement
{
public:
    Element(FakeWorkspace &workspace, QString bundleId)
        : m_workspace(workspace), m_bundleId(std::move(bundleId))
    { }
    std::optional<WindowReading> focusedWindow() override
    {
        m_workspace.reads.append({m_bundleId, platform::Clock::current().now()});
        return m_workspace.m_apps[m_bundleId].focused;
    }
    std::optional<QList<WindowReading>> windows() override
    {
        return m_workspace.m_apps[m_bundleId].windows;
    }
    std::optional<QString> browserUrl(const QString &) override
    {
        return m_workspace.m_apps[m_bundleId].address;
    }

private:
    FakeWorkspace &m_workspace;
    QString m_bundleId;
};

class FakeWorkspace::Observer final : public ApplicationObserver
{
public:
    Observer(FakeWorkspace &workspace, QString bundleId,
             std::function<void(AppNotification)> callback)
        : bundleId(std::move(bundleId)), callback(std::move(callback)), m_workspace(workspace)
    {
        m_workspace.m_observers.append(this);
    }
    ~Observer() override { m_workspace.m_observers.removeOne(this); }
    QString bundleId;
    std::function<void(AppNotification)> callback;

private:
    FakeWorkspace &m_workspace;
};

QList<RunningApplication> FakeWorkspace::runningApplications()
{
    QList<RunningApplication> running;
    for (const QString &bundleId : std::as_const(m_order))
        running.append({bundleId, m_apps[bundleId].regular, bundleId == m_active});
    return running;
}

std::unique_ptr<ApplicationElement> FakeWorkspace::applicationElement(const QString &bundleId)
{
    if (!m_order.contains(bundleId))
        return nullptr;
    return std::make_unique<Element>(*this, bundleId);
}

std::unique_ptr<ApplicationObserver>
FakeWorkspace::observe(const QString &bundleId, std::function<void(AppNotification)> callback)
{
    if (!m_apps[bundleId].canObserve)
        return nullptr;
    return std::make_unique<Observer>(*this, bundleId, std::move(callback));
}

void FakeWorkspace::addListener(WorkspaceListener *listener)
{
    m_listeners.append(listener);
}

void FakeWorkspace::removeListener(WorkspaceListener *listener)
{
    m_listeners.removeOne(listener);
}

int FakeWorkspace::observerCount() const
{
    return static_cast<int>(m_observers.size());
}

void FakeWorkspace::launch(const QString &bundleId, App app, bool announce)
{
    m_order.append(bundleId);
    m_apps[bundleId] = std::move(app);
    if (!announce)
        return;
    for (WorkspaceListener *listener : QList(m_listeners))
        listener->workspaceDidLaunchApplication(bundleId);
}

void FakeWorkspace::terminate(const QString &bundleId)
{
    m_order.removeAll(bundleId);
    if (m_active == bundleId)
        m_active.clear();
    for (WorkspaceListener *listener : QList(m_listeners))
        listener->workspaceDidTerminateApplication(bundleId);
}

void FakeWorkspace::activate(const QString &bundleId)
{
    m_active = bundleId;
    for (WorkspaceListener *listener : QList(m_listeners))
        listener->workspaceDidActivateApplication(bundleId);
}

void FakeWorkspace::notify(const QString &bundleId, AppNotification notification)
{
    for (Observer *observer : QList(m_observers))
        if (observer->bundleId == bundleId)
            observer->callback(notification);
}

} // namespace activityservice::test
