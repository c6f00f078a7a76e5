#pragma once

#include <QKeySequence>
#include <QMetaType>
#include <QString>

#include <optional>

class QKeyEvent;

namespace platform {

// A key with modifiers (Ctrl, Shift, Alt, Meta = the Super key), as a global shortcut is
// recorded and grabbed. Empty means no shortcut.
class KeyboardShortcut
{
public:
    KeyboardShortcut() = default;
    // Modifiers other than the four are dropped; a modifier key as `key` gives an empty one.
    KeyboardShortcut(Qt::Key key, Qt::KeyboardModifiers modifiers);

    // The shortcut that a key press typed: Shift+Tab reads as Backtab, which is Tab here.
    static KeyboardShortcut fromKeyEvent(const QKeyEvent &event);

    bool isEmpty() const { return m_key == Qt::Key(0); }
    Qt::Key key() const { return m_key; }
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }

    // As the user reads it: "Ctrl+Alt+T", "Meta+F5"; empty for none.
    QString toString() const;
    QKeySequence toKeySequence() const;

    // The form kept in the user defaults: Qt's portable key-sequence text ("Ctrl+Alt+T"),
    // the same in every language and Qt version; "" for none.
    QString storedForm() const;
    // Reads a stored form back: "" gives an empty shortcut; nothing when the text is not one
    // key with modifiers.
    static std::optional<KeyboardShortcut> fromStoredForm(const QString &text);

    // Whether it may be grabbed for the whole session: with Ctrl, Alt or Super, or a function
    // key (F1...F35). A plain or Shift-only key would take that key away from every
    // application.
    bool isValidGlobalShortcut() const;

    static bool isModifierKey(int key);
    static constexpr Qt::KeyboardModifiers keptModifiers
            = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

    friend bool operator==(const KeyboardShortcut &, const KeyboardShortcut &) = default;

private:
    Qt::Key m_key = Qt::Key(0);
    Qt::KeyboardModifiers m_modifiers;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::KeyboardShortcut)
