#pragma once

#include "activityservice/shared/AppStateDictionaries.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

namespace autotracking::test {

// Stands in for the activity service on a private bus: answers from the states a test gives it,
// notes who called what, and sends the notices when told, to the client that last asked it to
// start monitoring.
class FakeActivityService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.tikora.ActivityService")
public:
    enum class Takeover { no, yes };

    // Connects to the bus at `address` and takes the service's name; with `takeover` it takes
    // the name from a running fake service, which lets it go.
    FakeActivityService(const QString &address, Takeover takeover = Takeover::no);
    // Leaves the bus: the name goes with it.
    ~FakeActivityService() override;

    bool ownsName() const;
    QString uniqueName() const { return m_connection.baseService(); }
    const QString &client() const { return m_client; }

    void notifyAllStates();
    void notifyAppState(const QString &bundleId);
    void notifyFrontApp(const QString &bundleId);

    AppStateDictionaries states;
    QString front;
    int startCalls = 0;
    int stopCalls = 0;
    int allStatesRequests = 0;
    QStringList stateRequests;

public slots:
    Q_SCRIPTABLE void startMonitoring();
    Q_SCRIPTABLE void stopMonitoring();
    Q_SCRIPTABLE AppStateDictionaries getStates(QString &frontBundleId);
    Q_SCRIPTABLE bool getStateForAppWithBundleId(const QString &bundleId, QVariantMap &state);
    Q_SCRIPTABLE int getServiceStatus(bool &accessibilityEnabled);

private:
    void send(const QString &name, const QVariantList &arguments);

    QString m_connectionName;
    QDBusConnection m_connection;
    QString m_client;
};

} // namespace autotracking::test
