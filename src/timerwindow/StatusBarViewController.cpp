/*
 * Keeps a status bar view and its tray item in step with the timer, the preferences and the
 * auto-tracking countdown. Observers first write into the view; pushToItem() then reads the label
 * and the icon back out of it, so a change to the view reaches the tray only with a push after it.
 * The look (button, colours, bar) and the durations have separate update methods, and handlers
 * call one or both. Session observers are exchanged along with the timer's current session. Clicks
 * on the tray item travel the other way, through the view.
 */
#include "timerwindow/StatusBarViewController.h"

#include "engine/ColorSetManager.h"
#include "engine/PrefsManager.h"
#include "engine/autotracking/AutoTrackingIndicatorSource.h"
#include "engine/reports/ReportHelper.h"
#include "engine/timer/WDTimer.h"
#include "model/DateHelper.h"
#include "model/Folder.h"
#include "model/ManagedObjectContextChanges.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TimeInterval.h"
#include "platform/NotificationCenter.h"
#include "platform/Observation.h"
#include "platform/Paths.h"
#include "platform/desktop/StatusItem.h"
#include "platform/desktop/StatusNotifierItem.h"
#include "platform/desktop/WindowSystem.h"
#include "timerwindow/DurationLabelMode.h"
#include "timerwindow/StatusBarDurationLabel.h"
#include "timerwindow/StatusBarProgressBar.h"
#include "timerwindow/StatusBarStartPauseButton.h"
#include "timerwindow/StatusBarView.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

WDTimer &timer()
{
    return WDTimer::shared();
}

float clampedProgress(float progress)
{
    return std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
}

} // namespace

StatusBarViewController::StatusBarViewController(const QDBusConnection &bus,
                                                 AutoTrackingIndicatorSource *autoTracking,
                                                 QObject *parent)
    : QObject(parent), m_view(std::make_unique<StatusBarView>()), m_autoTracking(autoTracking)
{
    // Comes before the first setSessionRunning() below, because the view consults this source when
    // it picks the button's state.
    m_view->setAutoTracking(autoTracking);
    m_statusItem = new platform::StatusItem(
            QString::fromUtf16(platform::paths::applicationIdentifier), bus, this);
    m_statusItem->setTitle(QStringLiteral("Tikora"));
    connect(m_statusItem, &platform::StatusItem::activated, this,
            &StatusBarViewController::onActivated);
    connect(m_statusItem, &platform::StatusItem::secondaryActivated, this,
            &StatusBarViewController::onSecondaryActivated);
    // Whether the icon carries the time by default depends on the panel. While a watcher is
    // still answering that is unknown, and the first icon the panel reads must not carry a time
    // that its own label already shows.
    const auto followHost = [this] {
        if (m_statusItem->backend() == platform::StatusItem::Backend::None
            && m_statusItem->statusNotifierItem()->isPending())
            return;
        PrefsManager::shared().setStatusBarIconShowsDurationByDefault(
                !m_statusItem->hostDrawsLabel());
    };
    // Either signal may bring the answer that the early return above waits for; until then the
    // default stays as it was.
    connect(m_statusItem, &platform::StatusItem::hostDrawsLabelChanged, this, followHost);
    connect(m_statusItem, &platform::StatusItem::backendChanged, this, followHost);
    // Runs before applyLabelPreferences(), whose pushes send the first icon, and before observe(),
    // so this change of the default causes no push of its own.
    followHost();

    // Must exist before applyLabelPreferences(), which reaches updateStartPauseAction() and sets
    // the text there.
    m_startPauseAction = new QAction(this);
    m_startPauseAction->setObjectName(QStringLiteral("StartPauseAction"));
    connect(m_startPauseAction, &QAction::triggered, this, [this] {
        if (isEnabled())
            m_view->_onPlayPauseClick();
    });

    // The view's own load, then its appearance.
    applyLabelPreferences();
    // observe() sets the dot for blacklisted matches without a push; the one in
    // updateItemDarkMode() right after carries it to the tray.
    observe();
    updateItemDarkMode();
    scheduleDayChange();
}

// The animator holds a plain pointer to this object as its delegate, so it is stopped first, while
// the view it writes to still exists.
StatusBarViewController::~StatusBarViewController()
{
    if (_durationAnimator)
        _durationAnimator->stop();
    removeSessionObservers();
}

void StatusBarViewController::setMenu(QMenu *menu)
{
    m_statusItem->setMenu(menu);
}

// Three switches for three ways in: the view's for clicks on the item, the button's for the
// secondary click, which checks the view's as well, and the action's for the menu. They have to
// change together.
void StatusBarViewController::setEnabled(bool enabled)
{
    m_view->setEnabled(enabled);
    m_view->startPauseButton()->setEnabled(enabled);
    m_startPauseAction->setEnabled(enabled);
}

bool StatusBarViewController::isEnabled() const
{
    return m_view->isEnabled();
}

// A stored number that durationLabelMode() does not know falls back to 0. Callers cast the result
// to DurationLabelMode without a check of their own, so they should read the preference through
// here.
int StatusBarViewController::labelMode() const
{
    return durationLabelMode(PrefsManager::shared().statusBarLabelMode()).has_value()
            ? PrefsManager::shared().statusBarLabelMode()
            : 0;
}

// --- Observation --------------------------------------------------------------------------------

void StatusBarViewController::observe()
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    using N = WDTimer::NotificationName;
    m_observations.push_back(
            center.addObserver(N::stateChanged, nullptr,
                               [this](const platform::Notification &) { _onTimerStateChanged(); }));
    m_observations.push_back(center.addObserver(
            N::willSetCurrentSession, nullptr,
            [this](const platform::Notification &) { _onTimerCurrentSessionWillSet(); }));
    m_observations.push_back(center.addObserver(
            N::didSetCurrentSession, nullptr,
            [this](const platform::Notification &) { _onTimerCurrentSessionDidSet(); }));
    m_observations.push_back(center.addObserver(N::willRoundSession, nullptr,
                                                [this](const platform::Notification &n) {
                                                    _onTimerWillRoundSessionWithNotification(n);
                                                }));
    m_observations.push_back(
            center.addObserver(ManagedObjectContextChanges::didChangeNotification, nullptr,
                               [this](const platform::Notification &) { _onContextChanged(); }));

    // Both keys change which labels show, so the whole layout and the item's width are worked out
    // again, not just the texts.
    for (const char *key : {"statusBarLabelMode", "statusBarLabelShowSeconds"})
        m_observations.push_back(
                platform::observe(PrefsManager::shared(), key, [this](const platform::ObservedChange &) {
                    applyLabelPreferences();
                }));
    // Only the picture depends on this key, and pushToItem() reads the preference itself, so the
    // view needs no update.
    m_observations.push_back(
            platform::observe(PrefsManager::shared(), "statusBarIconShowsDuration",
                              [this](const platform::ObservedChange &) { pushToItem(); }));

    // A new name matters to the tooltip, a new colour to the button and the bar.
    for (const char *key : {"currentTask", "currentTask.name", "currentTask.colorId"})
        m_observations.push_back(
                platform::observe(timer(), key, [this](const platform::ObservedChange &) {
                    _updateStatusBarViewState();
                }));

    if (m_autoTracking) {
        platform::Observable &monitor = m_autoTracking->observable();
        m_observations.push_back(platform::observe(
                monitor, "countdownState",
                [this](const platform::ObservedChange &) { onCountdownStateChanged(); }));
        // While a countdown leads to a start, itemTask() answers with this task, so a change of it
        // changes the colours and the tooltip even though the timer's own task stays the same.
        m_observations.push_back(platform::observe(
                monitor, "countdownTask",
                [this](const platform::ObservedChange &) { _updateStatusBarViewState(); }));
        m_observations.push_back(platform::observe(
                monitor, "hasBlacklistedMatches", [this](const platform::ObservedChange &) {
                    m_view->setBlacklistedMatchedIndicatorVisible(
                            m_autoTracking->hasBlacklistedMatches(), true);
                    pushToItem();
                }));
    }
    addSessionObservers();
    // A countdown that began before this point sends no change of state any more, so its progress
    // observer is added by hand.
    if (m_autoTracking && m_autoTracking->countdownState() != ATCountdownState::none)
        observeCountdownProgress(true);
    m_view->setBlacklistedMatchedIndicatorVisible(
            m_autoTracking && m_autoTracking->hasBlacklistedMatches(), false);
}

void StatusBarViewController::addSessionObservers()
{
    Session *session = timer().currentSession();
    if (!session)
        return;
    // Kept along with the tokens, so that it names the session they belong to;
    // removeSessionObservers() resets both together.
    m_observedSession = session;
    for (const char *key : {"task.name", "task.colorId"})
        m_sessionObservations.push_back(
                platform::observe(*session, key, [this](const platform::ObservedChange &) {
                    _updateStatusBarViewState();
                }));
    // The timer's tick: once a second while the session runs.
    m_sessionObservations.push_back(platform::observe(
            *session, "effectiveDuration",
            [this](const platform::ObservedChange &) { _updateStatusBarViewDurationValue(); }));
    // Changes the button between its running and auto-tracking states. The menu action is left
    // alone, as updateStartPauseAction() has the same text for both.
    m_sessionObservations.push_back(
            platform::observe(*session, "autotracked", [this](const platform::ObservedChange &) {
                m_view->setSessionRunning(timer().runsOrStartWaits());
                pushToItem();
            }));
}

void StatusBarViewController::removeSessionObservers()
{
    // Letting go of the tokens ends the observations, so nothing more arrives from the old
    // session.
    m_sessionObservations.clear();
    m_observedSession = nullptr;
}

// May be called repeatedly with the same value: a change from one active countdown state to
// another asks for the observer again, and the flag keeps it from being registered twice. Turning
// it on needs m_autoTracking to be set.
void StatusBarViewController::observeCountdownProgress(bool on)
{
    if (on && !_countdownProgressObserverAdded) {
        m_countdownProgressObservation = platform::observe(
                m_autoTracking->observable(), "countdownProgress",
                [this](const platform::ObservedChange &) { onCountdownProgressChanged(); });
        _countdownProgressObserverAdded = true;
    } else if (!on && _countdownProgressObserverAdded) {
        m_countdownProgressObservation = platform::ObservationToken();
        _countdownProgressObserverAdded = false;
    }
}

// --- Handlers -----------------------------------------------------------------------------------

void StatusBarViewController::_onTimerStateChanged()
{
    _updateStatusBarViewState();
    _updateStatusBarViewDurationValue();
}

// Handled before the exchange, so that the observers are gone while the old session is still the
// timer's current one.
void StatusBarViewController::_onTimerCurrentSessionWillSet()
{
    removeSessionObservers();
}

void StatusBarViewController::_onTimerCurrentSessionDidSet()
{
    // Clears once more, because addSessionObservers() only appends: without this, a second notice
    // in a row would leave each tick handled twice.
    removeSessionObservers();
    addSessionObservers();
}

// Rounding changes the session's duration in one jump, which the label plays as a short count from
// the old value to the new one.
void StatusBarViewController::_onTimerWillRoundSessionWithNotification(
        const platform::Notification &notification)
{
    // In the other modes the main label shows a total, and counting between two session values
    // would put a wrong number there.
    if (!mainValueIsCurrentSession(DurationLabelMode(labelMode())))
        return;
    const QVariant from = notification.userInfo.value(WDTimer::fromKey);
    const QVariant to = notification.userInfo.value(WDTimer::toKey);
    // Missing values and numbers of another type end here rather than being converted, so a notice
    // without both values starts no animation towards 0.
    if (from.typeId() != QMetaType::Double || to.typeId() != QMetaType::Double)
        return;
    animateCurrentDuration(from.toDouble(), to.toDouble());
}

// Edits elsewhere in the data can change today's totals without a tick of the current session, so
// all values are computed afresh.
void StatusBarViewController::_onContextChanged()
{
    _updateStatusBarViewDurationValue();
}

// The queued call belongs to this object, so Qt drops it if the controller is destroyed before the
// event loop gets to it.
void StatusBarViewController::_onDayOrCalendarLocaleChanged()
{
    // Not in place: the notice may come in the middle of other work on the data.
    QMetaObject::invokeMethod(
            this,
            [this] {
                _updateStatusBarViewState();
                _updateStatusBarViewDurationValue();
            },
            Qt::QueuedConnection);
}

void StatusBarViewController::_updateViews()
{
    _updateStatusBarViewState();
    _updateStatusBarViewDurationValue();
}

void StatusBarViewController::onCountdownStateChanged()
{
    if (m_autoTracking->countdownState() != ATCountdownState::none) {
        LumoProgressBar *bar = m_view->progressBar();
        // The bar receives the new countdown's progress before _updateStatusBarViewState() shows
        // it, so it does not appear at the point where an earlier countdown ended.
        bar->setProgress(clampedProgress(m_autoTracking->countdownProgress()));
        bar->updateProgress(false);
        observeCountdownProgress(true);
    } else {
        observeCountdownProgress(false);
    }
    _updateStatusBarViewState();
}

void StatusBarViewController::onCountdownProgressChanged()
{
    LumoProgressBar *bar = m_view->progressBar();
    bar->setProgress(clampedProgress(m_autoTracking->countdownProgress()));
    bar->updateProgress(true);
    // Cheap despite the frequency: the icon is redrawn only when the bar's rounded length changes.
    // If iconSize is 16, progress 0.50 and 0.52 both give 8, and 0.54 gives 9.
    pushToItem();
}

// --- State and values ---------------------------------------------------------------------------

Task *StatusBarViewController::itemTask() const
{
    // The order is the precedence: a countdown to a start, then a waiting start, then the timer's
    // task. The countdown's task is returned even if it is null; the default colours and an empty
    // task name show then, not the timer's task.
    if (m_autoTracking && m_autoTracking->countdownState() == ATCountdownState::toStart)
        return m_autoTracking->countdownTask();
    // A start that waits for an import's rows shows as the start it will be, on its task.
    if (Task *waiting = timer().waitingStartTask())
        return waiting;
    return timer().currentTask();
}

const ColorSet &StatusBarViewController::colorSet() const
{
    // The same choice as for the tooltip in pushToItem(), so that colour and name speak of one
    // task.
    const Task *task = itemTask();
    // A colour number outside the table (a damaged import) draws in the default set.
    return task ? ColorSetManager::shared().colorSet(task->colorId())
                : ColorSetManager::shared().defaultColorSet();
}

// The steps build on each other: setSessionRunning() settles the button's state,
// updateStartPauseAction() takes its text from that state, and the push comes last because it
// reads the button, the bar and the colours.
void StatusBarViewController::_updateStatusBarViewState()
{
    // A start that waits for an import's rows shows as the start it will be.
    m_view->setSessionRunning(timer().runsOrStartWaits());
    const ColorSet &colors = colorSet();
    StatusBarStartPauseButton *button = m_view->startPauseButton();
    button->setColorSet(colors);
    button->updateColors(false);
    m_view->progressBar()->setBarColor(colors.baseColor);
    updateProgressBarVisibility(true);
    updateStartPauseAction();
    pushToItem();
}

void StatusBarViewController::_updateStatusBarViewDurationValue()
{
    const Session *session = timer().currentSession();
    const auto mode = DurationLabelMode(labelMode());
    // The session's own task goes first; the timer's task stands in when there is no session or
    // the session has no task.
    const Task *task = session && session->task() ? session->task() : timer().currentTask();
    // Evaluated only in the modes that need them. Without a session or a task the value is 0, so
    // the labels read zero instead of keeping an old duration.
    const auto sessionValue = [&] { return session ? session->effectiveDuration() : 0.0; };
    const auto taskToday = [&] { return task ? task->effectiveDurationToday() : 0.0; };

    double main = 0.0;
    double second = 0.0;
    switch (mode) {
    case DurationLabelMode::currentSession:
        main = sessionValue();
        break;
    case DurationLabelMode::totalToday:
        main = ReportHelper::todayTotalDuration();
        break;
    // With 727 seconds in the session and 13200 in total today, main reads "00:12" and second
    // "03:40".
    case DurationLabelMode::currentSessionAndTotalToday:
        main = sessionValue();
        second = ReportHelper::todayTotalDuration();
        break;
    case DurationLabelMode::currentSessionAndTaskToday:
        main = sessionValue();
        second = taskToday();
        break;
    case DurationLabelMode::taskToday:
        main = taskToday();
        break;
    case DurationLabelMode::taskTodayAndTotalToday:
        main = taskToday();
        second = ReportHelper::todayTotalDuration();
        break;
    // A task outside any folder counts with its own total of today; without a session, or with one
    // that has no task, main stays 0.
    case DurationLabelMode::folderToday:
        // Only the session's task counts here, never the timer's task alone.
        if (const Task *running = session ? session->task() : nullptr)
            main = running->parent() ? running->parent()->effectiveDurationToday()
                                     : running->effectiveDurationToday();
        break;
    }
    showCurrentDuration(main);
    // Written in every mode, with 0 where the mode has no second value; whether the label shows
    // was decided in applyLabelPreferences().
    m_view->totalDurationLabel()->setText(TimeInterval::shortDurationString(second));
    pushToItem();
}

// Both labels get their text from the same value, so minutes and seconds turn over together, for
// ticks and for the animation alike. The caller has to push afterwards.
void StatusBarViewController::showCurrentDuration(double value)
{
    m_view->currentDurationLabel()->setText(TimeInterval::shortDurationString(value));
    if (_secondsVisible)
        m_view->currentDurationSecondsLabel()->setText(TimeInterval::secondsString(value));
}

void StatusBarViewController::applyLabelPreferences()
{
    m_view->setTotalDurationLabelVisible(showsTotalLabel(DurationLabelMode(labelMode())));
    // Set before the durations are updated below: showCurrentDuration() skips the seconds label
    // while this is false, and seconds just switched on would otherwise show an outdated text.
    _secondsVisible = PrefsManager::shared().statusBarLabelShowSeconds();
    m_view->setCurrentDurationShowSeconds(_secondsVisible);
    _updateStatusBarViewState();
    _updateStatusBarViewDurationValue();
    // The texts are set: size the labels to them, and the item to the labels.
    m_view->layoutDurationLabels();
    // Asked for only after the layout, since the width follows from where the last label ends.
    m_view->setItemWidth(m_view->requiredItemWidth());
    pushToItem();
}

void StatusBarViewController::updateItemDarkMode()
{
    // The application's look is always the dark one.
    m_view->setDarkMode(true);
    // The look moves the button's right edge, from 6 + 16 = 22 in the light look to 5 + 18 = 23 in
    // the dark one, and the labels follow it, so the width has to be measured again.
    m_view->setItemWidth(m_view->requiredItemWidth());
    pushToItem();
}

void StatusBarViewController::animateCurrentDuration(double from, double to)
{
    // An animation still under way is stopped first, so that two of them never write to the label
    // in turn.
    if (_durationAnimator)
        _durationAnimator->stop();
    _durationAnimator = std::make_unique<DurationAnimator>(
            DurationAnimator::defaultAnimationDuration, from, to);
    // Set before start(), so that the first update already has a receiver.
    _durationAnimator->delegate = this;
    _durationAnimator->start();
}

// Puts the value in between straight into the main label, past the choice by mode; the handler
// that starts the animation has already made sure that this label shows the session. The total
// label keeps its text meanwhile.
void StatusBarViewController::durationAnimatorDidUpdate(double duration)
{
    showCurrentDuration(duration);
    pushToItem();
}

// Gives the item's rectangle moved down by its own height, so an item at (1000, 0) of 80 by 22
// yields (1000, 22) with the same size. The result is a null rectangle while nothing is known of
// the item's place, and callers must expect that.
QRect StatusBarViewController::windowAnchorRect() const
{
    const std::optional<QRect> known = m_statusItem->geometryHint();
    if (!known)
        return QRect();
    QRect item = *known;
    if (item.isEmpty()) {
        // Only the point of the click is known: an item as large as the view there, under the
        // panel's edge where the panel reserves its room.
        const QPoint point = item.topLeft();
        const QSize size(m_view->width(), StatusBarView::viewHeight);
        // A point on no screen has no panel edge to go by, so the item is centred on it: for (500,
        // 300) and a view 80 wide, the corner is (500 - 40, 300 - 11) = (460, 289).
        if (const QScreen *screen = QGuiApplication::screenAt(point))
            item = platform::WindowSystem::itemAround(point, size, screen->geometry(),
                                                      screen->availableGeometry());
        else
            item = QRect(point - QPoint(size.width() / 2, size.height() / 2), size);
    }
    return item.translated(0, item.height());
}

void StatusBarViewController::updateProgressBarVisibility(bool animated)
{
    // Any countdown counts here, whereas itemTask() switches tasks only for one that leads to a
    // start.
    const bool counting
            = m_autoTracking && m_autoTracking->countdownState() != ATCountdownState::none;
    m_view->setProgressBarVisible(counting, animated);
}

// --- Day change ---------------------------------------------------------------------------------

void StatusBarViewController::scheduleDayChange()
{
    // Read once, so that the day and the wait are worked out from the same instant, even right at
    // midnight.
    const platform::Date now = platform::Date::now();
    // The end of the day's last second is the next local midnight, also on days of 23 or 25
    // hours.
    const platform::Date midnight
            = DateHelper::dateForType(now, DateForType::endOfDay).addingTimeInterval(1.0);
    // At 23:50:00 the wait is 600 seconds. Each midnight is computed anew when the one before has
    // passed, because a fixed interval of 24 hours would drift on days of another length. The
    // lower bound rules out a negative wait.
    m_dayTimer.start(std::max(midnight - now, 0.0), false, [this] {
        _onDayOrCalendarLocaleChanged();
        scheduleDayChange();
    });
}

std::optional<platform::Date> StatusBarViewController::nextDayChange() const
{
    if (!m_dayTimer.isActive())
        return std::nullopt;
    return m_dayTimer.fireDate();
}

// --- Clicks and the menu ------------------------------------------------------------------------

void StatusBarViewController::onActivated(const QPoint &position)
{
    // The status item keeps where the click was (the pointer's position where the host did
    // not say).
    Q_UNUSED(position);
    // No check for the enabled state here, as the view makes it before it tells its delegate.
    m_view->click();
}

void StatusBarViewController::onSecondaryActivated(const QPoint &position)
{
    Q_UNUSED(position);
    // The button's own rule: nothing while the item is disabled.
    if (m_view->isEnabled() && m_view->startPauseButton()->isEnabled())
        m_view->_onPlayPauseClick();
}

void StatusBarViewController::updateStartPauseAction()
{
    // Reads the button rather than the timer, so the button's state must be up to date before the
    // call. A new state needs a case of its own, or the action keeps its previous text.
    switch (m_view->startPauseButton()->state()) {
    case StartPauseButtonState::startCountdown:
        m_startPauseAction->setText(tr("Abort Countdown"));
        break;
    case StartPauseButtonState::running:
    case StartPauseButtonState::autoTracking:
        m_startPauseAction->setText(tr("Pause Timer"));
        break;
    case StartPauseButtonState::paused:
        m_startPauseAction->setText(tr("Start Timer"));
        break;
    }
}

// --- The tray item ------------------------------------------------------------------------------

QString StatusBarViewController::currentIconText() const
{
    // An empty text makes itemIcon() draw the button's glyph.
    if (!PrefsManager::shared().statusBarIconShowsDuration())
        return QString();
    // "H:MM" of the main value: the hours without a leading zero, so that four characters fit.
    const QString hoursAndMinutes = m_view->currentDurationLabel()->text();
    // "00:12" becomes "0:12", while "12:05" stays. The colon has to lie beyond the second
    // character, so that a text such as "0:12" does not lose its only hour digit.
    return hoursAndMinutes.startsWith(u'0') && hoursAndMinutes.indexOf(u':') > 1
            ? hoursAndMinutes.mid(1)
            : hoursAndMinutes;
}

// Safe to call after any change, however small: label and tooltip are handed over each time, the
// icon only if it would look different.
void StatusBarViewController::pushToItem()
{
    m_label = m_view->labelText();
    m_guide = m_view->labelGuide();
    const Task *task = itemTask();
    m_toolTip = m_label;
    m_statusItem->setLabel(m_label, m_guide);
    m_statusItem->setToolTip(m_toolTip, task ? task->name() : QString());

    m_iconText = currentIconText();
    const StatusBarStartPauseButton *button = m_view->startPauseButton();
    const LumoProgressBar *bar = m_view->progressBar();
    // A hidden bar enters the key as -1, which keeps it apart from a visible bar that is still
    // empty and enters as 0.
    const bool barShown = m_view->progressBarIsVisible();
    // Everything the picture depends on; a new picture only when one of them changed.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                .arg(int(button->state()))
                                .arg(button->colorSet().baseColor.name(QColor::HexArgb))
                                .arg(barShown ? int(std::lround(bar->progress() * iconSize)) : -1)
                                .arg(m_view->blacklistedMatchedIndicatorIsVisible())
                                .arg(m_iconText)
                                .arg(m_view->darkMode());
    // Anything new that itemIcon() draws must go into the key too, or the tray keeps the old
    // picture. The null check forces a drawing until m_icon is filled, which happens in the loop
    // below only if iconSize is among the sizes.
    if (key != m_iconKey || m_icon.isNull()) {
        m_iconKey = key;
        // Drawn at each size a panel may ask for, rather than one picture scaled: the text and
        // the glyph's edges stay sharp where a panel at twice the scale takes 32 pixels.
        QList<QImage> icons;
        for (int size : platform::statusNotifierIconSizes) {
            icons.append(m_view->itemIcon(size, m_iconText));
            if (size == iconSize)
                m_icon = icons.constLast();
        }
        m_statusItem->setIcon(icons);
    }
    // Sent on every push, including those that changed nothing, so receivers cannot take it as a
    // sign of a new label or icon.
    emit itemUpdated();
}
