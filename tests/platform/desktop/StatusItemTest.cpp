#include "platform/desktop/StatusItem.h"
#include "DBusCalls.h"
#include "FakeStatusNotifierWatcher.h"
#include "platform/desktop/StatusNotifierItem.h"
#include "platform/desktop/StatusNotifierTypes.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using platform::StatusItem;
using platform::StatusNotifierIconPixmap;
using platform::StatusNotifierIconPixmapList;
using platform::StatusNotifierItem;
using platform::StatusNotifierToolTip;
using namespace tikora::test;

namespace {

QImage squareIcon(QColor colour)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(8, 8, 48, 48, colour);
    return image;
}

// The item with a fake watcher on a private bus; `host` reads the item as a panel would.
class StatusItemTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(bus.isRunning()); }

    std::unique_ptr<FakeStatusNotifierWatcher> startWatcher(bool hostRegistered = true)
    {
        auto watcher = std::make_unique<FakeStatusNotifierWatcher>(host, hostRegistered);
        EXPECT_TRUE(watcher->start());
        return watcher;
    }

    std::unique_ptr<StatusItem> shownItem()
    {
        auto item = std::make_unique<StatusItem>(QStringLiteral("com.tikora.macos"), app);
        EXPECT_TRUE(
                waitFor([&] { return item->backend() == StatusItem::Backend::StatusNotifier; }));
        return item;
    }

    QVariant property(const StatusItem &item, const QString &name)
    {
        return peerProperty(host, item.statusNotifierItem()->serviceName(), itemPath, itemInterface,
                            name);
    }

    QDBusMessage call(const StatusItem &item, const QString &method, const QVariantList &arguments)
    {
        return callPeer(host, item.statusNotifierItem()->serviceName(), itemPath, itemInterface,
                        method, arguments);
    }

    // Everything the item sent so far has reached the host: the host's next call is answered
    // after those signals, in order, and their delivery is then processed.
    void settle(const StatusItem &item)
    {
        property(item, QStringLiteral("Id"));
        QCoreApplication::processEvents();
    }

    PrivateBus bus;
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    QDBusConnection host = bus.connect(QStringLiteral("host"));
};

TEST_F(StatusItemTest, RegistersWithTheWatcherAndShowsItsProperties)
{
    const auto watcher = startWatcher();
    const auto item = shownItem();
    ASSERT_EQ(watcher->registrations().size(), 1);
    EXPECT_EQ(watcher->registrations()[0].sender, app.baseService());
    EXPECT_EQ(watcher->registrations()[0].service, item->statusNotifierItem()->serviceName());

    QMenu menu;
    menu.addAction(QStringLiteral("&Start"));
    item->setTitle(QStringLiteral("Tikora"));
    // The description, the task's name, is read as markup by the hosts: sent escaped, so that
    // it shows as it is; the title is plain text.
    item->setToolTip(QStringLiteral("Writing — 1:05:09"), QStringLiteral("R&D <b>Q4</b> & co"));
    item->setLabel(QStringLiteral("1:05:09"), QStringLiteral("00:00:00"));
    item->setIcon(squareIcon(QColor(255, 0, 0)));
    item->setMenu(&menu);

    EXPECT_EQ(property(*item, QStringLiteral("Id")).toString(), QStringLiteral("com.tikora.macos"));
    EXPECT_EQ(property(*item, QStringLiteral("Category")).toString(),
              QStringLiteral("ApplicationStatus"));
    EXPECT_EQ(property(*item, QStringLiteral("Title")).toString(), QStringLiteral("Tikora"));
    EXPECT_EQ(property(*item, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    EXPECT_FALSE(property(*item, QStringLiteral("ItemIsMenu")).toBool());
    EXPECT_EQ(property(*item, QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
              QStringLiteral("/MenuBar"));
    EXPECT_EQ(property(*item, QStringLiteral("XAyatanaLabel")).toString(),
              QStringLiteral("1:05:09"));
    EXPECT_EQ(property(*item, QStringLiteral("XAyatanaLabelGuide")).toString(),
              QStringLiteral("00:00:00"));

    const auto toolTip
            = qdbus_cast<StatusNotifierToolTip>(property(*item, QStringLiteral("ToolTip")));
    EXPECT_EQ(toolTip.title, QStringLiteral("Writing — 1:05:09"));
    EXPECT_EQ(toolTip.description, QStringLiteral("R&amp;D &lt;b&gt;Q4&lt;/b&gt; &amp; co"));

    const auto pixmaps = qdbus_cast<StatusNotifierIconPixmapList>(
            property(*item, QStringLiteral("IconPixmap")));
    QList<int> sizes;
    for (const StatusNotifierIconPixmap &pixmap : pixmaps) {
        EXPECT_EQ(pixmap.width, pixmap.height);
        EXPECT_EQ(pixmap.bytes.size(), pixmap.width * pixmap.height * 4);
        sizes << pixmap.width;
    }
    EXPECT_EQ(sizes, (QList<int>{16, 22, 24, 32, 48, 64}));
    // ARGB in network byte order: alpha first, then red.
    const StatusNotifierIconPixmap &largest = pixmaps.constLast();
    const qsizetype centre = (32 * 64 + 32) * 4;
    EXPECT_EQ(QByteArray(largest.bytes.constData() + centre, 4), QByteArray("\xff\xff\x00\x00", 4));
    EXPECT_EQ(QByteArray(largest.bytes.constData(), 4), QByteArray(4, '\0'))
            << "transparent corner";
}

// Pictures drawn at some sizes are published as drawn; the other usual sizes come from the nearest
// larger picture, so that a panel at twice the scale (32 pixels on GNOME) gets the one drawn for
// it.
TEST_F(StatusItemTest, PublishesPicturesDrawnAtTheirSizesAndScalesTheRestFromTheNearestLarger)
{
    const auto watcher = startWatcher();
    const auto item = shownItem();
    const auto drawn = [](int size, QColor colour) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    };
    item->setIcon(QList<QImage>{drawn(64, Qt::blue), drawn(32, Qt::red)});
    settle(*item);

    const auto pixmaps = qdbus_cast<StatusNotifierIconPixmapList>(
            property(*item, QStringLiteral("IconPixmap")));
    const struct
    {
        int size;
        QRgb colour;
    } expected[] = {{16, qRgb(255, 0, 0)}, {22, qRgb(255, 0, 0)}, {24, qRgb(255, 0, 0)},
                    {32, qRgb(255, 0, 0)}, {48, qRgb(0, 0, 255)}, {64, qRgb(0, 0, 255)}};
    ASSERT_EQ(pixmaps.size(), std::size(expected));
    for (qsizetype i = 0; i < pixmaps.size(); ++i) {
        const QImage image = pixmaps[i].toImage();
        EXPECT_EQ(image.size(), QSize(expected[i].size, expected[i].size));
        EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), expected[i].colour)
                << expected[i].size;
    }
}

TEST_F(StatusItemTest, ChangeSignalsGoOutOnlyForRealChanges)
{
    const auto watcher = startWatcher();
    const auto item = shownItem();
    item->setLabel(QStringLiteral("0:04"), QStringLiteral("00:00"));
    item->setIcon(squareIcon(Qt::red));
    item->setToolTip(QStringLiteral("0:04"));
    item->setTitle(QStringLiteral("Tikora"));
    SignalRecorder signals_(
            host, item->statusNotifierItem()->serviceName(), itemPath, itemInterface,
            {QStringLiteral("NewTitle"), QStringLiteral("NewIcon"), QStringLiteral("NewToolTip"),
             QStringLiteral("NewStatus"), QStringLiteral("XAyatanaNewLabel")});
    settle(*item);
    signals_.clear();

    // A tick that changes nothing sends nothing.
    item->setLabel(QStringLiteral("0:04"), QStringLiteral("00:00"));
    item->setIcon(squareIcon(Qt::red));
    item->setToolTip(QStringLiteral("0:04"));
    item->setTitle(QStringLiteral("Tikora"));
    item->setNeedsAttention(false);
    settle(*item);
    EXPECT_TRUE(signals_.members().isEmpty()) << qPrintable(signals_.members().join(u','));

    // A tick that moves the minute changes the label and the tool tip, and nothing else.
    item->setLabel(QStringLiteral("0:05"), QStringLiteral("00:00"));
    item->setIcon(squareIcon(Qt::red));
    item->setToolTip(QStringLiteral("0:05"));
    settle(*item);
    EXPECT_EQ(signals_.members(),
              (QStringList{QStringLiteral("XAyatanaNewLabel"), QStringLiteral("NewToolTip")}));
    ASSERT_FALSE(signals_.messages().isEmpty());
    EXPECT_EQ(signals_.messages()[0].arguments(),
              (QVariantList{QStringLiteral("0:05"), QStringLiteral("00:00")}));
    signals_.clear();

    item->setIcon(squareIcon(Qt::green));
    item->setTitle(QStringLiteral("Tikora — paused"));
    item->setNeedsAttention(true);
    settle(*item);
    EXPECT_EQ(signals_.members(),
              (QStringList{QStringLiteral("NewIcon"), QStringLiteral("NewTitle"),
                           QStringLiteral("NewStatus")}));
    EXPECT_EQ(signals_.messages().constLast().arguments(),
              QVariantList{QStringLiteral("NeedsAttention")});
}

TEST_F(StatusItemTest, ClicksAndScrollsAreSurfacedWithTheirPosition)
{
    const auto watcher = startWatcher();
    const auto item = shownItem();
    QSignalSpy activated(item.get(), &StatusItem::activated);
    QSignalSpy secondary(item.get(), &StatusItem::secondaryActivated);
    QSignalSpy context(item.get(), &StatusItem::contextMenuRequested);
    QSignalSpy scrolled(item.get(), &StatusItem::scrolled);

    EXPECT_EQ(call(*item, QStringLiteral("Activate"), {10, 20}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(call(*item, QStringLiteral("SecondaryActivate"), {30, 40}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(call(*item, QStringLiteral("ContextMenu"), {50, 60}).type(),
              QDBusMessage::ReplyMessage);
    call(*item, QStringLiteral("Scroll"), {-120, QStringLiteral("vertical")});
    call(*item, QStringLiteral("Scroll"), {3, QStringLiteral("Horizontal")});

    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0].at(0).toPoint(), QPoint(10, 20));
    ASSERT_EQ(secondary.size(), 1);
    EXPECT_EQ(secondary[0].at(0).toPoint(), QPoint(30, 40));
    ASSERT_EQ(context.size(), 1);
    EXPECT_EQ(context[0].at(0).toPoint(), QPoint(50, 60));
    ASSERT_EQ(scrolled.size(), 2);
    EXPECT_EQ(scrolled[0].at(0).toInt(), -120);
    EXPECT_EQ(scrolled[0].at(1).value<Qt::Orientation>(), Qt::Vertical);
    EXPECT_EQ(scrolled[1].at(1).value<Qt::Orientation>(), Qt::Horizontal);
}

TEST_F(StatusItemTest, FollowsWatchersThatComeAndGo)
{
    StatusItem item(QStringLiteral("com.tikora.macos"), app);
    QSignalSpy changes(&item, &StatusItem::backendChanged);
    // Offscreen there is no XEmbed tray either: nothing shows the item, and the caller knows.
    EXPECT_EQ(item.backend(), StatusItem::Backend::None);
    EXPECT_FALSE(item.isShown());

    auto watcher = startWatcher();
    ASSERT_TRUE(waitFor([&] { return item.backend() == StatusItem::Backend::StatusNotifier; }));
    EXPECT_EQ(watcher->registrations().size(), 1);

    watcher.reset();
    ASSERT_TRUE(waitFor([&] { return item.backend() == StatusItem::Backend::None; }));

    // A panel restarted: the new watcher gets the item again.
    QDBusConnection restarted = bus.connect(QStringLiteral("restarted"));
    FakeStatusNotifierWatcher second(restarted);
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(waitFor([&] { return item.backend() == StatusItem::Backend::StatusNotifier; }));
    EXPECT_EQ(second.registrations().size(), 1);
    EXPECT_EQ(changes.size(), 3);
}

// A host that gives up on the item while it is still here (it could not read it in time) gets it
// again, under each way watchers name items; another item dropped changes nothing.
TEST_F(StatusItemTest, RegistersAgainWhenTheWatcherDropsTheItem)
{
    const auto watcher = startWatcher();
    const std::unique_ptr<StatusItem> item = shownItem();
    const QString service = item->statusNotifierItem()->serviceName();
    struct Case
    {
        QString id;
        bool ours;
    };
    // Another item's drop comes first: a drop of its own would be answered soonest then.
    const Case cases[] = {
            {QStringLiteral("org.kde.StatusNotifierItem-1-1"), false},
            {service, true},                             // GNOME's AppIndicator extension
            {service + itemPath, true},                  // KDE
            {app.baseService() + u'@' + itemPath, true}, // by the connection and the path
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        QSignalSpy backends(item.get(), &StatusItem::backendChanged);
        QSignalSpy registrations(watcher.get(),
                                 &FakeStatusNotifierWatcher::StatusNotifierItemRegistered);
        watcher->dropItem(c.ours ? service : QString(), c.id);
        if (!c.ours) {
            // The item neither leaves the tray nor registers again, for well past the half
            // second after which it registers again when the drop was its own.
            EXPECT_FALSE(
                    waitFor([&] { return !backends.isEmpty() || !registrations.isEmpty(); }, 2000))
                    << backends.size() << " changes of the back end, " << registrations.size()
                    << " registrations";
            EXPECT_EQ(item->backend(), StatusItem::Backend::StatusNotifier);
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return item->backend() == StatusItem::Backend::None; }));
        ASSERT_TRUE(waitFor([&] { return item->backend() == StatusItem::Backend::StatusNotifier; },
                            10000));
        ASSERT_EQ(watcher->registrations().size(), 1);
        EXPECT_EQ(watcher->registrations()[0].service, service);
    }
}

TEST_F(StatusItemTest, WaitsForAHostBeforeCountingAsShown)
{
    const auto watcher = startWatcher(false);
    StatusItem item(QStringLiteral("com.tikora.macos"), app);
    ASSERT_TRUE(waitFor([&] { return watcher->registrations().size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return !item.statusNotifierItem()->isPending(); }));
    EXPECT_EQ(item.backend(), StatusItem::Backend::None);

    watcher->setHostRegistered(true);
    ASSERT_TRUE(waitFor([&] { return item.backend() == StatusItem::Backend::StatusNotifier; }));
}

TEST_F(StatusItemTest, KnowsWhetherTheHostDrawsTheLabel)
{
    {
        // A watcher of its own, as KDE Plasma's: no label.
        const auto watcher = startWatcher();
        const auto item = shownItem();
        EXPECT_FALSE(item->hostDrawsLabel());
    }
    // GNOME Shell runs the watcher itself (the AppIndicator extension), and draws the label.
    ASSERT_TRUE(host.registerService(QStringLiteral("org.gnome.Shell")));
    const auto watcher = startWatcher();
    const auto item = shownItem();
    EXPECT_TRUE(item->hostDrawsLabel());
}

} // namespace
