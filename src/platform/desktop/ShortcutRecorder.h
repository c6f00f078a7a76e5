#pragma once

#include "platform/desktop/KeyboardShortcut.h"

#include <QPushButton>

#include <functional>

namespace platform {

// A button that shows a keyboard shortcut and records a new one: a click starts recording
// (while recording, the modifiers held so far are shown), the next key with modifiers becomes
// the shortcut, Esc cancels, Backspace or Delete clears it, and a click or leaving the button
// cancels too. While recording it holds the keyboard, so that no other shortcut, of this
// application or a global one, takes the keys first.
class ShortcutRecorder : public QPushButton
{
    Q_OBJECT

public:
    // Returns why a newly typed shortcut cannot be taken (for example, another application
    // holds it), or an empty string to take it.
    using Validator = std::function<QString(const KeyboardShortcut &)>;

    explicit ShortcutRecorder(QWidget *parent = nullptr);
    ~ShortcutRecorder() override;

    KeyboardShortcut shortcut() const { return m_shortcut; }
    // Shows `shortcut` (as restored from the settings); emits nothing.
    void setShortcut(const KeyboardShortcut &shortcut);
    void setValidator(Validator validator) { m_validator = std::move(validator); }

    bool isRecording() const { return m_recording; }
    void startRecording();
    void cancelRecording();

    QSize sizeHint() const override;

signals:
    // The user recorded a new shortcut or cleared it.
    void shortcutChanged(const platform::KeyboardShortcut &shortcut);
    // The validator refused what the user typed; the old shortcut stays.
    void shortcutRefused(const platform::KeyboardShortcut &shortcut, const QString &reason);
    void recordingChanged(bool recording);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent *event) override;

private:
    void finishRecording();
    void updateText(Qt::KeyboardModifiers held = {});
    void commit(const KeyboardShortcut &shortcut);

    KeyboardShortcut m_shortcut;
    Validator m_validator;
    bool m_recording = false;
    bool m_hintShown = false;
};

} // namespace platform
