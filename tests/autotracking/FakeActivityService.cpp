/*
 * Plays the activity service on a bus: it claims the service's name on a connection of its own,
 * answers calls from the fields a test fills in, and records the requests. A client has to call
 * startMonitoring first, because the notify methods send their signals to that caller. The signals
 * say only what changed; the states themselves go out through the get calls.
 */
#include "FakeActivityService.h"

#include "activityservice/shared/ActivityServiceNames.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <atomic>

namespace autotracking::test {

namespace {

// Qt shares connections by name, so each fake needs its own name to be a separate peer on the bus.
QString newConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("fake-activity-service-%1").arg(++counter);
}

} // namespace

FakeActivityService::FakeActivityService(const QString &address, Takeover takeover)
    : m_connectionName(newConnectionName()),
      m_connection(QDBusConnection::connectToBus(address, m_connectionName))
{
    registerActivityServiceTypes();
    // The object is registered before the name is claimed, so whoever sees the name finds the
    // object there.
    m_connection.registerObject(activityservice::objectPath(), this,
                                QDBusConnection::ExportScriptableSlots);
    m_connection.interface()->registerService(
            activityservice::serviceName(),
            takeover == Takeover::yes ? QDBusConnectionInterface::ReplaceExistingService
                                      : QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::AllowReplacement);
}

FakeActivityService::~FakeActivityService()
{
    m_connection.unregisterObject(activityservice::objectPath());
    // Drops this object's reference first; Qt closes a connection only once no reference is left.
    m_connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FakeActivityService::ownsName() const
{
    return m_connection.interface()->serviceOwner(activityservice::serviceName()).value()
            == uniqueName();
}

void FakeActivityService::notifyAllStates()
{
    send(QStringLiteral("activityServiceDidUpdateAllStates"), {});
}

void FakeActivityService::notifyAppState(const QString &bundleId)
{
    send(QStringLiteral("activityServiceDidUpdateStateForAppWithBundleId"), {bundleId});
}

void FakeActivityService::notifyFrontApp(const QString &bundleId)
{
    send(QStringLiteral("activityServiceDidUpdateFrontAppWithBundleId"), {bundleId});
}

void FakeActivityService::startMonitoring()
{
    ++startCalls;
    // The caller's bus name; a later caller replaces it.
    m_client = message().service();
}

void FakeActivityService::stopMonitoring()
{
    ++stopCalls;
}

AppStateDictionaries FakeActivityService::getStates(QString &frontBundleId)
{
    ++allStatesRequests;
    frontBundleId = front;
    return states;
}

bool FakeActivityService::getStateForAppWithBundleId(const QString &bundleId, QVariantMap &state)
{
    // Recorded before the lookup, so requests for unknown applications are listed too.
    stateRequests.append(bundleId);
    const auto it = states.constFind(bundleId);
    if (it == states.cend())
        return false;
    state = *it;
    return true;
}

int FakeActivityService::getServiceStatus(bool &accessibilityEnabled)
{
    accessibilityEnabled = true;
    return 0;
}

// The signal is addressed to m_client alone, not broadcast.
void FakeActivityService::send(const QString &name, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createTargetedSignal(
            m_client, activityservice::objectPath(), activityservice::interfaceName(), name);
    signal.setArguments(arguments);
    m_connection.send(signal);
}

} // namespace autotracking::test
