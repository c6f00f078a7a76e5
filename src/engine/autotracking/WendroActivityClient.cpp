#include "engine/autotracking/WendroActivityClient.h"

#include "ActivityServiceProxy.h"
#include "activityservice/shared/ActivityServiceNames.h"
#include "activityservice/shared/AppStateDictionaries.h"
#include "engine/autotracking/WendroActivityClientDelegate.h"
#include "platform/NotificationCenter.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <atomic>

namespace {

const QString appKey = QStringLiteral("app");

// Each connection gets a name of its own: a closed connection's name is never reused, so nothing
// of an old connection can be mistaken for the new one.
QString newConnectionName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("tikora-activity-client-%1").arg(++counter);
}

// Errors after which calling again cannot help: the bus is gone, or the service is not installed
// or does not start.
bool isPermanentFailure(const QDBusError &error)
{
    const QString name = error.name();
    return error.type() == QDBusError::Disconnected || error.type() == QDBusError::ServiceUnknown
            || name.startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn."));
}

std::optional<QString> identifierOrNone(const QString &bundleId)
{
    return bundleId.isEmpty() ? std::nullopt : std::optional<QString>(bundleId);
}

} // namespace

// One connection to the bus with the service's proxy and the owner of its name.
struct WendroActivityClient::Connection
{
    QString name;
    QDBusConnection bus{QString()};
    std::unique_ptr<ActivityServiceProxy> service;
    std::unique_ptr<QDBusServiceWatcher> watcher;
    QString owner; // the service name's owner, empty while nobody owns it
    quint64 serial = 0;
};

QString WendroActivityClient::didUpdateAllStatesNotification()
{
    return QStringLiteral("WendroActivityClient.didUpdateAllStates");
}

QString WendroActivityClient::didUpdateAppStateNotification()
{
    return QStringLiteral("WendroActivityClient.didUpdateAppState");
}

QString WendroActivityClient::didUpdateFrontAppNotification()
{
    return QStringLiteral("WendroActivityClient.didUpdateFrontApp");
}

WendroActivityClient::WendroActivityClient(QString busAddress, QObject *parent)
    : QObject(parent), m_busAddress(std::move(busAddress))
{
    registerActivityServiceTypes();
}

WendroActivityClient::~WendroActivityClient()
{
    disconnect();
}

void WendroActivityClient::connect()
{
    m_lastFailure.clear();
    if (!m_connection && !openConnection()) {
        invalidate(QStringLiteral("no session bus"));
        return;
    }
    m_connected = true;
    startMonitoring();
    // The notices bring the states; this call only shows whether the service can be reached (a
    // reply-less call never says so).
    whenFinished(new QDBusPendingCallWatcher(m_connection->service->getServiceStatus(), this),
                 [this](QDBusPendingCallWatcher &watcher) { checkFailure(watcher); });
}

void WendroActivityClient::disconnect()
{
    m_connected = false;
    closeConnection();
    m_apps.clear();
    m_frontAppBundleId.reset();
}

void WendroActivityClient::startMonitoring()
{
    if (m_connection)
        m_connection->service->startMonitoring();
}

void WendroActivityClient::stopMonitoring()
{
    if (m_connection)
        m_connection->service->stopMonitoring();
}

void WendroActivityClient::fetchAllStates()
{
    if (!m_connection)
        return;
    QDBusPendingReply<AppStateDictionaries, QString> call = m_connection->service->getStates();
    whenFinished(new QDBusPendingCallWatcher(call, this), [this](QDBusPendingCallWatcher &watcher) {
        const QDBusPendingReply<AppStateDictionaries, QString> reply = watcher;
        if (reply.isError()) {
            checkFailure(watcher);
            return;
        }
        const AppStateDictionaries states = reply.argumentAt<0>();
        QHash<QString, AppState> apps;
        for (auto it = states.cbegin(); it != states.cend(); ++it) {
            if (std::optional<AppState> state = AppState::fromDictionary(it.value()))
                apps.insert(it.key(), std::move(*state));
        }
        m_apps = std::move(apps);
        m_frontAppBundleId = identifierOrNone(reply.argumentAt<1>());
        afterUpdate();
        platform::NotificationCenter::defaultCenter().post(didUpdateAllStatesNotification());
    });
}

void WendroActivityClient::fetchState(const QString &bundleId)
{
    if (!m_connection)
        return;
    QDBusPendingReply<bool, QVariantMap> call
            = m_connection->service->getStateForAppWithBundleId(bundleId);
    whenFinished(new QDBusPendingCallWatcher(call, this),
                 [this, bundleId](QDBusPendingCallWatcher &watcher) {
                     const QDBusPendingReply<bool, QVariantMap> reply = watcher;
                     if (reply.isError()) {
                         checkFailure(watcher);
                         return;
                     }
                     std::optional<AppState> state;
                     if (reply.argumentAt<0>())
                         state = AppState::fromDictionary(reply.argumentAt<1>());
                     if (state)
                         m_apps.insert(state->bundleId, *state);
                     else
                         m_apps.remove(bundleId);
                     afterUpdate();
                     platform::NotificationCenter::defaultCenter().post(
                             didUpdateAppStateNotification(), nullptr, {{appKey, bundleId}});
                 });
}

void WendroActivityClient::updateFrontApp(const std::optional<QString> &bundleId)
{
    m_frontAppBundleId = bundleId;
    if (!bundleId)
        return;
    if (!m_apps.contains(*bundleId)) {
        fetchState(*bundleId);
        return;
    }
    afterUpdate();
    platform::NotificationCenter::defaultCenter().post(didUpdateFrontAppNotification(), nullptr,
                                                       {{appKey, *bundleId}});
}

void WendroActivityClient::onAllStatesNotice(const QDBusMessage &message)
{
    if (isFromService(message))
        fetchAllStates();
}

void WendroActivityClient::onAppStateNotice(const QString &bundleId, const QDBusMessage &message)
{
    if (isFromService(message))
        fetchState(bundleId);
}

void WendroActivityClient::onFrontAppNotice(const QString &bundleId, const QDBusMessage &message)
{
    if (isFromService(message))
        updateFrontApp(identifierOrNone(bundleId));
}

void WendroActivityClient::onServiceOwnerChanged(const QString &, const QString &,
                                                 const QString &newOwner)
{
    if (!m_connection)
        return;
    m_connection->owner = newOwner;
    if (!m_connected)
        return;
    // The service went away (it crashed or was ended): start it again at once. The states are
    // kept until the new service's notices bring its own.
    if (newOwner.isEmpty())
        connect();
    else
        startMonitoring(); // a new instance knows nothing of this client yet
}

bool WendroActivityClient::openConnection()
{
    auto connection = std::make_unique<Connection>();
    connection->name = newConnectionName();
    connection->serial = ++m_connectionSerial;
    connection->bus = m_busAddress.isEmpty()
            ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection->name)
            : QDBusConnection::connectToBus(m_busAddress, connection->name);
    if (!connection->bus.isConnected()) {
        QDBusConnection::disconnectFromBus(connection->name);
        return false;
    }
    const QString service = activityservice::serviceName();
    // Watch the owner before asking for it, so that no change falls between the two.
    connection->watcher = std::make_unique<QDBusServiceWatcher>(
            service, connection->bus, QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(connection->watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
                     &WendroActivityClient::onServiceOwnerChanged);
    const QDBusReply<QString> owner = connection->bus.interface()->serviceOwner(service);
    connection->owner = owner.isValid() ? owner.value() : QString();

    const QString path = activityservice::objectPath();
    const QString interface = activityservice::interfaceName();
    QDBusConnection &bus = connection->bus;
    bus.connect(service, path, interface, QStringLiteral("activityServiceDidUpdateAllStates"), this,
                SLOT(onAllStatesNotice(QDBusMessage)));
    bus.connect(service, path, interface,
                QStringLiteral("activityServiceDidUpdateStateForAppWithBundleId"), this,
                SLOT(onAppStateNotice(QString, QDBusMessage)));
    bus.connect(service, path, interface,
                QStringLiteral("activityServiceDidUpdateFrontAppWithBundleId"), this,
                SLOT(onFrontAppNotice(QString, QDBusMessage)));
    connection->service = std::make_unique<ActivityServiceProxy>(service, path, bus);
    // Replies come back within this time or count as lost; a lost reply changes nothing.
    connection->service->setTimeout(10000);
    m_connection = std::move(connection);
    return true;
}

void WendroActivityClient::closeConnection()
{
    if (!m_connection)
        return;
    std::unique_ptr<Connection> connection = std::move(m_connection);
    connection->watcher.reset();
    const QString service = activityservice::serviceName();
    const QString path = activityservice::objectPath();
    const QString interface = activityservice::interfaceName();
    QDBusConnection &bus = connection->bus;
    bus.disconnect(service, path, interface, QStringLiteral("activityServiceDidUpdateAllStates"),
                   this, SLOT(onAllStatesNotice(QDBusMessage)));
    bus.disconnect(service, path, interface,
                   QStringLiteral("activityServiceDidUpdateStateForAppWithBundleId"), this,
                   SLOT(onAppStateNotice(QString, QDBusMessage)));
    bus.disconnect(service, path, interface,
                   QStringLiteral("activityServiceDidUpdateFrontAppWithBundleId"), this,
                   SLOT(onFrontAppNotice(QString, QDBusMessage)));
    connection->service.reset();
    // Closing the connection is how the service learns that this client has gone.
    const QString name = connection->name;
    connection.reset();
    QDBusConnection::disconnectFromBus(name);
}

bool WendroActivityClient::isFromService(const QDBusMessage &message) const
{
    return m_connection && !m_connection->owner.isEmpty()
            && message.service() == m_connection->owner;
}

void WendroActivityClient::whenFinished(QDBusPendingCallWatcher *watcher,
                                        std::function<void(QDBusPendingCallWatcher &)> handle)
{
    const quint64 serial = m_connection ? m_connection->serial : 0;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [this, serial, handle = std::move(handle)](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         // A reply to a connection that has been closed since is not news.
                         if (m_connection && m_connection->serial == serial)
                             handle(*finished);
                     });
}

void WendroActivityClient::checkFailure(const QDBusPendingCallWatcher &watcher)
{
    if (watcher.isError() && isPermanentFailure(watcher.error()))
        invalidate(watcher.error().message().isEmpty() ? watcher.error().name()
                                                       : watcher.error().message());
}

void WendroActivityClient::invalidate(const QString &reason)
{
    m_lastFailure = reason;
    const bool hadStates = !m_apps.isEmpty() || m_frontAppBundleId;
    m_connected = false;
    closeConnection();
    // States that nothing will refresh any more must not keep rules matching.
    m_apps.clear();
    m_frontAppBundleId.reset();
    if (hadStates) {
        afterUpdate();
        platform::NotificationCenter::defaultCenter().post(didUpdateAllStatesNotification());
    }
    if (m_delegate)
        m_delegate->activityServiceUnreachable(reason);
    emit connectionInvalidated();
}

void WendroActivityClient::afterUpdate()
{
    if (m_delegate && m_delegate->activityState() == ATMActivityState::monitoring)
        m_delegate->reevaluate();
}
