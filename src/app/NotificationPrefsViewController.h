#pragma once

#include "ui/PrefsPaneViewController.h"

class QCheckBox;

// The Notifications pane: which notices Tikora gives, and whether the heads-up window announces
// what auto-tracking does.
class NotificationPrefsViewController : public PrefsPaneViewController
{
    Q_OBJECT
public:
    explicit NotificationPrefsViewController(QWidget *parent = nullptr);

    QCheckBox *timerStartPauseCheckBox() const { return m_startPause; }
    QCheckBox *quitCheckBox() const { return m_quit; }
    QCheckBox *sessionDroppedCheckBox() const { return m_dropped; }
    QCheckBox *pausedAutotrackingCheckBox() const { return m_pausedAutotracking; }
    QCheckBox *autoTrackingHUDCheckBox() const { return m_hud; }

private:
    QCheckBox *m_startPause = nullptr;
    QCheckBox *m_quit = nullptr;
    QCheckBox *m_dropped = nullptr;
    QCheckBox *m_pausedAutotracking = nullptr;
    QCheckBox *m_hud = nullptr;
};
