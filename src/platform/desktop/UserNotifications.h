#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QDBusMessage;

namespace platform {

class BusNameOwner;

// One user notification as the application describes it.
struct UserNotification
{
    struct Action
    {
        QString key; // what actionInvoked reports; "default" is a click on the notification itself
        QString label; // the button's text
    };

    // The application's own name for the notification. Delivering another one with the same
    // identifier replaces the first on screen.
    QString identifier;
    QString title;
    QString body;
    QString iconName;
    QList<Action> actions;
    QVariantMap hints;
    int expireTimeoutMs = -1; // -1: the server decides; 0: never expires
};

// User notifications through the freedesktop notification service (org.freedesktop.Notifications
// on the session bus). Answers from the service (an action, a close) are taken only when they come
// from the connection that owns the service's name and that issued the notification they name, and
// only for notifications this object delivered: any program on the bus can emit those signals.
class UserNotifications : public QObject
{
    Q_OBJECT
public:
    enum class CloseReason { Expired = 1, Dismissed = 2, Closed = 3, Undefined = 4 };
    Q_ENUM(CloseReason)

    static constexpr char16_t serviceName[] = u"org.freedesktop.Notifications";

    explicit UserNotifications(const QString &applicationName,
                               const QDBusConnection &bus = QDBusConnection::sessionBus(),
                               QObject *parent = nullptr);
    ~UserNotifications() override;

    // What a notification that names no icon of its own shows: the application's desktop entry
    // (its id, without ".desktop"), by which the server finds the application's name and icon,
    // and the application's icon itself, sent along as image data for servers that find no
    // entry (none is installed, or it names an icon the theme lacks).
    void setDesktopEntry(const QString &desktopEntry) { m_desktopEntry = desktopEntry; }
    void setApplicationIcon(const QImage &icon) { m_applicationIcon = icon; }

    // Whether a notification server runs on the bus or can be started by it.
    bool isServiceAvailable() const;

    // Sends the notification. False, with lastError() set, when no server can take it; a server
    // that refuses it later reports through deliveryFailed. Title and body are plain text: the
    // body goes escaped to a server that reads markup in it (one that lists "body-markup" among
    // its capabilities, which are asked once of each server, before its first notification).
    bool deliver(const UserNotification &notification);
    // Withdraws a delivered notification. False when none with that identifier is on screen.
    bool close(const QString &identifier);

    const QString &lastError() const { return m_lastError; }
    // The identifiers of the notifications that are on screen as far as this object knows.
    QStringList shownIdentifiers() const;

signals:
    void delivered(const QString &identifier, uint serverId);
    void deliveryFailed(const QString &identifier, const QString &error);
    void actionInvoked(const QString &identifier, const QString &actionKey);
    void closed(const QString &identifier, platform::UserNotifications::CloseReason reason);

private slots:
    void onActionInvoked(const QDBusMessage &message);
    void onNotificationClosed(const QDBusMessage &message);

private:
    // An image as the "image-data" hint carries it, (iiibiiay).
    static QVariant imageData(const QImage &image);

    struct Shown
    {
        QString identifier;
        QString server; // the unique name of the connection that answered Notify
    };

    // Asks the server what it reads, unless that is being asked; then sends what waits.
    void askCapabilities();
    // Calls Notify for the notification, its body escaped where the server reads markup.
    void send(const UserNotification &notification);

    // The notification that `message` names, when its sender may speak for it.
    const Shown *trustedSource(const QDBusMessage &message, uint id) const;
    void forget(uint id);

    QDBusConnection m_bus;
    QString m_applicationName;
    QString m_desktopEntry;
    QImage m_applicationIcon;
    BusNameOwner *m_service = nullptr;
    QHash<uint, Shown> m_shown;
    QHash<QString, uint> m_idOfIdentifier;
    QString m_lastError;
    // The server whose capabilities are known (its unique name), and whether it reads markup in
    // a notification's body.
    QString m_capabilitiesServer;
    bool m_bodyMarkup = false;
    bool m_askingCapabilities = false;
    // Notifications delivered while the capabilities were asked for, in their order.
    QList<UserNotification> m_waiting;
};

} // namespace platform
