#include "platform/desktop/UserNotifications.h"
#include "DBusCalls.h"
#include "support/PrivateBus.h"

#include <QDBusMetaType>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using platform::UserNotification;
using platform::UserNotifications;
using namespace tikora::test;
using namespace Qt::StringLiterals;

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

class UserNotificationsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(bus.isRunning()); }

    void startServer()
    {
        ASSERT_TRUE(bus.startMock(QStringLiteral("notification_daemon"), notificationsService, false));
    }

    // The arguments of every Notify call the server received, oldest first.
    QList<QVariantList> notifyCalls()
    {
        return mockMethodCalls(peer, notificationsService, path, QStringLiteral("Notify"));
    }

    bool serverEmits(const QString &name, const QVariantList &arguments)
    {
        return mockEmit(peer, notificationsService, path, notificationsService, name, QStringLiteral("us"), arguments);
    }

    // Delivers one notification and waits for the server's id.
    uint deliverOne(UserNotifications &notifications, const UserNotification &notification)
    {
        QSignalSpy delivered(&notifications, &UserNotifications::delivered);
        EXPECT_TRUE(notifications.deliver(notification));
        EXPECT_TRUE(waitFor([&] { return !delivered.isEmpty(); }));
        return delivered.isEmpty() ? 0 : delivered.constLast().at(1).toUInt();
    }

    static UserNotification dropped()
    {
        UserNotification notification;
        notification.identifier = QStringLiteral("DroppedSessionNotificationKey4_x-tikora://1");
        notification.title = QStringLiteral("Session dropped");
        notification.body = QStringLiteral(
                "Tikora dropped the last session because it is less than 30 seconds.");
        notification.actions = {{QStringLiteral("undo"), QStringLiteral("Undo")}};
        return notification;
    }

    PrivateBus bus;
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    QDBusConnection peer = bus.connect(QStringLiteral("peer"));
};

TEST_F(UserNotificationsTest, WithoutAServerDeliveryFailsWithAMessage)
{
    UserNotifications notifications(QStringLiteral("Tikora"), app);
    EXPECT_FALSE(notifications.isServiceAvailable());
    EXPECT_FALSE(notifications.deliver(dropped()));
    EXPECT_FALSE(notifications.lastError().isEmpty());
    EXPECT_FALSE(notifications.close(dropped().identifier));
}

TEST_F(UserNotificationsTest, DeliversWithActionsAndReplacesBySameIdentifier)
{
    startServer();
    UserNotifications notifications(QStringLiteral("Tikora"), app);
    ASSERT_TRUE(notifications.isServiceAvailable());

    const uint first = deliverOne(notifications, dropped());
    ASSERT_NE(first, 0u);
    UserNotification again = dropped();
    again.body = QStringLiteral("second");
    EXPECT_EQ(deliverOne(notifications, again), first);

    const QList<QVariantList> calls = notifyCalls();
    ASSERT_EQ(calls.size(), 2);
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    EXPECT_EQ(calls[0].at(0).toString(), QStringLiteral("Tikora"));
    EXPECT_EQ(calls[0].at(1).toUInt(), 0u);
    EXPECT_EQ(calls[0].at(3).toString(), QStringLiteral("Session dropped"));
    EXPECT_EQ(calls[0].at(5).toStringList(),
              (QStringList{QStringLiteral("undo"), QStringLiteral("Undo")}));
    EXPECT_EQ(calls[0].at(7).toInt(), -1);
    EXPECT_EQ(calls[1].at(1).toUInt(), first) << "the second replaces the first";
    EXPECT_EQ(calls[1].at(4).toString(), QStringLiteral("second"));
}

// Title and body are plain text, a task's name in them included: a server that reads markup in
// the body (it lists "body-markup", as GNOME Shell does) gets it escaped, one that does not gets
// it as it is; the summary is never markup. Sent raw, "<b>Q4</b>" showed in bold and a bare "&"
// could be refused.
TEST_F(UserNotificationsTest, ABodyIsEscapedForAServerThatReadsMarkup)
{
    const struct
    {
        const char *capabilities;
        QString body;
    } servers[] = {
            {"body body-markup actions",
             u"Timer started for R&amp;D &lt;b&gt;Q4&lt;/b&gt; &amp; co"_s},
            {"body actions", u"Timer started for R&D <b>Q4</b> & co"_s},
    };
    for (const auto &server : servers) {
        SCOPED_TRACE(server.capabilities);
        PrivateBus own;
        ASSERT_TRUE(own.isRunning());
        const QString parameters
                = uR"({"capabilities": "%1"})"_s.arg(QString::fromLatin1(server.capabilities));
        ASSERT_TRUE(own.startMock(u"notification_daemon"_s, notificationsService, false,
                                  {u"--parameters"_s, parameters}));
        QDBusConnection connection = own.connect(u"app"_s);
        QDBusConnection watcher = own.connect(u"peer"_s);
        UserNotifications notifications(u"Tikora"_s, connection);
        UserNotification started;
        started.identifier = u"TimerStartPause"_s;
        started.title = u"R&D <b>Q4</b>"_s;
        started.body = u"Timer started for R&D <b>Q4</b> & co"_s;
        ASSERT_NE(deliverOne(notifications, started), 0u);
        const QList<QVariantList> calls
                = mockMethodCalls(watcher, notificationsService, path, u"Notify"_s);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].at(3).toString(), started.title) << "the summary as it is";
        EXPECT_EQ(calls[0].at(4).toString().toStdString(), server.body.toStdString());
    }
}

// The server finds the application by its desktop entry and shows its icon, sent along for
// servers that find no entry; a notification with an icon or image of its own keeps it.
TEST_F(UserNotificationsTest, CarriesTheApplicationsEntryAndIcon)
{
    startServer();
    UserNotifications notifications(QStringLiteral("Tikora"), app);
    notifications.setDesktopEntry(QStringLiteral("com.tikora.macos"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    notifications.setApplicationIcon(icon);
    ASSERT_NE(deliverOne(notifications, dropped()), 0u);
    UserNotification withIcon = dropped();
    withIcon.identifier = QStringLiteral("other");
    withIcon.iconName = QStringLiteral("dialog-information");
    ASSERT_NE(deliverOne(notifications, withIcon), 0u);

    const QList<QVariantList> calls = notifyCalls();
    ASSERT_EQ(calls.size(), 2);
    const auto hintsOf = [&](int call) {
        QVariantMap hints;
        calls[call].at(6).value<QDBusArgument>() >> hints;
        return hints;
    };
    const QVariantMap first = hintsOf(0);
    EXPECT_EQ(first.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("com.tikora.macos"));
    ASSERT_TRUE(first.contains(QStringLiteral("image-data")));
    // (iiibiiay): 16 × 16, 64 bytes a row, alpha, 8 bits, 4 channels, the pixels.
    const QDBusArgument image = first.value(QStringLiteral("image-data")).value<QDBusArgument>();
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray bytes;
    image.beginStructure();
    image >> width >> height >> stride >> alpha >> bits >> channels >> bytes;
    image.endStructure();
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(stride, 64);
    EXPECT_TRUE(alpha);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(channels, 4);
    ASSERT_EQ(bytes.size(), 16 * 64);
    EXPECT_EQ(QByteArray(bytes.constData(), 4), QByteArray("\xff\x00\x00\xff", 4)); // RGBA red

    const QVariantMap second = hintsOf(1);
    EXPECT_EQ(calls[1].at(2).toString(), QStringLiteral("dialog-information"));
    EXPECT_FALSE(second.contains(QStringLiteral("image-data")));
}

TEST_F(UserNotificationsTest, ActionsAreTakenOnlyFromTheServerAndForOwnNotifications)
{
    startServer();
    UserNotifications notifications(QStringLiteral("Tikora"), app);
    QSignalSpy actions(&notifications, &UserNotifications::actionInvoked);
    const uint id = deliverOne(notifications, dropped());
    ASSERT_NE(id, 0u);

    // A stranger on the bus claims the user pressed Undo.
    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));
    QDBusMessage forged
            = QDBusMessage::createSignal(path, notificationsService, QStringLiteral("ActionInvoked"));
    forged << id << QStringLiteral("undo");
    emitAndSettle(stranger, forged);
    // The server itself, for a notification this process never delivered.
    ASSERT_TRUE(serverEmits(QStringLiteral("ActionInvoked"), {id + 100, QStringLiteral("undo")}));
    // And the real answer, which comes last.
    ASSERT_TRUE(serverEmits(QStringLiteral("ActionInvoked"), {id, QStringLiteral("open")}));

    // Signals reach the application in the order the bus sent them: once the real one is here,
    // the false ones were seen and dropped.
    ASSERT_TRUE(waitFor([&] { return !actions.isEmpty(); }));
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0].at(0).toString(), dropped().identifier);
    EXPECT_EQ(actions[0].at(1).toString(), QStringLiteral("open"));
}

TEST_F(UserNotificationsTest, CloseWithdrawsAndReportsTheNotification)
{
    startServer();
    UserNotifications notifications(QStringLiteral("Tikora"), app);
    QSignalSpy closed(&notifications, &UserNotifications::closed);
    ASSERT_NE(deliverOne(notifications, dropped()), 0u);
    EXPECT_EQ(notifications.shownIdentifiers(), QStringList{dropped().identifier});

    ASSERT_TRUE(notifications.close(dropped().identifier));
    ASSERT_TRUE(waitFor([&] { return !closed.isEmpty(); }));
    EXPECT_EQ(closed[0].at(0).toString(), dropped().identifier);
    EXPECT_TRUE(notifications.shownIdentifiers().isEmpty());
    EXPECT_FALSE(notifications.close(dropped().identifier)) << "nothing left to close";
}

TEST_F(UserNotificationsTest, ServerThatLeavesTakesItsNotificationsAlong)
{
    startServer();
    UserNotifications notifications(QStringLiteral("Tikora"), app);
    ASSERT_NE(deliverOne(notifications, dropped()), 0u);

    // Another program takes the name after the server quit: the old ids mean nothing to it.
    QDBusConnection successor = bus.connect(QStringLiteral("successor"));
    ASSERT_TRUE(callPeer(peer, notificationsService, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                         QStringLiteral("AddMethod"),
                         {QString(), QStringLiteral("Quit"), QString(), QString(),
                          QStringLiteral("import os; os._exit(0)")})
                        .type()
                == QDBusMessage::ReplyMessage);
    callPeer(peer, notificationsService, path, notificationsService, QStringLiteral("Quit"));
    ASSERT_TRUE(waitFor([&] { return !bus.hasOwner(notificationsService); }));
    ASSERT_TRUE(successor.registerService(notificationsService));
    ASSERT_TRUE(waitFor([&] { return notifications.shownIdentifiers().isEmpty(); }));
}

} // namespace
