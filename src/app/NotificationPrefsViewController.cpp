/*
 * Builds a pane of five check boxes, each tied to one property of PrefsManager. The constructor
 * does all the work: it makes a box, gives it a row and hands PrefsBinding the property's name
 * with a getter and a setter, so the pane keeps no copy of a setting.
 */
#include "app/NotificationPrefsViewController.h"

#include "engine/PrefsManager.h"
#include "ui/PrefsBinding.h"

#include <QCheckBox>

NotificationPrefsViewController::NotificationPrefsViewController(QWidget *parent)
    : PrefsPaneViewController(tr("Notifications"), QStringLiteral("bell.badge"), parent)
{
    m_startPause = new QCheckBox(tr("The start/pause shortcut is used"), this);
    addRow(tr("Notify when:"), m_startPause);
    // The property's name is a plain string that the compiler does not check against the getter
    // and setter, so all three have to be changed together.
    PrefsBinding::checkBox(
            m_startPause, "notifyOnTimerStartPause",
            [] { return PrefsManager::shared().notifyOnTimerStartPause(); },
            [](bool on) { PrefsManager::shared().setNotifyOnTimerStartPause(on); });

    m_dropped = new QCheckBox(tr("A short session is dropped"), this);
    // The empty title keeps this box in the group that "Notify when:" opened.
    addRow(QString(), m_dropped);
    PrefsBinding::checkBox(
            m_dropped, "notifyOnSessionDropped", [] { return PrefsManager::shared().notifyOnSessionDropped(); },
            [](bool on) { PrefsManager::shared().setNotifyOnSessionDropped(on); });

    m_pausedAutotracking = new QCheckBox(tr("An auto-tracked session is paused"), this);
    addRow(QString(), m_pausedAutotracking);
    PrefsBinding::checkBox(
            m_pausedAutotracking, "notifyOnPausedAutotrackingSession",
            [] { return PrefsManager::shared().notifyOnPausedAutotrackingSession(); },
            [](bool on) { PrefsManager::shared().setNotifyOnPausedAutotrackingSession(on); });

    m_quit = new QCheckBox(tr("Quitting pauses auto-tracking"), this);
    addRow(QString(), m_quit);
    PrefsBinding::checkBox(
            m_quit, "notifyOnQuit", [] { return PrefsManager::shared().notifyOnQuit(); },
            [](bool on) { PrefsManager::shared().setNotifyOnQuit(on); });
    addSeparator();

    // Stored as "hidden" for historical reasons: true shows the heads-up window.
    m_hud = new QCheckBox(tr("Show when auto-tracking starts or pauses"), this);
    addRow(tr("Heads-up:"), m_hud);
    // Neither function negates the value; a negation added here would turn round the meaning of
    // settings already stored.
    PrefsBinding::checkBox(
            m_hud, "autoTrackingHUDisHidden", [] { return PrefsManager::shared().autoTrackingHUDisHidden(); },
            [](bool on) { PrefsManager::shared().setAutoTrackingHUDisHidden(on); });
    addNote(tr("A short message in the middle of the screen, gone after a moment."));

    finishLayout();
}
