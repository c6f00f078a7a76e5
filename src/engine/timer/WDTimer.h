#pragma once

#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/Observation.h"
#include "platform/ObservationToken.h"
#include "platform/store/ObjectID.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

class DataProvider;
class Node;
namespace platform::store {
class ManagedObject;
class Store;
} // namespace platform::store
class Session;
class Task;

// The tracking engine: the only component that starts, stops, drops and rounds sessions. It holds
// the current task and the current (running or paused) session, keeps the running flags of the
// tree in step, ticks once a second while a session runs so that durations shown live advance,
// announces every change on the default notification centre, and keeps the current task and
// session in the user defaults so that they come back after a restart.
//
// Observable keys: "currentTask" and "currentSession" (so "currentTask.name",
// "currentTask.colorId", "currentSession.task"), and "state". Main thread only.
class WDTimer : public platform::Observable
{
public:
    enum class State : std::uint8_t {
        idle = 0,               // no session, no task
        idleWithTask = 1,       // no session; a current task
        paused = 2,             // a current session that has ended
        runningManually = 3,    // a running session, not auto-tracked
        runningAutotracked = 4, // a running session started by auto-tracking
    };
    // 0...4; nothing for any other value.
    static std::optional<State> stateFromRawValue(int rawValue);

    // Posted with no sender.
    struct NotificationName
    {
        static inline const QString willSetCurrentSession = QStringLiteral("WillSetCurrentSession");
        static inline const QString didSetCurrentSession = QStringLiteral("DidSetCurrentSession");
        static inline const QString durationChanged = QStringLiteral("DurationChanged");
        static inline const QString stateChanged = QStringLiteral("StateChanged");
        // userInfo: byAutotrackingKey, sessionKey (the new session).
        static inline const QString started = QStringLiteral("Started");
        // userInfo: byAutotrackingKey; sessionKey (the paused session; absent when dropped).
        static inline const QString paused = QStringLiteral("Paused");
        static inline const QString cleared = QStringLiteral("Cleared");
        // userInfo: sessionKey, before the session is deleted.
        static inline const QString willDropSession = QStringLiteral("WillDropSession");
        // userInfo: sessionKey, fromKey and toKey (seconds, before and after rounding).
        static inline const QString willRoundSession = QStringLiteral("WillRoundSession");
        // The last TrackingHold ended: what would have started or paused meanwhile may look
        // again.
        static inline const QString trackingReleased = QStringLiteral("TrackingReleased");
        // A start the user asked for while starts were held was not done when the hold ended:
        // its task was gone. userInfo: taskNameKey.
        static inline const QString startRefused = QStringLiteral("StartRefused");
    };
    static inline const QString byAutotrackingKey = QStringLiteral("byAutotracking");
    static inline const QString sessionKey = QStringLiteral("session");
    static inline const QString fromKey = QStringLiteral("from");
    static inline const QString toKey = QStringLiteral("to");
    static inline const QString taskNameKey = QStringLiteral("taskName");
    // The error shown for a refused start (StartRefused).
    static inline const QString errorDomain = QStringLiteral("WDTimerError");
    enum ErrorCode { startedTaskIsGone = 1 };

    // User-defaults keys: the current task and session as archived object references.
    static inline const QString currentTaskKey = QStringLiteral("WDCurrentTask");
    static inline const QString currentSessionKey = QStringLiteral("WDCurrentSession");
    // Where earlier versions kept the running session's last-alive time (a date); the launch
    // repair still reads it for a store that has no rescue mark of its own (RescueMark).
    static inline const QString currentSessionLastAliveKey
            = QStringLiteral("WDCurrentSessionLastAlive");
    static constexpr double tickInterval = 1.0;
    // How long after a start, pause or other change of the current task or session its values
    // wait before they go to the settings' writer, so that a burst of them writes once.
    static constexpr double settingsWriteDelay = 1.0;

    // While one is alive, nothing starts or pauses a session: startSession() and pauseSession()
    // (and so toggle()) do nothing, whoever calls them (auto-tracking, the tray, the shortcut,
    // D-Bus, sleep). Taken by work that replaces the whole tree and keeps handling events while
    // its rows are written: a session started meanwhile would land on a task being deleted, or
    // on a new default task beside the replacing tree. The quit takes one once it has paused the
    // session, until the program ends. When the last one ends, "TrackingReleased" is posted.
    // The timer's own setters stay open to that work. Main thread only.
    //
    // A hold of starts alone lets pauses through: work that only adds to the tree (a merging
    // import) and takes what it added back when its save fails. A session started on one of its
    // new tasks meanwhile would be left on a task that is gone, which no save could write. A
    // start the user asks for meanwhile waits for the hold's end (requestStart); a hold of
    // pauses too that begins meanwhile (the program ends) drops it.
    class TrackingHold
    {
    public:
        enum class Held { startsAndPauses, starts };
        explicit TrackingHold(Held held = Held::startsAndPauses);
        ~TrackingHold();
        TrackingHold(const TrackingHold &) = delete;
        TrackingHold &operator=(const TrackingHold &) = delete;

    private:
        Held m_held;
    };
    // Whether nothing may start now (a hold of either kind is alive).
    static bool trackingHeld();
    // Whether nothing may pause now either.
    static bool pausesHeld();

    // Created on first use; needs the shared data provider in place (stops the program otherwise).
    static WDTimer &shared();
    // Drops the shared instance (tests).
    static void resetShared();

    ~WDTimer() override;
    WDTimer(const WDTimer &) = delete;
    WDTimer &operator=(const WDTimer &) = delete;

    Task *currentTask() const { return m_currentTask; }
    // Every assignment is written to the user defaults.
    void setCurrentTask(Task *task);
    Session *currentSession() const { return m_currentSession; }
    // Announced before and after ("WillSetCurrentSession", "DidSetCurrentSession") and written
    // to the user defaults.
    void setCurrentSession(Session *session);
    State state() const { return m_state; }
    DataProvider &dataProvider() const { return *m_dataProvider; }
    // The current session runs.
    bool isRunning() const;
    // The tick timer is scheduled (exactly while a session runs).
    bool isTicking() const { return m_tickTimer.isActive(); }

    // At launch, in state idle only: the session and task stored in the user defaults come back,
    // a session as manually tracked (running when it has no end, else paused), a task alone as
    // idleWithTask. Posts no "Started".
    void restoreState();
    // Stops a running session first (ending it at `at` when that is earlier than now, so that no
    // time counts twice, but never before its own begin), then starts a session on `task`, else
    // on the current task, else on a new default task, beginning at `at`; saves; posts "Started".
    // Nothing, and no session, while tracking is held (TrackingHold).
    Session *startSession(Task *task, platform::Date at, bool byAutotracking);
    // A start the user asked for (a click, a key, the tray, the idle prompt): startSession()
    // while nothing holds starts. While only starts are held (a merging import writes its rows;
    // pauses go through) it waits instead and is done when the last hold ends, beginning at
    // `at` as asked (the running session ends there) but never before the end of the current
    // session, unless a pause or another start the user asks for meanwhile replaces it. Its
    // task is kept by its identifier: one that is gone by then (the failed import took it back)
    // starts nothing, the session that runs is paused, and the refusal is shown ("StartRefused"
    // and an error): the user picked that task and saw it run, and time counted on another
    // would be wrong unseen. `whenStarted` is called with the new session once it has started,
    // never for a start that was not done. Answers the session started now, else nullptr. While
    // pauses are held too (the tree is replaced, the program ends) nothing starts and nothing
    // waits.
    Session *requestStart(Task *task, platform::Date at,
                          std::function<void(Session *)> whenStarted = {});
    // A start the user asked for waits for the end of a hold. Setting and dropping one posts
    // "StateChanged", so that the controls show it.
    bool startWaits() const { return m_waitingStart.has_value(); }
    // The session runs, or a start the user asked for waits: what the controls show as
    // running (a waiting start is shown as the start it will be), and what their Pause and
    // toggle() stop (pauseSession()).
    bool runsOrStartWaits() const { return isRunning() || startWaits(); }
    // The task a start that waits will start: the one it was asked for, else the current task;
    // none when no start waits, when its task is gone, or when it will make a new task.
    Task *waitingStartTask() const;
    // The start that waits is on `task`.
    bool startWaitsFor(const Task *task) const;
    // The start that waits is on `node`, or on a task inside it.
    bool startWaitsWithin(const Node *node) const;
    // What a task's row shows as running, with Pause on its button: the task of a start that
    // waits (which would have stopped what runs), else the task of the running session.
    bool showsRunning(const Task *task) const;
    // The rate of the nearest ancestor that has one set.
    static std::optional<float> inheritedHourlyRate(const Node *node);
    // Stops the running session at `at` (drop or round), saves and posts "Paused". Nothing when
    // no session runs, when the running session cannot be stopped (it has no task), or while
    // tracking is held. A pause not by auto-tracking also takes back a start that waits
    // (requestStart): the user's Pause, wherever it is given, meets the start shown as running,
    // which would have stopped the running session, and so nothing runs after it, as it would
    // have without the wait. The pause's save waits for the rows being written.
    void pauseSession(platform::Date at, bool byAutotracking);
    // Pauses the running session and leaves a start that waits in place (it is on another task,
    // and shows as running instead): the session ends where that start will begin, as the start
    // would have ended it, and never after `at`.
    void pauseBeforeWaitingStart(platform::Date at);
    // Pauses what runsOrStartWaits(), else asks for a start (requestStart).
    void toggle();
    // Lets a running or paused session go without ending it; posts "Cleared".
    void clear();
    void setRunningSession(Session *session);
    void setPausedSession(Session *session);
    void setIdleWithTask(Task *task);
    void setIdle();
    // The task, session and state now; the answer puts the timer back on them (a running
    // session runs again), for work that lets the timer go and may then be taken back.
    std::function<void()> keepState();
    // A new task at the root level, "First task" or "New task", with the next colour; not saved.
    Task *createDefaultTask();
    // Announces "effectiveDuration" on the running session, its task and every folder above.
    void tick();
    // Ends the current session at `at` (clamped to its begin), then drops it when shorter than
    // the drop threshold or rounds its end. False, with nothing changed, when there is no
    // session or it has no task.
    bool stopSession(platform::Date at);
    // The duration rounded by the rounding preferences; unchanged while rounding is off.
    double roundedDuration(double duration) const;

    Observable *observableValueForKey(std::string_view key) const override;

private:
    struct WaitingStart
    {
        platform::store::ObjectID task; // null: the start without a task
        QString taskName;
        platform::Date at;
        std::function<void(Session *)> whenStarted;
    };

    WDTimer();
    // The last hold has ended: the start that waited is done, or refused.
    void startWhatWaited();
    // Drops the start that waits, if any, and says so ("StateChanged").
    std::optional<WaitingStart> takeWaitingStart();
    // Drops the start that waits when the user has deleted or archived its task.
    void dropWaitingStartOfLostTask();
    void setState(State state);
    void post(const QString &name, const QVariantMap &userInfo = QVariantMap());
    void save();
    // Writes the object's reference under `key` (none: removes the key). For an object the
    // store file does not hold yet, `waits` is set instead and the key is left as it is, until
    // a save brings the object there (storeWaitingReferences).
    void storeReference(const QString &key, const platform::store::ManagedObject *object,
                        bool &waits);
    void storeWaitingReferences();
    void startTicking();
    void stopTicking();
    platform::store::Store *markStore() const;
    void refreshRescueMark();
    template<typename T>
    T *inMainContext(T *object) const;

    Task *m_currentTask = nullptr;
    Session *m_currentSession = nullptr;
    State m_state = State::idle;
    DataProvider *m_dataProvider = nullptr;
    platform::Timer m_tickTimer;
    // Refreshes the running session's rescue mark in the store (RescueMark).
    platform::Timer m_markTimer;
    // A refresh that came while a job's rows were written on a worker: made once they are.
    platform::ObservationToken m_markAfterWrite;
    // Hands the current task and session to the settings' writer (settingsWriteDelay).
    platform::Timer m_settingsWriteTimer;
    bool m_markRefreshFailed = false;
    bool m_taskReferenceWaits = false;
    bool m_sessionReferenceWaits = false;
    platform::ObservationToken m_saveObservation;
    platform::ObservationToken m_durationObservation;
    platform::ObservationToken m_taskObservation;
    std::optional<WaitingStart> m_waitingStart;
};
