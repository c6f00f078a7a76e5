/*
 * Sends notifications to the freedesktop notification server over D-Bus and reports what becomes
 * of them. deliver() hands a notification to send() at once when the current server's capabilities
 * are known; otherwise it queues it, and the reply awaited by askCapabilities() empties the queue.
 * Each successful Notify reply fills two maps, m_shown from server id to identifier and
 * m_idOfIdentifier the other way round. Incoming signals are matched against m_shown by
 * trustedSource(), and forget() drops entries when a notification closes or its server changes.
 * Notify is asynchronous, so its result arrives by signal after deliver() has returned.
 */
#include "platform/desktop/UserNotifications.h"

#include "platform/desktop/BusNameOwner.h"
#include "platform/desktop/Markup.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

#include <utility>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcNotifications, "tikora.platform.notifications")

const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString notificationsInterface = QStringLiteral("org.freedesktop.Notifications");

QString notificationsService()
{
    return QString::fromUtf16(UserNotifications::serviceName);
}

} // namespace

UserNotifications::UserNotifications(const QString &applicationName, const QDBusConnection &bus,
                                     QObject *parent)
    : QObject(parent), m_bus(bus), m_applicationName(applicationName)
{
    m_service = new BusNameOwner(notificationsService(), m_bus, this);
    connect(m_service, &BusNameOwner::ownerChanged, this, [this](const QString &newOwner) {
        // A server that went away takes its notifications with it; their ids mean nothing to the
        // next one.
        if (newOwner.isEmpty())
            qCInfo(lcNotifications) << "the notification service left the bus";
        // Ids are collected first because forget() erases from m_shown, which must not happen
        // while this loop iterates over it. Entries that the new owner itself issued are kept.
        QList<uint> gone;
        for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it)
            if (it->server != newOwner)
                gone.append(it.key());
        for (uint id : gone)
            forget(id);
    });
    // No sender in the match rule: signals from anyone arrive, and each is checked against the
    // service's owner, so that a stranger's signal is seen and dropped rather than never noticed.
    m_bus.connect(QString(), notificationsPath, notificationsInterface,
                  QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(QDBusMessage)));
    m_bus.connect(QString(), notificationsPath, notificationsInterface,
                  QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(QDBusMessage)));
}

UserNotifications::~UserNotifications() = default;

bool UserNotifications::isServiceAvailable() const
{
    if (!m_bus.isConnected())
        return false;
    if (m_service->hasOwner())
        return true;
    // No server is running, but the bus may be able to start one on the first call. This question
    // waits for the bus daemon's answer, so it is asked only when the cheaper checks have not
    // settled the matter.
    const QDBusConnectionInterface *daemon = m_bus.interface();
    if (!daemon)
        return false;
    const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(notificationsService());
}

QVariant UserNotifications::imageData(const QImage &image)
{
    // The notification protocol's raw image: width, height, row stride, alpha, bits per sample,
    // channels and the RGBA bytes, row by row.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    // RGBA8888 takes four bytes per pixel, so rows have no padding: a 24 by 24 image has a stride
    // of 96 and 2304 bytes in all.
    bytes.reserve(qsizetype(rgba.sizeInBytes()));
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(rgba.constScanLine(y)),
                     qsizetype(rgba.bytesPerLine()));
    QDBusArgument argument;
    argument.beginStructure();
    argument << rgba.width() << rgba.height() << int(rgba.bytesPerLine()) << true << 8 << 4
             << bytes;
    argument.endStructure();
    return QVariant::fromValue(argument);
}

bool UserNotifications::deliver(const UserNotification &notification)
{
    if (!isServiceAvailable()) {
        m_lastError = m_bus.isConnected() ? tr("No notification service is running.")
                                          : tr("The session bus is not reachable.");
        return false;
    }
    m_lastError.clear();
    // The body is escaped or not by what the server that will show it reads: a server that came
    // since (or the first one) is asked first, and what is delivered meanwhile waits, in order.
    if (!m_waiting.isEmpty() || m_capabilitiesServer.isEmpty()
        || m_capabilitiesServer != m_service->owner()) {
        // True means accepted here, not shown. A queue that is not empty also sends later
        // notifications this way, so none overtakes an earlier one.
        m_waiting.append(notification);
        askCapabilities();
        return true;
    }
    send(notification);
    return true;
}

void UserNotifications::askCapabilities()
{
    // One request serves everything queued while it is under way.
    if (m_askingCapabilities)
        return;
    m_askingCapabilities = true;
    const QDBusMessage call = QDBusMessage::createMethodCall(
            notificationsService(), notificationsPath, notificationsInterface,
            QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                m_askingCapabilities = false;
                const QDBusPendingReply<QStringList> reply = *finished;
                if (reply.isError()) {
                    // Its Notify will say what is wrong; meanwhile the body goes as it is.
                    qCWarning(lcNotifications)
                            << "the notification service's capabilities are unknown:"
                            << reply.error().message();
                    // Left empty so that the next deliver() asks again instead of taking the
                    // failure as an answer.
                    m_capabilitiesServer.clear();
                    m_bodyMarkup = false;
                } else {
                    // The sender of a reply is the unique name of the connection, such as ":1.42",
                    // which deliver() compares with the current owner to notice a new server.
                    m_capabilitiesServer = reply.reply().service();
                    m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
                }
                const QList<UserNotification> waiting = std::exchange(m_waiting, {});
                for (const UserNotification &notification : waiting)
                    send(notification);
            });
}

void UserNotifications::send(const UserNotification &notification)
{
    // The protocol wants one flat list of alternating keys and labels: actions (default, Open) and
    // (later, Later) become default, Open, later, Later.
    QStringList actions;
    for (const UserNotification::Action &action : notification.actions)
        actions << action.key << action.label;
    // 0 asks for a new notification; a known id makes the server replace that one on screen.
    const uint replacesId = m_idOfIdentifier.value(notification.identifier, 0);

    QDBusMessage call = QDBusMessage::createMethodCall(
            notificationsService(), notificationsPath, notificationsInterface, QStringLiteral("Notify"));
    // A copy, to which defaults are added only where the caller has not set the hint. The
    // application's image is also left out when the notification names an icon.
    QVariantMap hints = notification.hints;
    if (!m_desktopEntry.isEmpty() && !hints.contains(QStringLiteral("desktop-entry")))
        hints.insert(QStringLiteral("desktop-entry"), m_desktopEntry);
    if (notification.iconName.isEmpty() && !m_applicationIcon.isNull()
        && !hints.contains(QStringLiteral("image-data")))
        hints.insert(QStringLiteral("image-data"), imageData(m_applicationIcon));
    // The summary is never read as markup; the body is, by a server that says so.
    call << m_applicationName << replacesId << notification.iconName << notification.title
         << (m_bodyMarkup ? markupEscaped(notification.body) : notification.body) << actions
         << hints << notification.expireTimeoutMs;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // Captured by value, because the notification may be gone from the queue by the time the reply
    // arrives.
    const QString identifier = notification.identifier;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    qCWarning(lcNotifications)
                            << "notification refused:" << reply.error().message();
                    emit deliveryFailed(identifier, reply.error().message());
                    return;
                }
                const uint id = reply.value();
                const QString server = reply.reply().service();
                const uint previous = m_idOfIdentifier.value(identifier, 0);
                // When the server answers a replacement with a new id, the old entry must go, or a
                // late signal for the old id would be reported under this identifier. If the id is
                // the same, the insert below overwrites the entry.
                if (previous != 0 && previous != id)
                    m_shown.remove(previous);
                m_shown.insert(id, Shown{identifier, server});
                m_idOfIdentifier.insert(identifier, id);
                emit delivered(identifier, id);
            });
}

// Only asks the server. The entry stays in both maps until NotificationClosed arrives, so closed()
// is still emitted and shownIdentifiers() lists the notification until then. A first notification
// whose Notify is unanswered has no id yet and gives false.
bool UserNotifications::close(const QString &identifier)
{
    const uint id = m_idOfIdentifier.value(identifier, 0);
    if (id == 0)
        return false;
    QDBusMessage call
            = QDBusMessage::createMethodCall(notificationsService(), notificationsPath, notificationsInterface,
                                             QStringLiteral("CloseNotification"));
    call << id;
    m_bus.asyncCall(call);
    return true;
}

QStringList UserNotifications::shownIdentifiers() const
{
    return m_idOfIdentifier.keys();
}

const UserNotifications::Shown *UserNotifications::trustedSource(const QDBusMessage &message,
                                                                 uint id) const
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.cend())
        return nullptr; // not one of ours
    // Being the current owner is not enough: ids are numbered by each server, so id 7 from a new
    // server need not be the 7 that an earlier one issued.
    if (!m_service->isOwner(message.service()) || message.service() != it->server) {
        qCWarning(lcNotifications)
                << "ignored" << message.member() << "for notification" << id << "from"
                << message.service() << "which is not the notification service";
        return nullptr;
    }
    return &*it;
}

void UserNotifications::onActionInvoked(const QDBusMessage &message)
{
    // Signals with too few arguments are dropped before any is read.
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return;
    const uint id = args.at(0).toUInt();
    if (const Shown *shown = trustedSource(message, id))
        emit actionInvoked(shown->identifier, args.at(1).toString());
}

void UserNotifications::onNotificationClosed(const QDBusMessage &message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return;
    const uint id = args.at(0).toUInt();
    const Shown *shown = trustedSource(message, id);
    if (!shown)
        return;
    // Copied because forget() erases the entry that shown points to; the pointer must not be used
    // after that call.
    const QString identifier = shown->identifier;
    uint reason = args.at(1).toUInt();
    // Keeps the cast to CloseReason within its enumerators: a reason of 0 or 9 is reported as
    // Undefined.
    if (reason < 1 || reason > 4)
        reason = 4;
    // Forgotten before the signal, so a slot that delivers the same identifier again starts a new
    // notification instead of replacing a closed one.
    forget(id);
    emit closed(identifier, static_cast<CloseReason>(reason));
}

void UserNotifications::forget(uint id)
{
    const auto it = m_shown.find(id);
    if (it == m_shown.end())
        return;
    // The identifier may already belong to a newer id: if it now maps to 9, forgetting 7 must
    // leave that mapping alone. The entry is erased last because its identifier is still needed
    // here.
    if (m_idOfIdentifier.value(it->identifier) == id)
        m_idOfIdentifier.remove(it->identifier);
    m_shown.erase(it);
}

} // namespace platform
