#include "platform/desktop/SingleInstance.h"

#include "platform/desktop/CallServingEvents.h"
#include "platform/desktop/SingleInstanceAdaptor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLoggingCategory>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcInstance, "tikora.platform.instance")

// The running instance answers at once; a stuck one should not keep a new launch waiting long.
constexpr int reopenTimeoutMs = 5000;

} // namespace

SingleInstance::SingleInstance(const QString &serviceName, const QDBusConnection &bus,
                               QObject *parent)
    : QObject(parent), m_serviceName(serviceName), m_bus(bus)
{
    new SingleInstanceAdaptor(this);
}

SingleInstance::~SingleInstance()
{
    if (m_primary) {
        m_bus.unregisterObject(QString::fromUtf16(objectPath));
        m_bus.unregisterService(m_serviceName);
    }
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_primary)
        return Claim::Primary;
    QDBusConnectionInterface *daemon = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!daemon) {
        m_error = tr("The session bus is not reachable.");
        return Claim::Failed;
    }
    // The object first, so that a second launch never finds the name without the method.
    if (!m_bus.registerObject(QString::fromUtf16(objectPath), this,
                              QDBusConnection::ExportAdaptors)) {
        m_error = tr("The application object could not be put on the session bus.");
        return Claim::Failed;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
            = daemon->registerService(m_serviceName, QDBusConnectionInterface::DontQueueService,
                                      QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_primary = true;
        return Claim::Primary;
    }
    m_bus.unregisterObject(QString::fromUtf16(objectPath));
    if (!reply.isValid()) {
        m_error = reply.error().message();
        return Claim::Failed;
    }
    return callOwner() ? Claim::HandedOver : Claim::Failed;
}

bool SingleInstance::callOwner()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
            m_serviceName, QString::fromUtf16(objectPath), QString::fromUtf16(interfaceName),
            QStringLiteral("Reopen"));
    // Events keep flowing while waiting, so that the owner may live in this very process.
    const QDBusMessage answer = callServingEvents(m_bus, call, reopenTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        m_error = tr("The running instance did not answer: %1").arg(answer.errorMessage());
        qCWarning(lcInstance) << m_error;
        return false;
    }
    return true;
}

} // namespace platform
