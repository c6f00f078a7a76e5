/*
 * Checks the widget that records a shortcut: a click starts recording, and the next suitable key
 * press, a cancel, a clear or a refusal ends it. The fixture tests begin with Ctrl+Alt+T set and
 * recording already on, send key events straight to the widget, and read the outcome from its
 * text, its shortcut and two signal spies. The last test runs on a real X server, where the
 * recorder competes with a global grab of the same keys.
 */
#include "XClient.h"
#include "XServer.h"

#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/ShortcutRecorder.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using platform::KeyboardShortcut;
using platform::ShortcutRecorder;

namespace {

const KeyboardShortcut ctrlAltT(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
const KeyboardShortcut metaF5(Qt::Key_F5, Qt::MetaModifier);

class ShortcutRecorderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        recorder.setShortcut(ctrlAltT);
        recorder.show();
        recorder.activateWindow();
        // A click toggles recording, so a test that clicks again without ending it first cancels
        // it.
        QTest::mouseClick(&recorder, Qt::LeftButton);
        ASSERT_TRUE(recorder.isRecording());
    }

    // Sends one event with exactly the modifiers given, so that a test can reproduce X11's state
    // from before the key.
    void sendKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(type, key, modifiers);
        QCoreApplication::sendEvent(&recorder, &event);
    }

    // Declared before the spies, which connect to it while the fixture is being built. They are
    // therefore already listening when SetUp() calls setShortcut(), yet later tests count no
    // change from it: only recording reports one.
    ShortcutRecorder recorder;
    QSignalSpy changed{&recorder, &ShortcutRecorder::shortcutChanged};
    QSignalSpy refused{&recorder, &ShortcutRecorder::shortcutRefused};
};

TEST_F(ShortcutRecorderTest, showsTheShortcutAndAsksForOneWhileRecording)
{
    EXPECT_EQ(recorder.text(), QStringLiteral("Type Shortcut"));
    // The modifiers held so far, with the key still to come. X11 reports the state before
    // each key, so a modifier's own press does not carry it yet.
    sendKey(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    // The event carries only Ctrl, so the Alt in the text has to come from the pressed key itself.
    sendKey(QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier);
    EXPECT_EQ(recorder.text(), QStringLiteral("Ctrl+Alt+…"));
    // The reverse on release: the event still carries Alt, and the recorder has to take it away.
    sendKey(QEvent::KeyRelease, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(recorder.text(), QStringLiteral("Ctrl+…"));
}

TEST_F(ShortcutRecorderTest, recordsTheNextKeyWithModifiers)
{
    QTest::keyClick(&recorder, Qt::Key_F5, Qt::MetaModifier);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.shortcut(), metaF5);
    EXPECT_EQ(recorder.text(), metaF5.toString());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<KeyboardShortcut>(), metaF5);
}

TEST_F(ShortcutRecorderTest, escapeCancelsAndKeepsTheShortcut)
{
    QTest::keyClick(&recorder, Qt::Key_Escape);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.shortcut(), ctrlAltT);
    EXPECT_EQ(recorder.text(), ctrlAltT.toString());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ShortcutRecorderTest, backspaceAndDeleteClear)
{
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        // Puts a shortcut back so that the second key also has something to clear.
        recorder.setShortcut(ctrlAltT);
        changed.clear();
        // In the first pass recording is still on from SetUp(), and a click would cancel it. In
        // the second pass the first key has ended it, so a click is needed.
        if (!recorder.isRecording())
            QTest::mouseClick(&recorder, Qt::LeftButton);
        QTest::keyClick(&recorder, key);
        EXPECT_FALSE(recorder.isRecording());
        EXPECT_TRUE(recorder.shortcut().isEmpty());
        EXPECT_EQ(recorder.text(), QStringLiteral("Record Shortcut"));
        ASSERT_EQ(changed.count(), 1);
        EXPECT_TRUE(changed.at(0).at(0).value<KeyboardShortcut>().isEmpty());
    }
}

// A lone key would be taken from every application: the recorder waits for a modifier.
TEST_F(ShortcutRecorderTest, aKeyWithoutModifierIsNotTaken)
{
    QTest::keyClick(&recorder, Qt::Key_T);
    // Shift does not help, by the same rule as isValidGlobalShortcut().
    QTest::keyClick(&recorder, Qt::Key_T, Qt::ShiftModifier);
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.text(), QStringLiteral("Add Ctrl, Alt or Super"));
    // Recording was never left, so a proper chord is taken without another click.
    QTest::keyClick(&recorder, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(recorder.shortcut(),
              KeyboardShortcut(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier));
}

TEST_F(ShortcutRecorderTest, refusedShortcutKeepsTheOldOne)
{
    // The returned text is the reason for the refusal; it comes back as the second argument of
    // shortcutRefused.
    recorder.setValidator([](const KeyboardShortcut &shortcut) {
        return QStringLiteral("%1 is taken").arg(shortcut.toString());
    });
    QTest::keyClick(&recorder, Qt::Key_F5, Qt::MetaModifier);
    // A refusal ends recording, unlike a key without a modifier, which keeps it waiting.
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.shortcut(), ctrlAltT);
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(1).toString(), metaF5.toString() + QStringLiteral(" is taken"));
}

// While recording, keys are the recorder's: Tab does not move the focus away.
TEST_F(ShortcutRecorderTest, tabIsRecordedNotFollowed)
{
    QTest::keyClick(&recorder, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(recorder.shortcut(), KeyboardShortcut(Qt::Key_Tab, Qt::ControlModifier));
}

TEST_F(ShortcutRecorderTest, secondClickCancels)
{
    QTest::mouseClick(&recorder, Qt::LeftButton);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.shortcut(), ctrlAltT);
}

} // namespace

namespace {

using tikora::test::waitUntil;
using tikora::test::XClient;

// On X11, with the shortcut held as a global one by this application, typing it into the
// recorder records it: the recorder's keyboard grab comes before the key grab.
TEST(ShortcutRecorderOnX, recordsAShortcutThatIsHeldGlobally)
{
    // Comes first, as the code below reads DISPLAY and connects to that server.
    TIKORA_RUN_ON_X_SERVER({.windowManager = true});
    const QString display = qEnvironmentVariable("DISPLAY");
    XClient x(display);
    platform::GlobalShortcuts shortcuts(platform::X11Display(display, false));
    const KeyboardShortcut ctrlAltY(Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
    // Grabbed before the recorder is shown, so the chord typed later has two possible takers.
    ASSERT_TRUE(shortcuts.setShortcut(QStringLiteral("shortcut"), ctrlAltY).ok());
    QSignalSpy activated(&shortcuts, &platform::GlobalShortcuts::activated);

    ShortcutRecorder recorder;
    QSignalSpy changed(&recorder, &ShortcutRecorder::shortcutChanged);
    recorder.move(100, 100);
    recorder.show();
    // The click below goes through the X server to a screen position, so the window has to be on
    // screen first. windowHandle() is valid only after show().
    ASSERT_TRUE(waitUntil([&] { return recorder.windowHandle()->isExposed(); }));
    const QPoint center = recorder.mapToGlobal(recorder.rect().center());
    x.click(center.x(), center.y());
    ASSERT_TRUE(waitUntil([&] { return recorder.isRecording(); }));

    // X keysyms, not Qt keys: y is the lower-case 0x79, whereas Qt::Key_Y is 0x59.
    constexpr uint32_t controlL = 0xffe3, altL = 0xffe9, keyY = 0x79;
    x.typeChord({controlL, altL}, keyY);
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }));
    EXPECT_EQ(recorder.shortcut(), ctrlAltY);
    EXPECT_FALSE(recorder.isRecording());
    // The chord went to the recorder alone; the global shortcut did not fire as well.
    EXPECT_EQ(activated.count(), 0);

    // Recording over, the global shortcut works again.
    x.typeChord({controlL, altL}, keyY);
    // The count was 0 before, so this one activation belongs to the second chord and shows that
    // the recorder has let go of the keyboard.
    EXPECT_TRUE(waitUntil([&] { return activated.count() == 1; }));
}

} // namespace
