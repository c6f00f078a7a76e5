#include "platform/desktop/ShortcutRecorder.h"

#include "platform/desktop/x11/XcbConnection.h"

#include <QKeyEvent>

namespace platform {

namespace {

// Window systems differ in whether the event of a modifier key carries that modifier already
// (X11 reports the state before the key); the shown state is the same either way.
Qt::KeyboardModifiers modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

ShortcutRecorder::ShortcutRecorder(QWidget *parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_recording)
            cancelRecording();
        else
            startRecording();
    });
    updateText();
}

ShortcutRecorder::~ShortcutRecorder()
{
    if (m_recording)
        releaseKeyboard();
}

void ShortcutRecorder::setShortcut(const KeyboardShortcut &shortcut)
{
    m_shortcut = shortcut;
    if (!m_recording)
        updateText();
}

QSize ShortcutRecorder::sizeHint() const
{
    // Wide enough for a long shortcut and for the recording text, so the button does not
    // jump while the user types.
    const QSize base = QPushButton::sizeHint();
    const int wanted = fontMetrics().horizontalAdvance(QStringLiteral("Ctrl+Alt+Shift+Meta+F12"))
            + 4 * fontMetrics().averageCharWidth();
    return QSize(std::max(base.width(), wanted), base.height());
}

void ShortcutRecorder::startRecording()
{
    if (m_recording)
        return;
    m_recording = true;
    m_hintShown = false;
    setDown(true);
    setFocus(Qt::OtherFocusReason);
    grabKeyboard();
    updateText();
    emit recordingChanged(true);
}

void ShortcutRecorder::cancelRecording()
{
    if (!m_recording)
        return;
    finishRecording();
}

void ShortcutRecorder::finishRecording()
{
    m_recording = false;
    releaseKeyboard();
    // Qt sends the release with its next batch of requests; until then every key would
    // still come here, the global shortcuts' too.
    if (x11::XcbConnection *connection = x11::XcbConnection::qt())
        connection->flush();
    setDown(false);
    updateText();
    emit recordingChanged(false);
}

void ShortcutRecorder::commit(const KeyboardShortcut &shortcut)
{
    const QString refusal = m_validator && !shortcut.isEmpty() ? m_validator(shortcut) : QString();
    if (!refusal.isEmpty()) {
        finishRecording();
        emit shortcutRefused(shortcut, refusal);
        return;
    }
    const bool changed = shortcut != m_shortcut;
    m_shortcut = shortcut;
    finishRecording();
    if (changed)
        emit shortcutChanged(m_shortcut);
}

void ShortcutRecorder::updateText(Qt::KeyboardModifiers held)
{
    if (!m_recording) {
        setText(m_shortcut.isEmpty() ? tr("Record Shortcut") : m_shortcut.toString());
        return;
    }
    held &= KeyboardShortcut::keptModifiers;
    if (held != Qt::NoModifier) {
        // The held modifiers as a shortcut text shows them, with the key still to come.
        QString prefix
                = QKeySequence(QKeyCombination(held, Qt::Key_A)).toString(QKeySequence::NativeText);
        prefix.chop(1);
        setText(prefix + QStringLiteral("…"));
    } else if (m_hintShown) {
        setText(tr("Add Ctrl, Alt or Super"));
    } else {
        setText(tr("Type Shortcut"));
    }
}

bool ShortcutRecorder::event(QEvent *event)
{
    // While recording, every key is ours: no application shortcut, no focus move with Tab.
    if (m_recording && event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QPushButton::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent *event)
{
    if (!m_recording) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & KeyboardShortcut::keptModifiers;
    if (KeyboardShortcut::isModifierKey(key) || key == 0 || key == Qt::Key_unknown) {
        updateText(event->modifiers() | modifierOfKey(key));
        return;
    }
    if (modifiers == Qt::NoModifier && key == Qt::Key_Escape) {
        cancelRecording();
        return;
    }
    if (modifiers == Qt::NoModifier && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        commit(KeyboardShortcut());
        return;
    }
    const KeyboardShortcut typed = KeyboardShortcut::fromKeyEvent(*event);
    if (!typed.isValidGlobalShortcut()) {
        // A lone key would take that key from every application: ask for a modifier.
        m_hintShown = true;
        updateText();
        return;
    }
    commit(typed);
}

void ShortcutRecorder::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_recording) {
        QPushButton::keyReleaseEvent(event);
        return;
    }
    event->accept();
    updateText(event->modifiers() & ~modifierOfKey(event->key()));
}

void ShortcutRecorder::focusOutEvent(QFocusEvent *event)
{
    // The keyboard grab keeps the focus while recording; losing it anyway (another window
    // was raised) ends the recording without a change.
    cancelRecording();
    QPushButton::focusOutEvent(event);
}

bool ShortcutRecorder::focusNextPrevChild(bool next)
{
    if (m_recording)
        return false;
    return QPushButton::focusNextPrevChild(next);
}

void ShortcutRecorder::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        updateText();
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        cancelRecording();
    QPushButton::changeEvent(event);
}

} // namespace platform
