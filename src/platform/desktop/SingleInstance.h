#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace platform {

// One running instance per user. The first instance owns a well-known name on the session bus and
// answers "Reopen" there; a later launch finds the name taken, asks the owner to reopen and is
// then expected to exit.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        Primary,    // this process owns the name now
        HandedOver, // another instance runs and was asked to reopen
        Failed,     // no session bus, or the running instance did not answer
    };
    Q_ENUM(Claim)

    static constexpr char16_t objectPath[] = u"/Application";
    static constexpr char16_t interfaceName[] = u"com.tikora.Application";

    explicit SingleInstance(const QString &serviceName,
                            const QDBusConnection &bus = QDBusConnection::sessionBus(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the name or hands over to its owner. Call once, early in main.
    Claim claim();
    bool isPrimary() const { return m_primary; }
    const QString &serviceName() const { return m_serviceName; }
    const QString &errorString() const { return m_error; }

signals:
    // Another launch asked this instance to show itself.
    void reopenRequested();

private:
    friend class SingleInstanceAdaptor;
    bool callOwner();

    QString m_serviceName;
    QDBusConnection m_bus;
    bool m_primary = false;
    QString m_error;
};

} // namespace platform
