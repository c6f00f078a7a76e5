/*
 * Exports a QMenu over D-Bus and checks what a tray host would see and cause. The fixture holds
 * both ends in one process: the exporter answers on one connection, while the tests call it and
 * record its signals on another, with the event loop running during each call. Tests usually read
 * the layout first, since it supplies the item ids that later clicks, queries and expected updates
 * refer to. Changes to the QMenu are then made directly, and settle gives their announcements time
 * to arrive.
 */
#include "platform/desktop/DBusMenuExporter.h"
#include "DBusCalls.h"
#include "FakeStatusNotifierWatcher.h"
#include "platform/desktop/DBusMenuTypes.h"
#include "support/PrivateBus.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

using platform::DBusMenuExporter;
using platform::DBusMenuItemList;
using platform::DBusMenuLayoutItem;
using namespace tikora::test;

namespace {

const QString menuPath = QStringLiteral("/MenuBar");

// Qt marks a mnemonic with an ampersand, dbusmenu with an underscore, so literal ones must be
// escaped the other way round. In the last row the first two ampersands make a literal one and the
// third marks the x, giving an ampersand, an underscore and x. A lone ampersand at the end marks
// nothing and is dropped.
TEST(DBusMenuMnemonicTest, QtMnemonicsBecomeUnderscores)
{
    const struct
    {
        const char *qt;
        const char *dbusmenu;
    } cases[] = {
            {"&Open", "_Open"},
            {"Save && Quit", "Save & Quit"},
            {"snake_case", "snake__case"},
            {"Show &Timer", "Show _Timer"},
            {"Trailing&", "Trailing"},
            {"&&&x", "&_x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DBusMenuExporter::convertMnemonic(QString::fromUtf8(c.qt)),
                  QString::fromUtf8(c.dbusmenu))
                << c.qt;
}

// The tray menu of a time tracker, exported on a private bus and read back by a host.
class DBusMenuExporterTest : public ::testing::Test
{
protected:
    // Makes six top-level items, which the tests address by position: 0 start, 1 separator, 2 the
    // checked window item, 3 the disabled reports, 4 the hidden debug item, 5 the submenu. Adding
    // an item in between shifts these indexes.
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        start = menu.addAction(QStringLiteral("&Start Timer"));
        menu.addSeparator();
        showWindow = menu.addAction(QStringLiteral("Show Timer &Window"));
        showWindow->setCheckable(true);
        showWindow->setChecked(true);
        reports = menu.addAction(QStringLiteral("Reports"));
        reports->setEnabled(false);
        debug = menu.addAction(QStringLiteral("Debug"));
        debug->setVisible(false);
        more = menu.addMenu(QStringLiteral("&More"));
        nested = more->addAction(QStringLiteral("snake_case && co"));
        // An action group is exclusive by default, which is why its two checkable actions are
        // expected as radio items and not as check marks.
        auto *group = new QActionGroup(&menu);
        for (const char *mode : {"Session", "Today"}) {
            QAction *action = more->addAction(QString::fromLatin1(mode));
            action->setCheckable(true);
            group->addAction(action);
        }
        // Created once the menu is filled, so the actions above belong to the layout it starts
        // with rather than to later changes.
        exporter = std::make_unique<DBusMenuExporter>(menuPath, &menu, app);
        ASSERT_TRUE(exporter->isExported());
    }

    QDBusMessage call(const QString &method, const QVariantList &arguments)
    {
        return callPeer(host, app.baseService(), menuPath, menuInterface, method, arguments);
    }

    // By default asks for the whole tree: parent 0 is the root, depth -1 sets no limit and an
    // empty name list asks for all properties. It also stores the reply's revision in the fixture,
    // so a test that needs that number must call this first. After an error reply it records a
    // failure and returns a default item.
    DBusMenuLayoutItem layout(int parent = 0, int depth = -1, const QStringList &names = {})
    {
        const QDBusMessage reply = call(QStringLiteral("GetLayout"), {parent, depth, names});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
        if (reply.arguments().size() < 2)
            return {};
        revision = reply.arguments().at(0).toUInt();
        return qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1));
    }

    void click(int id)
    {
        // The argument types must match the method's signature: an int id, a string, a variant and
        // an unsigned timestamp, hence 0u and the QDBusVariant wrapper.
        call(QStringLiteral("Event"),
             {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    }

    // Waits for pending announcements without a fixed delay. The bus keeps the order of messages
    // from one sender, so a signal the exporter sent before its answer has reached the host
    // connection when the call returns; the extra pass handles events still queued in this
    // process. This also makes it usable for checking that no signal came.
    void settle()
    {
        call(QStringLiteral("AboutToShow"), {0});
        QCoreApplication::processEvents();
    }

    // Order matters: the connections are made from the bus during construction, and the exporter,
    // declared after the menu and the connections, is destroyed before them.
    PrivateBus bus;
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    QDBusConnection host = bus.connect(QStringLiteral("host"));
    QMenu menu;
    QMenu *more = nullptr;
    QAction *start = nullptr, *showWindow = nullptr, *reports = nullptr, *debug = nullptr,
            *nested = nullptr;
    std::unique_ptr<DBusMenuExporter> exporter;
    uint revision = 0;
};

TEST_F(DBusMenuExporterTest, LayoutShowsTheMenuAsAHostDrawsIt)
{
    const DBusMenuLayoutItem root = layout();
    EXPECT_EQ(root.id, 0);
    EXPECT_EQ(root.properties.value(QStringLiteral("children-display")).toString(),
              QStringLiteral("submenu"));
    // The separator and the hidden item count too; a hidden item is sent with visible set to false
    // rather than left out.
    ASSERT_EQ(root.children.size(), 6);
    const auto &items = root.children;

    // Comparing the whole map shows that properties at their default, such as enabled and visible,
    // are not sent.
    EXPECT_EQ(items[0].properties,
              (QVariantMap{{QStringLiteral("label"), QStringLiteral("_Start Timer")}}));
    EXPECT_EQ(items[1].properties,
              (QVariantMap{{QStringLiteral("type"), QStringLiteral("separator")}}));
    EXPECT_EQ(items[2].properties.value(QStringLiteral("toggle-type")).toString(),
              QStringLiteral("checkmark"));
    EXPECT_EQ(items[2].properties.value(QStringLiteral("toggle-state")).toInt(), 1);
    // Compared as a QVariant because a missing property would also turn into false through
    // toBool().
    EXPECT_EQ(items[3].properties.value(QStringLiteral("enabled")), QVariant(false));
    EXPECT_EQ(items[4].properties.value(QStringLiteral("visible")), QVariant(false));
    EXPECT_EQ(items[5].properties.value(QStringLiteral("children-display")).toString(),
              QStringLiteral("submenu"));
    ASSERT_EQ(items[5].children.size(), 3);
    EXPECT_EQ(items[5].children[0].properties.value(QStringLiteral("label")).toString(),
              QStringLiteral("snake__case & co"));
    EXPECT_EQ(items[5].children[1].properties.value(QStringLiteral("toggle-type")).toString(),
              QStringLiteral("radio"));
    EXPECT_EQ(items[5].children[1].properties.value(QStringLiteral("toggle-state")).toInt(), 0);

    // Ids are stable and distinct, so that later events and updates name the same items.
    QSet<int> ids{root.id};
    for (const auto &item : items)
        ids.insert(item.id);
    // Six items and the root; a repeated id would make the set smaller.
    EXPECT_EQ(ids.size(), 7);
    EXPECT_EQ(layout().children[0].id, items[0].id);

    // Depth and property names narrow the answer.
    EXPECT_TRUE(layout(0, 0).children.isEmpty());
    // One level below the submenu with just the label requested: the toggle properties seen above
    // must be absent from the exact map compared below.
    const DBusMenuLayoutItem sub = layout(items[5].id, 1, {QStringLiteral("label")});
    ASSERT_EQ(sub.children.size(), 3);
    EXPECT_EQ(sub.children[1].properties,
              (QVariantMap{{QStringLiteral("label"), QStringLiteral("Session")}}));
}

TEST_F(DBusMenuExporterTest, SinglePropertiesAndGroupsAreAnswered)
{
    const DBusMenuLayoutItem root = layout();
    const int startId = root.children[0].id;
    const int reportsId = root.children[3].id;

    const QDBusMessage label
            = call(QStringLiteral("GetProperty"), {startId, QStringLiteral("label")});
    ASSERT_EQ(label.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(label.arguments().constFirst().value<QDBusVariant>().variant().toString(),
              QStringLiteral("_Start Timer"));

    // The list is wrapped as a QList<int> so that it is sent as an array of integers, not as an
    // array of variants. An id that does not exist is skipped here, while the calls for a single
    // item further down answer it with an error.
    const QDBusMessage group
            = call(QStringLiteral("GetGroupProperties"),
                   {QVariant::fromValue(QList<int>{startId, reportsId, 9999}), QStringList{}});
    ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << qPrintable(group.errorMessage());
    const auto items = qdbus_cast<DBusMenuItemList>(group.arguments().constFirst());
    ASSERT_EQ(items.size(), 2) << "an unknown id is left out";
    EXPECT_EQ(items[1].properties.value(QStringLiteral("enabled")), QVariant(false));

    EXPECT_EQ(call(QStringLiteral("GetProperty"), {9999, QStringLiteral("label")}).type(),
              QDBusMessage::ErrorMessage);
    EXPECT_EQ(call(QStringLiteral("GetLayout"), {9999, -1, QStringList{}}).type(),
              QDBusMessage::ErrorMessage);
}

TEST_F(DBusMenuExporterTest, ClickTriggersTheActionAndUpdatesItsCheckMark)
{
    const DBusMenuLayoutItem root = layout();
    // Recording starts before the clicks, so an update sent right after the action is triggered is
    // not missed.
    SignalRecorder updates(
            host, app.baseService(), menuPath, menuInterface,
            {QStringLiteral("ItemsPropertiesUpdated"), QStringLiteral("LayoutUpdated")});
    QSignalSpy started(start, &QAction::triggered);
    QSignalSpy toggled(showWindow, &QAction::triggered);
    QSignalSpy disabled(reports, &QAction::triggered);

    click(root.children[3].id); // disabled: nothing happens
    click(root.children[0].id);
    ASSERT_TRUE(waitFor([&] { return !started.isEmpty(); }));
    // The click on the disabled item was sent and answered before the one on the start item, so
    // its effect would have shown by now.
    EXPECT_TRUE(disabled.isEmpty());

    click(root.children[2].id);
    ASSERT_TRUE(waitFor([&] { return !toggled.isEmpty(); }));
    EXPECT_FALSE(showWindow->isChecked());
    ASSERT_TRUE(waitFor([&] { return !updates.messages().isEmpty(); }));
    // The start item has no check mark, so its click adds no update; the one signal belongs to the
    // window item, and a changed check mark does not count as a changed layout.
    ASSERT_EQ(updates.members(), QStringList{QStringLiteral("ItemsPropertiesUpdated")});
    const auto updated = qdbus_cast<DBusMenuItemList>(updates.messages()[0].arguments().at(0));
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated[0].id, root.children[2].id);
    // The unchecked state is sent as an explicit 0, not as a removed property, and the unchanged
    // label is not repeated.
    EXPECT_EQ(updated[0].properties, (QVariantMap{{QStringLiteral("toggle-state"), 0}}));
}

TEST_F(DBusMenuExporterTest, ChangesAreAnnouncedOnceAndOnlyWhenReal)
{
    const DBusMenuLayoutItem root = layout();
    // Taken after layout(), which fills in revision; the check at the end counts from here.
    const uint first = revision;
    SignalRecorder updates(
            host, app.baseService(), menuPath, menuInterface,
            {QStringLiteral("ItemsPropertiesUpdated"), QStringLiteral("LayoutUpdated")});

    start->setText(QStringLiteral("&Start Timer")); // the same text
    settle();
    EXPECT_TRUE(updates.messages().isEmpty());

    start->setText(QStringLiteral("&Pause Timer"));
    reports->setEnabled(true);
    settle();
    ASSERT_EQ(updates.members(), QStringList{QStringLiteral("ItemsPropertiesUpdated")});
    auto updated = qdbus_cast<DBusMenuItemList>(updates.messages()[0].arguments().at(0));
    ASSERT_EQ(updated.size(), 1) << "a property back at its default is a removal, not an update";
    EXPECT_EQ(updated[0].properties,
              (QVariantMap{{QStringLiteral("label"), QStringLiteral("_Pause Timer")}}));
    // The second argument lists removed properties by item. Enabling the reports item brings
    // enabled back to its default of true, so its name appears here and no value is sent.
    const auto removed = qdbus_cast<QList<platform::DBusMenuItemKeys>>(
            updates.messages()[0].arguments().at(1));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0].id, root.children[3].id);
    EXPECT_EQ(removed[0].properties, QStringList{QStringLiteral("enabled")});
    // Drops the property update, so the next check sees just the signals caused by the additions.
    updates.clear();

    menu.addAction(QStringLiteral("Quit"));
    menu.addAction(QStringLiteral("About"));
    settle();
    ASSERT_EQ(updates.members(), QStringList{QStringLiteral("LayoutUpdated")})
            << "two additions, one announcement";
    // One step for both additions together; it also shows that the property update before them
    // left the revision alone.
    EXPECT_EQ(updates.messages()[0].arguments().at(0).toUInt(), first + 1);
    // The parent whose children changed: 0, the root, as both actions were added to the top-level
    // menu.
    EXPECT_EQ(updates.messages()[0].arguments().at(1).toInt(), 0);
    EXPECT_EQ(layout().children.size(), 8);
}

TEST_F(DBusMenuExporterTest, AboutToShowLetsTheApplicationRefreshTheMenu)
{
    layout();
    // Nothing changed since the layout was read, so the host is told that it need not fetch it
    // again.
    EXPECT_FALSE(call(QStringLiteral("AboutToShow"), {0}).arguments().constFirst().toBool());

    // Adds its item while the menu still has its original six, so showing the menu again does not
    // add another. The change happens during the call, which must then answer true.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [this] {
        if (menu.actions().size() == 6)
            menu.addAction(QStringLiteral("Recent task"));
    });
    EXPECT_TRUE(call(QStringLiteral("AboutToShow"), {0}).arguments().constFirst().toBool());
    EXPECT_EQ(layout().children.size(), 7);
    EXPECT_EQ(call(QStringLiteral("AboutToShow"), {9999}).type(), QDBusMessage::ErrorMessage);
}

} // namespace
