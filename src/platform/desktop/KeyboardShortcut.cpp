/*
 * Normalises a key and its modifiers into one comparable value and converts it to and from Qt key
 * sequences. Key events and stored text both pass through the same constructor, so equal shortcuts
 * compare equal whichever way they came in. Both text forms are built from toKeySequence(), which
 * turns an empty shortcut into an empty sequence.
 */
#include "platform/desktop/KeyboardShortcut.h"

#include <QKeyEvent>

namespace platform {

KeyboardShortcut::KeyboardShortcut(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    // Returning here leaves both members at their defaults, so an empty shortcut carries no
    // modifiers and equals any other empty one.
    if (key == 0 || key == Qt::Key_unknown || isModifierKey(key))
        return;
    m_key = key;
    m_modifiers = modifiers & keptModifiers;
}

KeyboardShortcut KeyboardShortcut::fromKeyEvent(const QKeyEvent &event)
{
    return KeyboardShortcut(Qt::Key(event.key()), event.modifiers());
}

bool KeyboardShortcut::isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

QKeySequence KeyboardShortcut::toKeySequence() const
{
    if (isEmpty())
        return QKeySequence();
    return QKeySequence(QKeyCombination(m_modifiers, m_key));
}

QString KeyboardShortcut::toString() const
{
    return toKeySequence().toString(QKeySequence::NativeText);
}

QString KeyboardShortcut::storedForm() const
{
    return toKeySequence().toString(QKeySequence::PortableText);
}

std::optional<KeyboardShortcut> KeyboardShortcut::fromStoredForm(const QString &text)
{
    if (text.isEmpty())
        return KeyboardShortcut();
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    // Text such as "Ctrl+K, Ctrl+C" parses to two combinations and is refused here.
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination combination = sequence[0];
    KeyboardShortcut shortcut(combination.key(), combination.keyboardModifiers());
    // Unknown words parse to nothing or to Key_unknown; extra modifiers (Keypad) are not ours.
    if (shortcut.isEmpty() || combination.keyboardModifiers() != shortcut.modifiers())
        return std::nullopt;
    return shortcut;
}

bool KeyboardShortcut::isValidGlobalShortcut() const
{
    if (isEmpty())
        return false;
    if (m_modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    // Shift is not among the modifiers tested above, so Shift+F5 passes here by its key while
    // Shift+A fails.
    return m_key >= Qt::Key_F1 && m_key <= Qt::Key_F35;
}

} // namespace platform
