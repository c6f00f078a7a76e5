#pragma once

#include "platform/ObservationToken.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <vector>

class Session;

namespace platform {
class UserNotifications;
struct Notification;
} // namespace platform

// Tells the user when auto-tracking started or paused the timer (the heads-up window), and when
// an auto-tracked session was paused by something else (a notification: auto-tracking leaves
// that task alone until its rules are valid again). The preferences decide:
// "Prefs.autoTrackingHUDisHidden" turns the heads-up window on, and
// "Prefs.notifyOnPausedAutotrackingSession" governs everything said about a pause.
// Main thread.
class PausedAutotrackingSessionCatcher
{
    Q_DECLARE_TR_FUNCTIONS(PausedAutotrackingSessionCatcher)
public:
    static inline const QString notificationIdentifier
            = QStringLiteral("PausedAutotrackingSessionNotification");
    // Shows the heads-up window with a title and a subtitle.
    using HUDPresenter = std::function<void(const QString &title, const QString &subtitle)>;

    static PausedAutotrackingSessionCatcher &shared();
    static void resetShared();

    // Listens to the timer's "Started" and "Paused" from now on.
    void startObserving();
    void setUserNotifications(platform::UserNotifications *notifications)
    {
        m_notifications = notifications;
    }
    void setHUDPresenter(HUDPresenter presenter) { m_presentHUD = std::move(presenter); }

    void onStarted(const platform::Notification &notification);
    void onPaused(const platform::Notification &notification);
    // `title` untranslated; the subtitle is the session's task's name.
    void showHUD(const Session &session, const char *title);
    void deliverPausedNotification();

private:
    PausedAutotrackingSessionCatcher() = default;

    platform::UserNotifications *m_notifications = nullptr;
    HUDPresenter m_presentHUD;
    std::vector<platform::ObservationToken> m_observations;
};
