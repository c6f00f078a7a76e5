#pragma once

#include "activityservice/shared/AppState.h"
#include "engine/autotracking/ActivitySource.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ActivityServiceProxy;
class QDBusMessage;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;
class WendroActivityClientDelegate;

// The application's end of the activity service. It starts the service over the session bus (the
// bus activates it on the first call), receives its notices that something changed, fetches the
// changed states and keeps them by bundle identifier with the frontmost application. After every
// update it asks its delegate to evaluate the rules again (while the delegate is monitoring) and
// announces the update on the default notification centre.
//
// The client follows the owner of the service's name: when the service goes away while the client
// is connected, it is started again at once and its states are fetched afresh. Only notices whose
// sender is the name's current owner are acted on; the texts in the states are only stored.
//
// Main thread only: replies and notices arrive on the thread the client lives in.
class WendroActivityClient : public QObject, public ActivitySource
{
    Q_OBJECT
public:
    // Notification names, posted without a sender on the default centre after the update they
    // announce. The last two carry the bundle identifier under "app".
    static QString didUpdateAllStatesNotification();
    static QString didUpdateAppStateNotification();
    static QString didUpdateFrontAppNotification();

    // `busAddress` names the bus the service is on; empty for the session bus.
    explicit WendroActivityClient(QString busAddress = QString(), QObject *parent = nullptr);
    ~WendroActivityClient() override;

    // Whether the client wants to be connected: from connect() until disconnect(), or until the
    // connection turned out unusable (no bus, or the service cannot be started).
    bool connected() const override { return m_connected; }
    WendroActivityClientDelegate *delegate() const { return m_delegate; }
    void setDelegate(WendroActivityClientDelegate *delegate) override { m_delegate = delegate; }
    // The known applications' states by bundle identifier.
    const QHash<QString, AppState> &apps() const override { return m_apps; }
    // The frontmost application as the service last reported it.
    const std::optional<QString> &frontAppBundleId() const override { return m_frontAppBundleId; }

    // Connects to the service (a new connection when there is none) and asks it to start
    // monitoring.
    void connect() override;
    // Leaves the service: the connection is closed (the service drops what it kept for this
    // client), the table is emptied and no front application is known.
    void disconnect() override;
    // Ask the service to start or stop watching the applications; nothing while not connected.
    void startMonitoring() override;
    void stopMonitoring() override;

    // Fetch the states of all applications, or of one; the reply replaces what it covers.
    void fetchAllStates();
    void fetchState(const QString &bundleId);
    // Takes a new frontmost application (none for nothing); an unknown one is fetched first.
    void updateFrontApp(const std::optional<QString> &bundleId);

    // Why the last connection turned out unusable; empty while none did.
    const QString &lastFailure() const { return m_lastFailure; }

signals:
    // The connection turned out unusable: the bus went away or the service cannot be started.
    // connected() is false from now on; connect() builds a new connection. The delegate hears
    // it first (activityServiceUnreachable).
    void connectionInvalidated();

private slots:
    void onAllStatesNotice(const QDBusMessage &message);
    void onAppStateNotice(const QString &bundleId, const QDBusMessage &message);
    void onFrontAppNotice(const QString &bundleId, const QDBusMessage &message);
    void onServiceOwnerChanged(const QString &name, const QString &oldOwner,
                               const QString &newOwner);

private:
    struct Connection;

    bool openConnection();
    void closeConnection();
    bool isFromService(const QDBusMessage &message) const;
    // Runs `handle` on the reply of `watcher` unless the connection it was made on has gone.
    void whenFinished(QDBusPendingCallWatcher *watcher,
                      std::function<void(QDBusPendingCallWatcher &)> handle);
    // A failed call that says the connection is unusable ends it; other failures are ignored.
    void checkFailure(const QDBusPendingCallWatcher &watcher);
    void invalidate(const QString &reason);
    void afterUpdate();

    QString m_busAddress;
    bool m_connected = false;
    WendroActivityClientDelegate *m_delegate = nullptr;
    QHash<QString, AppState> m_apps;
    std::optional<QString> m_frontAppBundleId;
    std::unique_ptr<Connection> m_connection;
    quint64 m_connectionSerial = 0;
    QString m_lastFailure;
};
