/*
 * Checks how a key with modifiers is written as text, read back, taken from key events and judged
 * fit for global use, and how Qt keys translate to X11 keysyms. The parameterized suite sends each
 * table row through storedForm() and then fromStoredForm(), so writer and reader are held to the
 * same text. The remaining tests cover the edges: nothing stored, text that must be refused, and
 * modifiers or keys that the constructor drops. They all work on plain values and need no window
 * or X server.
 */
#include "platform/desktop/KeyboardShortcut.h"
#include "platform/desktop/x11/X11KeySymbols.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using platform::KeyboardShortcut;

namespace {

struct StoredCase
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *stored;
};

class KeyboardShortcutStoredForm : public testing::TestWithParam<StoredCase>
{
};

// The stored form is readable text that reads back to the same shortcut.
TEST_P(KeyboardShortcutStoredForm, roundTrips)
{
    const StoredCase &c = GetParam();
    const KeyboardShortcut shortcut(c.key, c.modifiers);
    EXPECT_EQ(shortcut.storedForm(), QString::fromLatin1(c.stored));
    // Reads the text the shortcut itself produced, not the table's, so a wrong spelling and a
    // failed round trip show up as separate failures.
    const std::optional<KeyboardShortcut> read
            = KeyboardShortcut::fromStoredForm(shortcut.storedForm());
    // Stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, shortcut);
}

// The rows fix the spelling as well as the order of modifiers: Meta comes before Ctrl, whatever
// order the flags are combined in. In "Ctrl++" the last plus is the key, not a separator, and in
// "Alt+," the comma is a key, although Qt also uses it to separate chords in a sequence.
INSTANTIATE_TEST_SUITE_P(
        Shortcuts, KeyboardShortcutStoredForm,
        testing::Values(StoredCase{Qt::Key_T, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+T"},
                        StoredCase{Qt::Key_F5, Qt::MetaModifier | Qt::ShiftModifier,
                                   "Meta+Shift+F5"},
                        StoredCase{Qt::Key_F12, Qt::NoModifier, "F12"},
                        StoredCase{Qt::Key_Space, Qt::ControlModifier, "Ctrl+Space"},
                        StoredCase{Qt::Key_Plus, Qt::ControlModifier, "Ctrl++"},
                        StoredCase{Qt::Key_Comma, Qt::AltModifier, "Alt+,"},
                        StoredCase{Qt::Key_Left, Qt::ControlModifier | Qt::MetaModifier,
                                   "Meta+Ctrl+Left"}));

TEST(KeyboardShortcut, storedFormOfNothingIsEmpty)
{
    EXPECT_EQ(KeyboardShortcut().storedForm(), QString());
    // Nothing stored is a successful read of the empty shortcut. An optional without a value would
    // compare unequal here, so this differs from refused text.
    EXPECT_EQ(KeyboardShortcut::fromStoredForm(QString()), KeyboardShortcut());
}

// Text that is not one key with modifiers is refused, never read as some other shortcut.
TEST(KeyboardShortcut, unreadableStoredFormsAreRefused)
{
    // In turn: no key after the separator, an unknown modifier, two chords, modifiers alone
    // (twice), no key name at all, and the keypad modifier, which a shortcut does not keep.
    for (const char *text :
         {"Ctrl+", "Hyper+T", "Ctrl+A, Ctrl+B", "Shift", "Ctrl+Alt", "garbage", "Num+1"}) {
        EXPECT_FALSE(KeyboardShortcut::fromStoredForm(QString::fromLatin1(text)).has_value())
                << text;
    }
}

TEST(KeyboardShortcut, keepsOnlyTheFourModifiersAndNoModifierKey)
{
    const KeyboardShortcut keypad(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(keypad.modifiers(), Qt::ControlModifier);
    // A modifier pressed as the key leaves the whole shortcut empty, even though Ctrl is also
    // given as a modifier.
    EXPECT_TRUE(KeyboardShortcut(Qt::Key_Control, Qt::ControlModifier).isEmpty());
    // Shift+Tab arrives as Backtab.
    const QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(KeyboardShortcut::fromKeyEvent(backtab),
              KeyboardShortcut(Qt::Key_Tab, Qt::ShiftModifier | Qt::AltModifier));
}

TEST(KeyboardShortcut, globalShortcutsNeedAModifierOrAFunctionKey)
{
    EXPECT_TRUE(KeyboardShortcut(Qt::Key_T, Qt::ControlModifier).isValidGlobalShortcut());
    EXPECT_TRUE(KeyboardShortcut(Qt::Key_T, Qt::MetaModifier).isValidGlobalShortcut());
    EXPECT_TRUE(KeyboardShortcut(Qt::Key_F9, Qt::NoModifier).isValidGlobalShortcut());
    EXPECT_FALSE(KeyboardShortcut(Qt::Key_T, Qt::NoModifier).isValidGlobalShortcut());
    // Shift alone does not count as a modifier here, since Shift+T is ordinary typing.
    EXPECT_FALSE(KeyboardShortcut(Qt::Key_T, Qt::ShiftModifier).isValidGlobalShortcut());
    EXPECT_FALSE(KeyboardShortcut().isValidGlobalShortcut());
}

// Keys are grabbed by the keysym of the key, not of what Shift makes of it.
TEST(X11KeySymbols, qtKeysMapToTheKeysymsOfTheirKeys)
{
    // Latin-1 keysyms equal the character code, and letters use the lower-case one: Qt::Key_A is
    // 0x41 but maps to 0x61. Function keys run on from F1, so F12 is 0xffbe + 11 = 0xffc9. Zero
    // means there is no keysym to grab, which includes modifier keys such as Shift.
    const std::pair<int, uint32_t> cases[] = {
            {Qt::Key_A, 0x61},
            {Qt::Key_Z, 0x7a},
            {Qt::Key_5, 0x35},
            {Qt::Key_Comma, 0x2c},
            {Qt::Key_Space, 0x20},
            {Qt::Key_Adiaeresis, 0xe4},
            {Qt::Key_F1, 0xffbe},
            {Qt::Key_F12, 0xffc9},
            {Qt::Key_F35, 0xffe0},
            {Qt::Key_Escape, 0xff1b},
            {Qt::Key_Left, 0xff51},
            {Qt::Key_Delete, 0xffff},
            {Qt::Key_VolumeUp, 0x1008ff13},
            {Qt::Key_unknown, 0},
            {Qt::Key_Shift, 0},
    };
    for (const auto &[key, keysym] : cases)
        EXPECT_EQ(platform::x11::keysymForQtKey(key), keysym) << std::hex << key;
}

} // namespace
