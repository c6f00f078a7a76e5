#include "app/NotificationPrefsViewController.h"

#include "app/PrefsBinding.h"
#include "app/PrefsManager.h"

#include <QCheckBox>

namespace {

PrefsManager &prefs()
{
    return PrefsManager::shared();
}

} // namespace

NotificationPrefsViewController::NotificationPrefsViewController(QWidget *parent)
    : PrefsPaneViewController(tr("Notifications"), QStringLiteral("bell.badge"), parent)
{
    m_startPause = new QCheckBox(tr("The start/pause shortcut is used"), this);
    addRow(tr("Notify when:"), m_startPause);
    PrefsBinding::checkBox(
            m_startPause, "notifyOnTimerStartPause",
            [] { return prefs().notifyOnTimerStartPause(); },
            [](bool on) { prefs().setNotifyOnTimerStartPause(on); });

    m_dropped = new QCheckBox(tr("A short session is dropped"), this);
    addRow(QString(), m_dropped);
    PrefsBinding::checkBox(
            m_dropped, "notifyOnSessionDropped", [] { return prefs().notifyOnSessionDropped(); },
            [](bool on) { prefs().setNotifyOnSessionDropped(on); });

    m_pausedAutotracking = new QCheckBox(tr("An auto-tracked session is paused"), this);
    addRow(QString(), m_pausedAutotracking);
    PrefsBinding::checkBox(
            m_pausedAutotracking, "notifyOnPausedAutotrackingSession",
            [] { return prefs().notifyOnPausedAutotrackingSession(); },
            [](bool on) { prefs().setNotifyOnPausedAutotrackingSession(on); });

    m_quit = new QCheckBox(tr("Quitting pauses auto-tracking"), this);
    addRow(QString(), m_quit);
    PrefsBinding::checkBox(
            m_quit, "notifyOnQuit", [] { return prefs().notifyOnQuit(); },
            [](bool on) { prefs().setNotifyOnQuit(on); });
    addSeparator();

    // Stored as "hidden" for historical reasons: true shows the heads-up window.
    m_hud = new QCheckBox(tr("Show when auto-tracking starts or pauses"), this);
    addRow(tr("Heads-up:"), m_hud);
    PrefsBinding::checkBox(
            m_hud, "autoTrackingHUDisHidden", [] { return prefs().autoTrackingHUDisHidden(); },
            [](bool on) { prefs().setAutoTrackingHUDisHidden(on); });
    addNote(tr("A short message in the middle of the screen, gone after a moment."));

    finishLayout();
}
