/*
 * Turns the reason why a service is unavailable into a translated sentence and logs it.
 * reportOnce() takes its wording from text() and records what was logged in a set shared by the
 * whole process, not kept per object.
 */
#include "platform/desktop/ServiceAvailability.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcX11Services, "tikora.platform.x11")
} // namespace

ServiceAvailability ServiceAvailability::unavailable(Reason reason, const QString &detail)
{
    return ServiceAvailability(reason, detail);
}

QString ServiceAvailability::text() const
{
    const char *context = "platform::ServiceAvailability";
    switch (m_reason) {
    case Reason::Available:
        return QString();
    case Reason::WaylandSession:
        return QCoreApplication::translate(
                context,
                "The session runs on Wayland, which lets no application read the input or keys "
                "of other applications.");
    case Reason::NoDisplay:
        return QCoreApplication::translate(
                context, "No X display is set (the DISPLAY environment variable is empty).");
    case Reason::DisplayUnreachable:
        return QCoreApplication::translate(context, "The X display %1 cannot be opened.")
                .arg(m_detail);
    case Reason::ExtensionMissing:
        return QCoreApplication::translate(context, "The X server lacks the %1 extension.")
                .arg(m_detail);
    case Reason::ConnectionLost:
        return QCoreApplication::translate(context, "The connection to the X display %1 was lost.")
                .arg(m_detail);
    }
    // The switch has no default, which lets the compiler warn about an unhandled reason; this
    // return covers values outside the enumerators.
    return QString();
}

void ServiceAvailability::reportOnce(const char *service) const
{
    if (isAvailable())
        return;
    static QMutex mutex;
    static QSet<QString> reported;
    // The detail is not part of the key. Service "idle" with NoDisplay gives "idle/2", and a later
    // report with the same pair stays silent even if its detail differs.
    const QString key = QString::fromLatin1(service) + u'/' + QString::number(int(m_reason));
    {
        // One lock covers both the check and the insertion, so two threads cannot both find the
        // key absent.
        QMutexLocker lock(&mutex);
        if (reported.contains(key))
            return;
        reported.insert(key);
    }
    qCWarning(lcX11Services).noquote() << service << "unavailable:" << text();
}

} // namespace platform
