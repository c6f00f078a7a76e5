#pragma once

#include "model/SessionVO.h"
#include "platform/ObservationToken.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>

#include <optional>

class Session;

namespace platform {
class UserNotifications;
struct Notification;
} // namespace platform

// Tells the user about a session that the timer drops for being shorter than the drop threshold,
// and brings it back on request: it keeps a copy of each dropped session and delivers a "Session
// dropped" notification with an Undo button. Undo recreates the session on its task from the
// copy: its times, notes and rounding, and also its hourly rate, billing state and auto-tracked
// flag, so that an undone drop is the session that was dropped.
//
// Only while "Prefs.notifyOnSessionDropped" is on; otherwise a drop passes unnoticed. The copies
// stay for the life of the process. Main thread.
class DroppedSessionCatcher
{
    Q_DECLARE_TR_FUNCTIONS(DroppedSessionCatcher)
public:
    static inline const QString notificationPrefix
            = QStringLiteral("DroppedSessionNotificationKey4");
    static inline const QString undoAction = QStringLiteral("undo");

    static DroppedSessionCatcher &shared();
    // Drops the shared instance (tests).
    static void resetShared();

    // Listens to the timer's "WillDropSession" from now on.
    void startObserving();
    // Where the notices go; none (the default) delivers nothing.
    void setUserNotifications(platform::UserNotifications *notifications)
    {
        m_notifications = notifications;
    }

    // A notice was activated: Undo on a dropped-session notice undoes that drop; a click on the
    // notice itself, or any other notice, does nothing. True when it was an undo.
    bool handleActivation(const QString &identifier, const QString &actionKey);
    // The user chose Undo on the notice `identifier`: the session comes back. Nothing for a notice
    // this catcher did not deliver, or when its task is gone.
    void undoDrop(const QString &identifier);
    void onWillDropSession(const platform::Notification &notification);
    void deliverDroppedNotification(const Session &session);

    // The copy kept under a notice's identifier (tests, diagnostics).
    std::optional<SessionVO> droppedSession(const QString &identifier) const;

private:
    DroppedSessionCatcher() = default;

    QHash<uint, SessionVO> _droppedSessionVOs;
    QHash<uint, QString> _taskIds;           // the task's object URI, empty for none
    QHash<QString, uint> m_idOfNotification; // a notice's identifier → its copy
    uint m_lastId = 0;
    platform::UserNotifications *m_notifications = nullptr;
    platform::ObservationToken m_observation;
};
