#include "XClient.h"
#include "XServer.h"

#include "platform/desktop/GlobalShortcuts.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using platform::GlobalShortcuts;
using platform::KeyboardShortcut;
using tikora::test::waitUntil;
using tikora::test::XClient;
namespace keysym = tikora::test::keysym;
using tikora::test::XServer;
using Status = GlobalShortcuts::Result::Status;

namespace {

constexpr uint16_t controlMask = XCB_MOD_MASK_CONTROL;
constexpr uint16_t altMask = XCB_MOD_MASK_1; // Alt_L in Xvfb's default keymap
constexpr uint16_t numLockMask = XCB_MOD_MASK_2;
constexpr uint8_t badAccess = 10;

const KeyboardShortcut ctrlAltT(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
const KeyboardShortcut ctrlAltK(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
const QString toggle = QStringLiteral("shortcut");
const QString startPause = QStringLiteral("start/pause");

class GlobalShortcutsOnX : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
        ASSERT_TRUE(other.isConnected());
        ASSERT_TRUE(shortcuts.availability().isAvailable());
    }

    // Every activation up to a final tap of the sentinel key (F8, the start/pause shortcut):
    // activations arrive in the order of the keys, so once the sentinel's has arrived, any
    // that the keys before it caused have too.
    QStringList activationsUpToSentinel(QSignalSpy &spy)
    {
        other.tap(keysym::f8);
        EXPECT_TRUE(waitUntil(
                [&] { return !spy.isEmpty() && spy.constLast().at(0).toString() == startPause; }));
        QStringList actions;
        for (const QList<QVariant> &arguments : spy)
            actions << arguments.at(0).toString();
        return actions;
    }

    void registerSentinel()
    {
        ASSERT_TRUE(shortcuts.setShortcut(startPause, KeyboardShortcut(Qt::Key_F8, Qt::NoModifier))
                            .ok());
    }

    XServer server;
    XClient other{server.display()};
    GlobalShortcuts shortcuts{server.x11Display()};
};

struct LockCase
{
    const char *name;
    uint32_t lockKey; // toggled on before typing the shortcut; 0 for none
};

class GlobalShortcutsLocks : public GlobalShortcutsOnX, public testing::WithParamInterface<LockCase>
{
};

// The typed shortcut reaches its action whatever lock keys are on.
TEST_P(GlobalShortcutsLocks, typedShortcutActivatesItsAction)
{
    QSignalSpy activated(&shortcuts, &GlobalShortcuts::activated);
    ASSERT_TRUE(shortcuts.setShortcut(toggle, ctrlAltT).ok());
    registerSentinel();
    if (GetParam().lockKey != 0)
        other.tap(GetParam().lockKey);

    other.typeChord({keysym::controlL}, keysym::t); // not a shortcut of ours
    other.typeChord({keysym::controlL, keysym::altL}, keysym::t);
    EXPECT_EQ(activationsUpToSentinel(activated), (QStringList{toggle, startPause}));
}

INSTANTIATE_TEST_SUITE_P(Locks, GlobalShortcutsLocks,
                         testing::Values(LockCase{"none", 0}, LockCase{"numLock", keysym::numLock},
                                         LockCase{"capsLock", keysym::capsLock}),
                         [](const auto &test) { return std::string(test.param.name); });

// A key held down repeats, but the action runs once per press. (The X server's own key
// repeat starts after 660 ms; there is no clock of the server's to advance.)
TEST_F(GlobalShortcutsOnX, heldShortcutActivatesOnce)
{
    QSignalSpy activated(&shortcuts, &GlobalShortcuts::activated);
    ASSERT_TRUE(shortcuts.setShortcut(toggle, ctrlAltT).ok());
    registerSentinel();
    other.keyDown(keysym::controlL);
    other.keyDown(keysym::altL);
    other.keyDown(keysym::t);
    waitUntil([] { return false; }, std::chrono::milliseconds(1200));
    other.keyUp(keysym::t);
    other.keyUp(keysym::altL);
    other.keyUp(keysym::controlL);
    EXPECT_EQ(activationsUpToSentinel(activated), (QStringList{toggle, startPause}));
}

// A shortcut that another client holds is refused with a message naming it; the action
// keeps the shortcut it had.
TEST_F(GlobalShortcutsOnX, shortcutHeldElsewhereIsRefusedByName)
{
    ASSERT_EQ(other.grabKey(keysym::k, controlMask | altMask), 0);
    ASSERT_TRUE(shortcuts.setShortcut(toggle, ctrlAltT).ok());

    const GlobalShortcuts::Result result = shortcuts.setShortcut(toggle, ctrlAltK);
    EXPECT_EQ(result.status, Status::InUseElsewhere);
    EXPECT_TRUE(result.message.contains(ctrlAltK.toString())) << result.message.toStdString();
    EXPECT_EQ(shortcuts.shortcut(toggle), ctrlAltT);

    QSignalSpy activated(&shortcuts, &GlobalShortcuts::activated);
    other.typeChord({keysym::controlL, keysym::altL}, keysym::t);
    EXPECT_TRUE(waitUntil([&] { return activated.count() == 1; }));
}

// While we hold a shortcut, no other client can grab it, with or without Num Lock; once
// released (removed, replaced, or the object gone), it is free again.
TEST_F(GlobalShortcutsOnX, grabsAreHeldUntilReleased)
{
    ASSERT_TRUE(shortcuts.setShortcut(toggle, ctrlAltT).ok());
    EXPECT_EQ(other.grabKey(keysym::t, controlMask | altMask), badAccess);
    EXPECT_EQ(other.grabKey(keysym::t, controlMask | altMask | numLockMask), badAccess);
    EXPECT_EQ(other.grabKey(keysym::t, controlMask | altMask | XCB_MOD_MASK_LOCK), badAccess);

    ASSERT_TRUE(shortcuts.setShortcut(toggle, ctrlAltK).ok());
    EXPECT_EQ(other.grabKey(keysym::t, controlMask | altMask), 0);
    EXPECT_EQ(other.grabKey(keysym::k, controlMask | altMask), badAccess);

    EXPECT_EQ(shortcuts.setShortcut(toggle, KeyboardShortcut()).status, Status::Released);
    EXPECT_EQ(other.grabKey(keysym::k, controlMask | altMask), 0);

    {
        GlobalShortcuts another(server.x11Display());
        ASSERT_TRUE(another.setShortcut(toggle, KeyboardShortcut(Qt::Key_F8, Qt::NoModifier)).ok());
        EXPECT_EQ(other.grabKey(keysym::f8, 0), badAccess);
    }
    EXPECT_EQ(other.grabKey(keysym::f8, 0), 0);
}

// A released shortcut is free for another client as soon as the release returns: the other
// client's grab may reach the server first. Many rounds, as the order is up to the server.
TEST_F(GlobalShortcutsOnX, releasedShortcutIsFreeAtOnce)
{
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(shortcuts.setShortcut(toggle, ctrlAltK).ok());
        ASSERT_EQ(shortcuts.setShortcut(toggle, KeyboardShortcut()).status, Status::Released);
        ASSERT_EQ(other.grabKey(keysym::k, controlMask | altMask), 0);
        other.ungrabKey(keysym::k, controlMask | altMask);
    }
}

TEST_F(GlobalShortcutsOnX, refusesShortcutsThatCannotBeGlobal)
{
    const GlobalShortcuts::Result plain
            = shortcuts.setShortcut(toggle, KeyboardShortcut(Qt::Key_T, Qt::ShiftModifier));
    EXPECT_EQ(plain.status, Status::NotGlobal);
    EXPECT_TRUE(plain.message.contains(QStringLiteral("Shift+T")));

    ASSERT_TRUE(shortcuts.setShortcut(toggle, ctrlAltT).ok());
    const GlobalShortcuts::Result twice = shortcuts.setShortcut(startPause, ctrlAltT);
    EXPECT_EQ(twice.status, Status::UsedByAnotherAction);
    EXPECT_TRUE(shortcuts.shortcut(startPause).isEmpty());

    const GlobalShortcuts::Result noKey = shortcuts.setShortcut(
            startPause, KeyboardShortcut(Qt::Key_Launch9, Qt::ControlModifier));
    EXPECT_EQ(noKey.status, Status::NoSuchKey);
}

TEST(GlobalShortcuts, unavailableWithoutAnX11Session)
{
    GlobalShortcuts shortcuts(platform::X11Display(QStringLiteral(":0"), true));
    EXPECT_EQ(shortcuts.availability().reason(),
              platform::ServiceAvailability::Reason::WaylandSession);
    const GlobalShortcuts::Result result = shortcuts.setShortcut(toggle, ctrlAltT);
    EXPECT_EQ(result.status, Status::Unavailable);
    EXPECT_FALSE(result.message.isEmpty());
    // Releasing needs no server.
    EXPECT_TRUE(shortcuts.setShortcut(toggle, KeyboardShortcut()).ok());
}

} // namespace
