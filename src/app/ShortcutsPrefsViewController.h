#pragma once

#include "ui/PrefsPaneViewController.h"

class GlobalShortcutActions;
class QLabel;

namespace platform {
class ShortcutRecorder;
}

// The Shortcuts pane: a recorder for each session-wide shortcut. A new shortcut is grabbed at
// once; one that another application holds (or that cannot be grabbed for another reason) is
// refused with the reason under the recorders, and the old one stays.
class ShortcutsPrefsViewController : public PrefsPaneViewController
{
    Q_OBJECT
public:
    explicit ShortcutsPrefsViewController(QWidget *parent = nullptr);
    // Over `actions` instead of GlobalShortcutActions::shared().
    explicit ShortcutsPrefsViewController(GlobalShortcutActions &actions,
                                          QWidget *parent = nullptr);

    platform::ShortcutRecorder *toggleTimerWindowRecorder() const { return m_toggleWindow; }
    platform::ShortcutRecorder *startPauseRecorder() const { return m_startPause; }
    // Why the last shortcut was refused; empty while there is nothing to say.
    QLabel *messageLabel() const { return m_message; }
    QLabel *availabilityNote() const { return m_availabilityNote; }

private:
    platform::ShortcutRecorder *addRecorder(const QString &title, const QString &action);
    void showMessage(const QString &message);

    GlobalShortcutActions &m_actions;
    platform::ShortcutRecorder *m_toggleWindow = nullptr;
    platform::ShortcutRecorder *m_startPause = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_availabilityNote = nullptr;
};
