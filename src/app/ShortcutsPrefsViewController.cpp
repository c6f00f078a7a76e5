/*
 * Lets the user record two session-wide shortcuts and applies each through GlobalShortcutActions
 * as it is typed. A typed shortcut first reaches the validator, which tries to set it; the
 * recorder then reports either a change, which clears the message, or a refusal, whose reason is
 * shown. When the session offers no global shortcuts, the recorders are disabled and the note says
 * why.
 */
#include "app/ShortcutsPrefsViewController.h"

#include "engine/timer/GlobalShortcutActions.h"
#include "platform/desktop/ShortcutRecorder.h"
#include "ui/Palette.h"

#include <QLabel>

// Delegates, so that the pane is built in one place whichever actions it works on.
ShortcutsPrefsViewController::ShortcutsPrefsViewController(QWidget *parent)
    : ShortcutsPrefsViewController(GlobalShortcutActions::shared(), parent)
{ }

ShortcutsPrefsViewController::ShortcutsPrefsViewController(GlobalShortcutActions &actions,
                                                           QWidget *parent)
    : PrefsPaneViewController(tr("Shortcuts"), QStringLiteral("command"), parent),
      m_actions(actions)
{
    m_toggleWindow = addRecorder(tr("Show or hide Tikora:"),
                                 GlobalShortcutActions::toggleTimerWindowAction());
    m_startPause = addRecorder(tr("Start or pause the timer:"),
                               GlobalShortcutActions::startPauseAction());

    const platform::ServiceAvailability availability = m_actions.availability();
    m_availabilityNote
            = addNote(availability.isAvailable()
                              ? tr("Click a field and type the keys; Backspace removes the "
                                   "shortcut, Esc cancels.")
                              : tr("Shortcuts for the whole session are not available: %1")
                                        .arg(availability.text()));
    m_toggleWindow->setEnabled(availability.isAvailable());
    m_startPause->setEnabled(availability.isAvailable());

    m_message = addNote(QString());
    // The palette is changed in a copy and set back, which leaves the label's other colours as
    // they were.
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, Palette::paletteOrangeFF7601());
    m_message->setPalette(palette);
    // Room for a message of two lines, so that one appearing does not move the rows.
    m_message->setMinimumHeight(2 * m_message->fontMetrics().lineSpacing());

    finishLayout();
}

platform::ShortcutRecorder *ShortcutsPrefsViewController::addRecorder(const QString &title,
                                                                      const QString &action)
{
    auto *recorder = new platform::ShortcutRecorder(this);
    // Done before the validator and the connections exist, so that displaying the stored shortcut
    // does not set it again.
    recorder->setShortcut(m_actions.shortcut(action));
    recorder->setMinimumWidth(180);
    // The grab is the test: a shortcut is taken only once it works.
    recorder->setValidator([this, action](const platform::KeyboardShortcut &shortcut) {
        // This has an effect, not only a check: on success the shortcut is already in force when
        // the validator returns. An empty text means accepted, any other text is the reason for
        // the refusal.
        const GlobalShortcutActions::Result result = m_actions.setShortcut(action, shortcut);
        return result.ok() ? QString() : result.message;
    });
    connect(recorder, &platform::ShortcutRecorder::shortcutChanged, this,
            [this, action](const platform::KeyboardShortcut &shortcut) {
                // A new shortcut is grabbed and stored by the validator already; a cleared one
                // is released here.
                if (shortcut.isEmpty())
                    m_actions.setShortcut(action, shortcut);
                // Both a new and a cleared shortcut remove the reason left by an earlier refusal.
                showMessage(QString());
            });
    connect(recorder, &platform::ShortcutRecorder::shortcutRefused, this,
            [this](const platform::KeyboardShortcut &, const QString &reason) {
                showMessage(reason);
            });
    addRow(title, recorder);
    return recorder;
}

// The label is made after the recorders in the constructor, so this must not be called while they
// are being added.
void ShortcutsPrefsViewController::showMessage(const QString &message)
{
    m_message->setText(message);
}
