#include "engine/timer/WDTimer.h"

#include "engine/ColorSetManager.h"
#include "engine/PrefsManager.h"
#include "engine/SharedInstance.h"
#include "engine/timer/RescueMark.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/ErrorPresentation.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "platform/store/Store.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

using platform::Date;
using platform::UserDefaults;

namespace {

Q_LOGGING_CATEGORY(lcTimer, "tikora.timer")

// A tick lands this long after the whole second it shows, so that the second has surely begun
// when the display reads the time.
constexpr double tickSlack = 0.005;

// Several keys written by one operation reach the file in one write, handed to the settings'
// writer a moment after the operation ends (`settingsWriteDelay`): a burst of starts and pauses
// writes once, and the action itself never serialises or writes the settings. Nested
// operations write once, at the end of the outermost. The values wait in memory meanwhile; a
// quit writes them. The file is not flushed to disk either: after a crash or a power cut the
// store's rescue mark, saved with the session, brings the running session back, whatever the
// settings hold.
class DefaultsWriteBatch
{
public:
    explicit DefaultsWriteBatch(platform::Timer &writeTimer) : m_writeTimer(writeTimer) { }
    ~DefaultsWriteBatch()
    {
        if (m_batch.isOutermost() && !m_writeTimer.isActive())
            m_writeTimer.start(WDTimer::settingsWriteDelay, false,
                               [] { UserDefaults::standard().synchronizeInBackground(); });
    }
    DefaultsWriteBatch(const DefaultsWriteBatch &) = delete;
    DefaultsWriteBatch &operator=(const DefaultsWriteBatch &) = delete;

private:
    platform::Timer &m_writeTimer;
    UserDefaults::Batch m_batch{UserDefaults::standard(), UserDefaults::Write::later};
};

// A start whose begin lies no further back than this commits as one that begins now: the caller
// read the clock for it a moment before. A begin further back (auto-tracking's, where its match
// began) would be lost whole to a power cut before the rescue mark's first refresh.
constexpr double startBeginsNowWithin = 0.25;

int trackingHolds = 0;
// The holds of trackingHolds that hold pauses too.
int pauseHolds = 0;

} // namespace

WDTimer::TrackingHold::TrackingHold(Held held) : m_held(held)
{
    ++trackingHolds;
    if (m_held != Held::startsAndPauses)
        return;
    ++pauseHolds;
    // The tree is replaced, or the program ends: a start that waited for a merge is not done
    // after that (nothing would pause it again before the end).
    if (const auto &timer = sharedInstanceSlot<WDTimer>(); timer && timer->m_waitingStart) {
        qCInfo(lcTimer) << "the start that waited is dropped: starts and pauses are held";
        timer->takeWaitingStart();
    }
}

WDTimer::TrackingHold::~TrackingHold()
{
    if (m_held == Held::startsAndPauses)
        --pauseHolds;
    if (--trackingHolds != 0)
        return;
    // The user's start first: what looks again on the notice (auto-tracking) sees it done.
    if (const auto &timer = sharedInstanceSlot<WDTimer>())
        timer->startWhatWaited();
    platform::NotificationCenter::defaultCenter().post(NotificationName::trackingReleased, nullptr);
}

bool WDTimer::trackingHeld()
{
    return trackingHolds > 0;
}

bool WDTimer::pausesHeld()
{
    return pauseHolds > 0;
}

std::optional<WDTimer::State> WDTimer::stateFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 4)
        return std::nullopt;
    return static_cast<State>(rawValue);
}

WDTimer &WDTimer::shared()
{
    auto &instance = sharedInstanceSlot<WDTimer>();
    if (!instance) {
        if (!DataProvider::shared())
            qFatal("WDTimer: created before the shared data provider was set");
        instance.reset(new WDTimer);
    }
    return *instance;
}

void WDTimer::resetShared()
{
    sharedInstanceSlot<WDTimer>().reset();
}

WDTimer::WDTimer() : m_dataProvider(DataProvider::shared())
{
    m_saveObservation
            = m_dataProvider->context().onDidSave([this](const platform::store::SaveNotice &) {
                  storeWaitingReferences();
                  // The task of a start that waits was deleted or archived: the start goes with
                  // it, without a word, as a session running on it would. (The task lists take it
                  // back with a pause before they delete or archive; this catches the rest.)
                  dropWaitingStartOfLostTask();
              });
}

WDTimer::~WDTimer() = default;

template<typename T>
T *WDTimer::inMainContext(T *object) const
{
    return object ? m_dataProvider->context().objectInContext(object) : nullptr;
}

bool WDTimer::isRunning() const
{
    return m_currentSession && m_currentSession->isRunning();
}

platform::Observable *WDTimer::observableValueForKey(std::string_view key) const
{
    if (key == "currentTask")
        return m_currentTask;
    if (key == "currentSession")
        return m_currentSession;
    return nullptr;
}

void WDTimer::post(const QString &name, const QVariantMap &userInfo)
{
    platform::NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
}

void WDTimer::storeReference(const QString &key, const platform::store::ManagedObject *object,
                             bool &waits)
{
    // The settings name only what the store file holds: an object whose save failed keeps its
    // key in memory only, and after a kill the store may give that key to another object, which
    // the timer would then come back on. Until a save brings the object there the key keeps
    // what it named before.
    waits = object && object->isInserted() && m_dataProvider->coreDataManager();
    if (waits)
        return;
    UserDefaults &defaults = UserDefaults::standard();
    if (object)
        defaults.setValue(key, DataProvider::archiveObjectURI(object));
    else
        defaults.removeObject(key);
}

void WDTimer::storeWaitingReferences()
{
    if (!m_taskReferenceWaits && !m_sessionReferenceWaits)
        return;
    DefaultsWriteBatch batch(m_settingsWriteTimer);
    if (m_taskReferenceWaits)
        storeReference(currentTaskKey, m_currentTask, m_taskReferenceWaits);
    if (m_sessionReferenceWaits)
        storeReference(currentSessionKey, m_currentSession, m_sessionReferenceWaits);
}

void WDTimer::save()
{
    if (CoreDataManager *manager = m_dataProvider->coreDataManager())
        manager->saveChanges();
}

// --- Properties ---------------------------------------------------------------------------------

void WDTimer::setCurrentTask(Task *task)
{
    DefaultsWriteBatch batch(m_settingsWriteTimer);
    changeValueForKey("currentTask", [&] { m_currentTask = task; });
    storeReference(currentTaskKey, task, m_taskReferenceWaits);
}

void WDTimer::setCurrentSession(Session *session)
{
    DefaultsWriteBatch batch(m_settingsWriteTimer);
    post(NotificationName::willSetCurrentSession);
    m_durationObservation.reset();
    m_taskObservation.reset();
    changeValueForKey("currentSession", [&] { m_currentSession = session; });
    if (session) {
        m_durationObservation = platform::observe(*session, "effectiveDuration",
                                                  [this](const platform::ObservedChange &) {
                                                      post(NotificationName::durationChanged);
                                                  });
        // A session moved to another task in the editor takes the timer along.
        m_taskObservation = platform::observe(*session, "task",
                                              [this, session](const platform::ObservedChange &) {
                                                  if (session == m_currentSession)
                                                      setCurrentTask(session->task());
                                              });
    }
    storeReference(currentSessionKey, session, m_sessionReferenceWaits);
    post(NotificationName::didSetCurrentSession);
}

void WDTimer::setState(State state)
{
    if (state == m_state)
        return;
    changeValueForKey("state", [&] { m_state = state; });
    post(NotificationName::stateChanged);
}

// --- Setters of the four situations --------------------------------------------------------------

void WDTimer::setRunningSession(Session *session)
{
    session = inMainContext(session);
    if (!session)
        return;
    DefaultsWriteBatch batch(m_settingsWriteTimer);
    if (m_currentSession)
        m_currentSession->setIsRunning(false);
    if (m_currentTask)
        m_dataProvider->setHasRunningSession(m_currentTask, false);
    setCurrentSession(session);
    session->setIsRunning(true);
    setCurrentTask(session->task());
    if (m_currentTask)
        m_dataProvider->setHasRunningSession(m_currentTask, true);
    setState(session->autotracked() ? State::runningAutotracked : State::runningManually);
}

void WDTimer::setPausedSession(Session *session)
{
    session = inMainContext(session);
    if (!session)
        return;
    DefaultsWriteBatch batch(m_settingsWriteTimer);
    stopTicking();
    if (m_currentSession)
        m_currentSession->setIsRunning(false);
    if (m_currentTask)
        m_dataProvider->setHasRunningSession(m_currentTask, false);
    if (session != m_currentSession) {
        session->setIsRunning(false);
        setCurrentSession(session);
        setCurrentTask(session->task());
        if (m_currentTask)
            m_dataProvider->setHasRunningSession(m_currentTask, false);
    }
    setState(State::paused);
}

void WDTimer::setIdleWithTask(Task *task)
{
    task = inMainContext(task);
    DefaultsWriteBatch batch(m_settingsWriteTimer);
    // Nothing runs once the timer is idle: no tick, no running marker, no running session.
    stopTicking();
    if (m_currentSession) {
        m_currentSession->setIsRunning(false);
        setCurrentSession(nullptr);
    }
    if (m_currentTask != task) {
        if (m_currentTask && m_currentTask->hasRunningSession())
            m_dataProvider->setHasRunningSession(m_currentTask, false);
        setCurrentTask(task);
    }
    if (task && task->hasRunningSession())
        m_dataProvider->setHasRunningSession(task, false);
    setState(State::idleWithTask);
}

std::function<void()> WDTimer::keepState()
{
    const State state = m_state;
    Task *task = m_currentTask;
    Session *session = m_currentSession;
    return [this, state, task, session] {
        switch (state) {
        case State::runningManually:
        case State::runningAutotracked:
            setRunningSession(session);
            if (isRunning())
                startTicking();
            break;
        case State::paused:
            setPausedSession(session);
            break;
        case State::idleWithTask:
            setIdleWithTask(task);
            break;
        case State::idle:
            setIdle();
            break;
        }
    };
}

void WDTimer::setIdle()
{
    // The timer lets go of its task (deleted, archived, replaced): a start that waits on it goes
    // with it, rather than make a new task to start on.
    if (m_currentTask && m_waitingStart && m_waitingStart->task.isNull()) {
        qCInfo(lcTimer) << "the start that waited is dropped: the timer let go of its task";
        takeWaitingStart();
    }
    DefaultsWriteBatch batch(m_settingsWriteTimer);
    stopTicking();
    if (m_currentSession) {
        m_currentSession->setIsRunning(false);
        setCurrentSession(nullptr);
    }
    if (m_currentTask) {
        m_dataProvider->setHasRunningSession(m_currentTask, false);
        setCurrentTask(nullptr);
    }
    setState(State::idle);
}

// --- Starting and stopping ---------------------------------------------------------------------

std::optional<float> WDTimer::inheritedHourlyRate(const Node *node)
{
    for (const Folder *ancestor = node ? node->parent() : nullptr; ancestor;
         ancestor = ancestor->parent()) {
        if (ancestor->hourlyRateIsSet())
            return ancestor->hourlyRate();
    }
    return std::nullopt;
}

Session *WDTimer::startSession(Task *task, Date at, bool byAutotracking)
{
    if (trackingHeld()) {
        qCInfo(lcTimer) << "no start while tracking is held (the data is being replaced, or the "
                           "program ends)";
        return nullptr;
    }
    DefaultsWriteBatch batch(m_settingsWriteTimer);
    const Date now = Date::now();
    const bool endsASession = isRunning();
    if (endsASession) {
        // Auto-tracking starts at the moment its match began: the running session ends there,
        // so that no stretch of time is counted twice, but never before its own begin.
        Date stopAt = std::min(now, at);
        if (const std::optional<Date> begin = m_currentSession->begin())
            stopAt = std::max(stopAt, *begin);
        stopSession(stopAt);
    }

    task = inMainContext(task);
    // A task deleted and not saved yet (a restore whose store is still being written, a deletion
    // whose save failed) would leave the session without a task, which the repairs then take
    // away: the session goes where a start without a task goes.
    if (task && task->isDeleted())
        task = nullptr;
    if (!task)
        task = m_currentTask && !m_currentTask->isDeleted() ? m_currentTask : createDefaultTask();

    auto *session = m_dataProvider->context().insert<Session>();
    session->setBegin(now);
    if (task->isBillable()) {
        const std::optional<float> rate = task->hourlyRateIsSet()
                ? std::optional<float>(task->hourlyRate())
                : inheritedHourlyRate(task);
        if (rate) {
            session->setHourlyRate(*rate);
            session->setBillableState(Session::billable);
        }
    }
    session->setBegin(at);
    m_dataProvider->updateConfirmedDuration(session);
    m_dataProvider->setSessionTask(session, task);
    session->setAutotracked(byAutotracking);
    task->setLastSessionBegin(at);
    // The rescue mark goes in with the session: the file never holds one without the other.
    platform::store::Store *store = markStore();
    if (store)
        RescueMark::stage(*store, *session);
    {
        // A start that ends no session, begins now and carries no other change commits without
        // waiting for the disk. Until the rescue mark's first refresh (or any save before it)
        // flushes the log, a power cut takes the file back to before the start, whole, which
        // costs no more than the mark's interval; a launch would have ended the session at its
        // mark, which is its begin, and so kept nothing of it either. A process that is killed
        // loses nothing: the commit is in the file system. What the commit holds is checked as
        // it is written: a save being written on a worker meanwhile (a restore) goes first, and
        // whatever it brings along, its totals or its own changes after a failed write, is
        // flushed.
        std::optional<platform::store::Store::UnflushedSaves> unflushed;
        if (store && !endsASession && at >= now.addingTimeInterval(-startBeginsNowWithin)) {
            static const std::uint64_t lastSessionBegin = std::uint64_t(1)
                    << Task::entity().property("lastSessionBegin")->index;
            unflushed.emplace(*store,
                              platform::store::Store::CommitContents{
                                      {session},
                                      {{task, lastSessionBegin}},
                                      {RescueMark::sessionKey, RescueMark::lastAliveKey}});
            qCDebug(lcTimer) << "the start commits without waiting for the disk";
        }
        // With the end and totals of a session it stopped, if any, in the same commit.
        m_dataProvider->saveWithQueuedTotals();
    }

    setRunningSession(session);
    startTicking();
    post(NotificationName::started,
         {{byAutotrackingKey, byAutotracking}, {sessionKey, QVariant::fromValue(session)}});
    return session;
}

Session *WDTimer::requestStart(Task *task, Date at, std::function<void(Session *)> whenStarted)
{
    if (trackingHeld() && !pausesHeld()) {
        WaitingStart waiting{{}, {}, at, std::move(whenStarted)};
        if (task) {
            waiting.task = task->objectID();
            waiting.taskName = task->name();
        }
        m_waitingStart = std::move(waiting);
        qCInfo(lcTimer) << "the start waits until the import's rows are saved";
        // Shown as the start it will be, with Pause to take it back.
        post(NotificationName::stateChanged);
        return nullptr;
    }
    takeWaitingStart();
    Session *session = startSession(task, at, false);
    if (session && whenStarted)
        whenStarted(session);
    return session;
}

std::optional<WDTimer::WaitingStart> WDTimer::takeWaitingStart()
{
    std::optional<WaitingStart> waiting = std::exchange(m_waitingStart, std::nullopt);
    if (waiting)
        post(NotificationName::stateChanged);
    return waiting;
}

Task *WDTimer::waitingStartTask() const
{
    if (!m_waitingStart)
        return nullptr;
    if (m_waitingStart->task.isNull())
        return m_currentTask;
    return static_cast<Task *>(m_dataProvider->context().existingObject(m_waitingStart->task));
}

bool WDTimer::startWaitsFor(const Task *task) const
{
    return task && waitingStartTask() == task;
}

bool WDTimer::startWaitsWithin(const Node *node) const
{
    const Task *task = waitingStartTask();
    return node && task && (task == node || task->isDescendant(node));
}

bool WDTimer::showsRunning(const Task *task) const
{
    if (startWaits())
        return startWaitsFor(task);
    return task && isRunning() && m_currentSession->task() == task;
}

void WDTimer::dropWaitingStartOfLostTask()
{
    if (!m_waitingStart)
        return;
    // One without a task of its own and no current task makes a new task: nothing to lose.
    if (m_waitingStart->task.isNull() && !m_currentTask)
        return;
    const Task *task = waitingStartTask();
    if (task && !task->isDeleted() && !task->archived())
        return;
    qCInfo(lcTimer) << "the start that waited is dropped: its task was deleted or archived";
    takeWaitingStart();
}

void WDTimer::startWhatWaited()
{
    std::optional<WaitingStart> waiting = takeWaitingStart();
    if (!waiting || trackingHeld())
        return;
    Task *task = nullptr;
    if (!waiting->task.isNull()) {
        // Deleted, or taken back with the import that made it: none.
        task = static_cast<Task *>(m_dataProvider->context().existingObject(waiting->task));
        if (!task) {
            qCInfo(lcTimer) << "the start that waited is not done: its task is gone";
            // It was shown as running, and would have stopped the session that runs: nothing
            // runs after it, as after a Pause.
            pauseSession(Date::now(), false);
            post(NotificationName::startRefused, {{taskNameKey, waiting->taskName}});
            platform::presentError(
                    {errorDomain,
                     startedTaskIsGone,
                     QCoreApplication::translate("WDTimer", "The timer was not started."),
                     {{QStringLiteral("detail"),
                       QCoreApplication::translate(
                               "WDTimer",
                               "“%1” was asked for while an import was being saved, and that "
                               "task no longer exists.")
                               .arg(waiting->taskName)}}});
            return;
        }
    }
    // Archived meanwhile, its save still to come: nothing starts on it, and nothing runs, as
    // when the user archives a task that runs.
    if (const Task *starting = task ? task : m_currentTask; starting && starting->archived()) {
        qCInfo(lcTimer) << "the start that waited is not done: its task is archived";
        pauseSession(Date::now(), false);
        return;
    }
    // A pause went through meanwhile (auto-tracking's): the new session begins after it, so
    // that no time counts twice.
    Date at = waiting->at;
    if (m_currentSession && !m_currentSession->isRunning() && m_currentSession->end())
        at = std::max(at, *m_currentSession->end());
    Session *session = startSession(task, at, false);
    if (session)
        qCInfo(lcTimer) << "the start that waited is done";
    if (session && waiting->whenStarted)
        waiting->whenStarted(session);
}

void WDTimer::pauseSession(Date at, bool byAutotracking)
{
    if (!byAutotracking && m_waitingStart) {
        qCInfo(lcTimer) << "a pause drops the start that waited";
        takeWaitingStart();
    }
    if (!isRunning() || pausesHeld())
        return;
    DefaultsWriteBatch batch(m_settingsWriteTimer);
    // "Paused" means stopped: a session that cannot be stopped runs on, unannounced.
    if (!stopSession(at))
        return;
    // One commit for the whole pause: the session's end, the totals it changes and the end of
    // its rescue mark.
    if (platform::store::Store *store = markStore())
        RescueMark::stageRemoval(*store);
    m_dataProvider->saveWithQueuedTotals();
    QVariantMap userInfo{{byAutotrackingKey, byAutotracking}};
    if (m_currentSession)
        userInfo.insert(sessionKey, QVariant::fromValue(m_currentSession));
    post(NotificationName::paused, userInfo);
}

void WDTimer::pauseBeforeWaitingStart(Date at)
{
    std::optional<WaitingStart> waiting = std::exchange(m_waitingStart, std::nullopt);
    if (waiting)
        at = std::min(at, waiting->at);
    pauseSession(at, false);
    if (!waiting)
        return;
    m_waitingStart = std::move(waiting);
    // What the pause's notice showed, the start that waits shows again.
    post(NotificationName::stateChanged);
}

bool WDTimer::stopSession(Date at)
{
    Session *session = m_currentSession;
    if (!session)
        return false;
    Task *task = session->task();
    if (!task)
        return false; // without a task there is nothing to be paused or idle on
    stopTicking();

    const Date begin = session->begin().value_or(Date::now());
    session->setEnd(at < begin ? begin : at);
    m_dataProvider->updateConfirmedDuration(session);
    // The real length, fractions of a second included: what is dropped or rounded is what was
    // tracked, not what the display shows of it.
    const double duration = std::max(0.0, *session->end() - begin);

    PrefsManager &prefs = PrefsManager::shared();
    // The preferences keep both indexes inside their tables.
    const double threshold
            = PrefsManager::_dropSessionThresholdValues[std::size_t(prefs.dropSessionThreshold())];
    if (duration < threshold) {
        post(NotificationName::willDropSession, {{sessionKey, QVariant::fromValue(session)}});
        setIdleWithTask(task);
        m_dataProvider->_nodesWantUpdateConfirmedDuration.insert(task);
        m_dataProvider->context().deleteObject(session);
        return true;
    }

    const double rounded = roundedDuration(duration);
    if (rounded != duration) {
        post(NotificationName::willRoundSession,
             {{sessionKey, QVariant::fromValue(session)}, {fromKey, duration}, {toKey, rounded}});
        session->setOriginalEnd(at);
        session->setEnd(begin.addingTimeInterval(rounded));
        m_dataProvider->updateConfirmedDuration(session);
        const double step = PrefsManager::_roundingToValues[std::size_t(prefs.roundingTo())];
        session->setRoundingTo(static_cast<std::int16_t>(step));
        session->setRoundingMethod(static_cast<std::int16_t>(prefs.roundingMethod()));
    } else {
        session->setOriginalEnd(at);
    }
    setPausedSession(session);
    return true;
}

double WDTimer::roundedDuration(double duration) const
{
    PrefsManager &prefs = PrefsManager::shared();
    if (!prefs.roundingEnabled())
        return duration;
    const double step = PrefsManager::_roundingToValues[std::size_t(prefs.roundingTo())];
    switch (prefs.roundingMethod()) {
    case RoundingMethodOption::nearest:
        return step * std::round(duration / step);
    case RoundingMethodOption::down:
        return step * std::floor(duration / step);
    case RoundingMethodOption::up:
        break;
    }
    return step * std::ceil(duration / step);
}

void WDTimer::toggle()
{
    if (runsOrStartWaits())
        pauseSession(Date::now(), false);
    else
        requestStart(nullptr, Date::now());
}

void WDTimer::clear()
{
    if (!isRunning() && m_state != State::paused)
        return;
    DefaultsWriteBatch batch(m_settingsWriteTimer);
    stopTicking();
    if (m_currentTask)
        setIdleWithTask(m_currentTask);
    else
        setIdle();
    post(NotificationName::cleared);
}

Task *WDTimer::createDefaultTask()
{
    const QString name = m_dataProvider->taskCount() == 0
            ? QCoreApplication::translate("WDTimer", "First task")
            : QCoreApplication::translate("WDTimer", "New task");
    auto *task = m_dataProvider->context().insert<Task>();
    m_dataProvider->updateNode(
            task,
            {{QStringLiteral("name"), name},
             {QStringLiteral("colorId"), int(ColorSetManager::shared().nextColorSet().second)}});
    return task;
}

// --- The tick ------------------------------------------------------------------------------------

void WDTimer::startTicking()
{
    // Aligned to the running session's whole seconds: each tick lands just after the displayed
    // duration has moved on by one, so no second is shown twice or skipped.
    double delay = tickInterval;
    if (m_currentSession && m_currentSession->begin()) {
        const double elapsed = Date::now() - *m_currentSession->begin();
        delay = tickInterval - (elapsed - std::floor(elapsed));
    }
    m_tickTimer.start(delay + tickSlack, tickInterval, true, [this] { tick(); });
    m_markTimer.start(RescueMark::refreshInterval, true, [this] { refreshRescueMark(); });
}

void WDTimer::stopTicking()
{
    m_tickTimer.stop();
    m_markTimer.stop();
    m_markAfterWrite.reset();
}

platform::store::Store *WDTimer::markStore() const
{
    // Only where the timer's changes are saved at all.
    return m_dataProvider->coreDataManager() ? &m_dataProvider->context().store() : nullptr;
}

void WDTimer::refreshRescueMark()
{
    platform::store::Store *store = markStore();
    if (!store || !isRunning())
        return;
    platform::store::Context &context = store->mainContext();
    if (context.isWritingOnWorker()) {
        // A write now would wait for the job's rows (seconds on a large store) and hold the
        // program meanwhile, and then carry the time from before the wait. The mark is
        // refreshed as soon as the rows are written, with the time then.
        if (m_markAfterWrite.isEmpty())
            m_markAfterWrite = context.onWorkerWriteEnded([this] {
                m_markAfterWrite.reset();
                refreshRescueMark();
            });
        return;
    }
    const std::optional<platform::store::Error> error
            = RescueMark::refresh(*store, *m_currentSession);
    // Said once per spell of failures: the next save reports what it costs to the user.
    if (error && !m_markRefreshFailed)
        qCWarning(lcTimer).noquote()
                << "the running session's rescue mark was not refreshed:" << error->message;
    m_markRefreshFailed = error.has_value();
}

void WDTimer::tick()
{
    Session *session = m_currentSession;
    if (!session)
        return;
    session->willChangeValueForKey("effectiveDuration");
    session->didChangeValueForKey("effectiveDuration");
    if (Task *task = session->task())
        task->notifyEffectiveDurationChanged();
}

// --- Launch -------------------------------------------------------------------------------------

void WDTimer::restoreState()
{
    if (m_state != State::idle)
        return;
    DefaultsWriteBatch batch(m_settingsWriteTimer);
    platform::store::ManagedObject *sessionObject
            = m_dataProvider->objectForDefaultsKey(currentSessionKey);
    platform::store::ManagedObject *taskObject
            = m_dataProvider->objectForDefaultsKey(currentTaskKey);
    auto *session = sessionObject && sessionObject->isKindOf(Session::entity())
            ? static_cast<Session *>(sessionObject)
            : nullptr;
    auto *task = taskObject && taskObject->isKindOf(Task::entity())
            ? static_cast<Task *>(taskObject)
            : nullptr;
    if (session && session->task()) {
        if (session->autotracked()) {
            session->setAutotracked(false);
            save();
        }
        if (!session->end()) {
            setRunningSession(session);
            startTicking();
        } else {
            setPausedSession(session);
        }
        return;
    }
    if (session)
        UserDefaults::standard().removeObject(currentSessionKey);
    if (task)
        setIdleWithTask(task);
}
