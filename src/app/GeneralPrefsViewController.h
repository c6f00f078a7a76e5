/*
 * Declares the pane and gives access to its controls, which the constructor creates and binds.
 */
#pragma once

#include "ui/PrefsPaneViewController.h"

class QCheckBox;
class QComboBox;

// The General pane: starting at login, the taskbar entry, and what the tray item shows.
class GeneralPrefsViewController : public PrefsPaneViewController
{
    Q_OBJECT
public:
    explicit GeneralPrefsViewController(QWidget *parent = nullptr);

    // The accessors lend pointers that are set once the constructor has run; the pane keeps
    // ownership, so callers must not delete them.
    QCheckBox *launchAtLoginCheckBox() const { return m_launchAtLogin; }
    QCheckBox *hideDockIconCheckBox() const { return m_hideDockIcon; }
    QComboBox *statusBarLabelModePopUp() const { return m_labelMode; }
    QCheckBox *showSecondsCheckBox() const { return m_showSeconds; }
    QCheckBox *iconShowsDurationCheckBox() const { return m_iconShowsDuration; }

private:
    // Each control is created with the pane as its parent, so Qt deletes it with the pane.
    QCheckBox *m_launchAtLogin = nullptr;
    QCheckBox *m_hideDockIcon = nullptr;
    QComboBox *m_labelMode = nullptr;
    QCheckBox *m_showSeconds = nullptr;
    QCheckBox *m_iconShowsDuration = nullptr;
};
