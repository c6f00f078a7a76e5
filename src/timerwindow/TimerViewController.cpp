/*
 * Builds the timer panel by hand and keeps it in step with the shared WDTimer, the auto-tracking
 * countdown and the current session. While the panel is on screen it holds observation tokens
 * whose callbacks refresh single labels or go through updateUI(), which ends in layoutPanel();
 * hiding the panel drops the tokens. The session's observers are dropped before WDTimer changes
 * its session and added again afterwards. Editing a time works on the session remembered in
 * m_editOrigin, which may no longer be the current one: dates are applied and saved live, then
 * kept by a commit or taken back by a cancel. Duration text comes either from the session or,
 * during rounding, from the animator, and the two must not write at once.
 */
#include "timerwindow/TimerViewController.h"

#include "engine/ColorSetManager.h"
#include "engine/autotracking/AutoTrackingMonitor.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/DateUtil.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TimeInterval.h"
#include "platform/NotificationCenter.h"
#include "platform/Observation.h"
#include "platform/store/Context.h"
#include "timerwindow/StartEndTimelineView.h"
#include "timerwindow/TimerStartPauseButton.h"
#include "ui/BorderedTimeLabelButton.h"
#include "ui/CustomPathBar.h"
#include "ui/ElidingLabel.h"
#include "ui/Fonts.h"
#include "ui/InlineDatePickerView.h"
#include "ui/LumoContainerButton.h"
#include "ui/LumoDatePicker.h"
#include "ui/LumoFlatButton.h"
#include "ui/LumoProgressBar.h"
#include "ui/Palette.h"

#include <QAction>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The times row starts at 128 because the button above it starts at 62 and is 66 high; changing
// one of these means changing the others.
constexpr int timerMargin = 12;
constexpr int timerButtonSize = 66;
constexpr int timesTop = 128;
constexpr int timesHeight = 20;
constexpr int infoSize = 26;
constexpr int progressHeight = 3;

// The small up-and-down caret beside the task name, shown while the pointer is over it.
class DoubleCaret : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The tips lie 5.5 px from the middle and the feet 2 px, so the two carets stay 4 px apart. In
    // the 16 px square layoutPanel() gives it, the tips are at y = 2.5 and 13.5.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Palette::paletteSecondaryLabel());
        pen.setWidthF(1.4);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        const double cx = width() / 2.0;
        const double cy = height() / 2.0;
        QPainterPath up;
        up.moveTo(cx - 3.5, cy - 2.0);
        up.lineTo(cx, cy - 5.5);
        up.lineTo(cx + 3.5, cy - 2.0);
        QPainterPath down;
        down.moveTo(cx - 3.5, cy + 2.0);
        down.lineTo(cx, cy + 5.5);
        down.lineTo(cx + 3.5, cy + 2.0);
        painter.drawPath(up);
        painter.drawPath(down);
    }
};

// A page with a folded corner and three lines: the notes of the session.
QImage notesImage()
{
    // The picture holds 28 × 32 pixels but is drawn in 14 × 16 units: the device pixel ratio of 2,
    // set before the painter opens, scales the coordinates below.
    QImage image(QSize(14, 16) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black);
    pen.setWidthF(1.2);
    painter.setPen(pen);
    QPainterPath page;
    page.moveTo(1.5, 1.5);
    page.lineTo(9.0, 1.5);
    page.lineTo(12.5, 5.0);
    page.lineTo(12.5, 14.5);
    page.lineTo(1.5, 14.5);
    page.closeSubpath();
    painter.drawPath(page);
    for (double y : {6.5, 9.0, 11.5})
        painter.drawLine(QPointF(4.0, y), QPointF(10.0, y));
    return image;
}

} // namespace

// A null monitor is allowed and means the shared one, see monitor(). The child widgets are owned
// by this widget through Qt's parent relation, so the raw pointers need no delete.
TimerViewController::TimerViewController(QWidget *parent, AutoTrackingMonitor *monitor)
    : QWidget(parent), m_monitor(monitor)
{
    resize(panelWidth, panelHeight);
    _taskNameContainer = new LumoContainerButton(this);
    _breadcrumbPath = new CustomPathBar(_taskNameContainer);
    // The task's name, cut short with "…" where the panel is too narrow for it, as the list's
    // rows write it; text() keeps the whole name.
    _taskNameLabel = new ElidingLabel(_taskNameContainer);
    _doubleCaret = new DoubleCaret(_taskNameContainer);
    _timerMainLabel = new QLabel(this);
    _startPauseButton = new TimerStartPauseButton(this);
    _beginLabel = new BorderedTimeLabelButton(this);
    _endLabel = new BorderedTimeLabelButton(this);
    _timelineView = new StartEndTimelineView(this);
    _infoButton = new LumoFlatButton(this);
    _progressBar = new LumoProgressBar(this);
    _datePickerView = new InlineDatePickerView(this);
    // The effect has to exist before applyProgressBarAlpha() runs, since that method writes the
    // opacity into it. The progress bar takes ownership of the effect.
    m_progressBarOpacity = new QGraphicsOpacityEffect(_progressBar);
    _progressBar->setGraphicsEffect(m_progressBarOpacity);
    applyProgressBarAlpha(0.0);
    _progressBar->hide();
    // Hooked up after the children are made, because layoutPanel() places all of them. From here
    // on a change to one of these constraints lays the panel out again.
    for (LayoutConstraint *constraint :
         {&_taskNameLabelYCenter, &_timelineViewLeft, &_timelineViewLeftEmpty, &_timelineViewRight,
          &_timelineViewRightEmpty})
        constraint->setOnChange([this] { layoutPanel(); });
    viewDidLoad();
}

TimerViewController::~TimerViewController()
{
    // The picker is a child and is destroyed by the QWidget base after this class's members are
    // gone. Without a delegate it can't call back into them.
    _datePickerView->setDelegate(nullptr);
    removeSessionObservers();
}

AutoTrackingMonitor &TimerViewController::monitor() const
{
    return m_monitor ? *m_monitor : AutoTrackingMonitor::shared();
}

// Until a presenter is given, showNotesEditor() returns without opening anything.
void TimerViewController::setNotesEditorPresenter(NotesEditorPresenter presenter)
{
    m_notesEditorPresenter = std::move(presenter);
}

// Runs once, from the constructor. It sets looks and click handlers; nothing here observes the
// timer, which waits for viewWillAppear().
void TimerViewController::viewDidLoad()
{
    QFont nameFont;
    nameFont.setPixelSize(15);
    nameFont.setWeight(QFont::DemiBold);
    _taskNameLabel->setFont(nameFont);
    QPalette names = _taskNameLabel->palette();
    names.setColor(QPalette::WindowText, Palette::paletteLabel());
    _taskNameLabel->setPalette(names);
    // The label covers part of the clickable container. Letting the mouse through gives the
    // container the hover and the click that opens the task menu.
    _taskNameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    _timerMainLabel->setPalette(names);
    _timerMainLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Half of the button's 66 px makes it a full circle.
    _startPauseButton->setCornerRadius(timerButtonSize / 2.0);
    _startPauseButton->awakeFromNib();
    _startPauseButton->setEnabled(true);
    _startPauseButton->setTargetAction(this, [this](QObject *) { _onStartPauseClicked(); });

    _infoButton->awakeFromNib();
    _infoButton->setImage(notesImage());
    _infoButton->setImageColor(Palette::paletteSecondaryLabel());
    _infoButton->setImagePressedColor(Palette::paletteLabel());
    _infoButton->setBackgroundColor(Palette::paletteSeparator());
    _infoButton->setToolTip(tr("Notes"));
    _infoButton->setCornerPositions(Corners::minXMaxY);
    _infoButton->layoutBackground();
    connect(_infoButton, &QAbstractButton::clicked, this, [this] { editNotes(); });

    // Clear at rest, a faint light under the pointer and while pressed.
    _taskNameContainer->setBackgroundColor(Qt::transparent);
    _taskNameContainer->setHoveredBackgroundColor(Palette::paletteSeparator());
    QColor pressed(Qt::white);
    pressed.setAlphaF(0.12f);
    _taskNameContainer->setHighlightedBackgroundColor(pressed);
    _taskNameContainer->awakeFromNib();
    _taskNameContainer->setEnabled(true);
    _taskNameContainer->setHoverViews({_doubleCaret});
    _doubleCaret->hide(); // shown only while the pointer is over the name
    _taskNameContainer->setOnClick([this] { showTaskSelectionMenu(); });

    // Both time labels start an edit when clicked. The end label is disabled while the session
    // runs, see updateEndLabel().
    for (BorderedTimeLabelButton *label : {_beginLabel, _endLabel})
        label->awakeFromNib();
    connect(_beginLabel, &QAbstractButton::clicked, this, [this] { beginEditingBegin(); });
    connect(_endLabel, &QAbstractButton::clicked, this, [this] { beginEditingEnd(); });

    _datePickerView->setDelegate(this);
    layoutPanel();
}

// Qt can send further show events while the panel already counts as shown, for instance when its
// window is restored. The flag keeps the observers from being registered twice.
void TimerViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        viewWillAppear();
    }
}

void TimerViewController::hideEvent(QHideEvent *event)
{
    // A hide event from the window system, as when the window is minimised, leaves isVisible()
    // true. The panel then keeps its observers and any open edit; a real hide ends both.
    if (m_appeared && !isVisible()) {
        m_appeared = false;
        viewWillDisappear();
    }
    QWidget::hideEvent(event);
}

// Registers the callbacks first and then brings the panel up to date, so that whatever changed
// while it was hidden shows at once. The tokens go into m_notices and m_observations, which
// viewWillDisappear() clears.
void TimerViewController::viewWillAppear()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    const auto handle
            = [&](const QString &name, std::function<void(const platform::Notification &)> f) {
                  m_notices.push_back(center.addObserver(name, nullptr, std::move(f)));
              };
    handle(WDTimer::NotificationName::stateChanged, [this](auto &) { updateForTimerState(); });
    // The pair brackets a change of session: the old session's observers go before the switch, and
    // addSessionObservers() reads the new session after it.
    handle(WDTimer::NotificationName::willSetCurrentSession,
           [this](auto &) { removeSessionObservers(); });
    handle(WDTimer::NotificationName::didSetCurrentSession,
           [this](auto &) { addSessionObservers(); });
    handle(WDTimer::NotificationName::willRoundSession,
           [this](const platform::Notification &n) { handleWillRoundSession(n.userInfo); });

    m_observations.push_back(platform::observe(WDTimer::shared(), "currentTask",
                                               [this](auto &) { updateUI(true); }));
    m_observations.push_back(platform::observe(monitor(), "countdownState",
                                               [this](auto &) { countdownStateChanged(true); }));
    // A countdown may have begun while the panel was hidden. Its start will not be reported again,
    // so the progress observer is added here.
    if (monitor().countdownState() != ATCountdownState::none)
        observeCountdownProgress();
    addSessionObservers();
    // A running rounding animation owns the duration label, and writing the session's value in
    // between would make the number jump.
    if (!durationAnimator || !durationAnimator->isRunning()) {
        Session *session = currentSession();
        showDuration(session ? session->effectiveDuration() : 0.0);
    }
    updateUI(false);
}

// Observers go before the edit is settled, so saving the dialled time does not refresh the panel
// through them.
void TimerViewController::viewWillDisappear()
{
    removeSessionObservers();
    stopObservingCountdownProgress();
    m_observations.clear();
    m_notices.clear();
    // The panel going (the window closing when another window becomes active) is a click
    // elsewhere: the dialled time stays. Only Escape takes an edit back. A time the picker
    // refuses ends the edit with what was already applied.
    if (_datePickerView->isShown()) {
        // commit() leaves the picker shown when the time is refused, which is why isShown() is
        // asked a second time.
        _datePickerView->commit();
        if (_datePickerView->isShown()) {
            // Dropping the origin first makes editedSession() return null. A cancel reported
            // during dismiss() would then restore nothing, and the dates applied so far stay.
            m_editOrigin.reset();
            _datePickerView->dismiss();
        }
    }
}

Session *TimerViewController::currentSession() const
{
    return WDTimer::shared().currentSession();
}

// Starts by clearing, so calling it twice, as viewWillAppear() and a change of session can do,
// leaves one set of observers. Without a session the set stays empty.
void TimerViewController::addSessionObservers()
{
    m_sessionObservations.clear();
    Session *session = currentSession();
    if (!session)
        return;
    // These change the task's name, its folder line or its colour, which sit in different parts of
    // the panel, so the whole panel is refreshed.
    for (const char *keyPath : {"task.parent", "task.parent.name", "task.name", "task.colorId"})
        m_sessionObservations.push_back(
                platform::observe(*session, keyPath, [this](auto &) { updateUI(true); }));
    m_sessionObservations.push_back(
            platform::observe(*session, "begin", [this](auto &) { updateBeginLabel(); }));
    m_sessionObservations.push_back(
            platform::observe(*session, "end", [this](auto &) { updateEndLabel(); }));
    m_sessionObservations.push_back(
            platform::observe(*session, "effectiveDuration", [this](auto &) {
                // During the rounding animation the change is skipped. Otherwise the current
                // session is asked anew when the callback runs, and the captured state holds no
                // session pointer.
                if (durationAnimator && durationAnimator->isRunning())
                    return;
                Session *current = currentSession();
                showDuration(current ? current->effectiveDuration() : 0.0);
            }));
    m_sessionObservations.push_back(platform::observe(
            *session, "autotracked", [this](auto &) { updateStartPauseButtonState(true); }));
}

void TimerViewController::removeSessionObservers()
{
    m_sessionObservations.clear();
}

// Reached from viewWillAppear() and from each change to an active countdown state; the flag makes
// repeated calls harmless. stopObservingCountdownProgress() has to reset the flag together with
// the token, or the next countdown would go unobserved.
void TimerViewController::observeCountdownProgress()
{
    if (countdownProgressObserverAdded)
        return;
    m_countdownProgressObservation
            = platform::observe(monitor(), "countdownProgress", [this](auto &) {
                  _progressBar->setProgress(clampedCountdownProgress());
                  _progressBar->updateProgress(true);
              });
    countdownProgressObserverAdded = true;
}

void TimerViewController::stopObservingCountdownProgress()
{
    m_countdownProgressObservation = {};
    countdownProgressObserverAdded = false;
}

float TimerViewController::clampedCountdownProgress() const
{
    const float progress = monitor().countdownProgress();
    // std::clamp would hand NaN straight back, since comparisons with NaN are false, so it is
    // turned into 0 first. Other values are limited: 1.2 becomes 1 and -0.1 becomes 0.
    if (std::isnan(progress))
        return 0.0f;
    return std::clamp(progress, 0.0f, 1.0f);
}

// The order decides what wins: a countdown to a start, then a waiting start, then the timer's own
// task. The result may be null; during a countdown to a start updateUI() reads null as several
// tasks, otherwise as no task.
Task *TimerViewController::shownTask() const
{
    if (monitor().countdownState() == ATCountdownState::toStart)
        return monitor().countdownTask();
    // A start that waits for an import's rows shows as the start it will be, on its task.
    if (Task *waiting = WDTimer::shared().waitingStartTask())
        return waiting;
    return WDTimer::shared().currentTask();
}

// If the timer is resumed while a rounding animation still plays, the animation is stopped and the
// label follows the session again. For a paused session the animation is left to finish and the
// duration isn't written here.
void TimerViewController::updateForTimerState()
{
    Session *session = currentSession();
    if (session && session->isRunning() && durationAnimator && durationAnimator->isRunning())
        durationAnimator->stop();
    updateUI(true);
    if (!durationAnimator || !durationAnimator->isRunning())
        showDuration(session ? session->effectiveDuration() : 0.0);
}

// Refreshes everything but the duration, which has its own path through showDuration() and the
// animator. `animated` covers the button's state and the countdown bar; the button's new colour
// set is applied at once.
void TimerViewController::updateUI(bool animated)
{
    updateBeginLabel();
    updateEndLabel();
    const bool countingDownToStart = monitor().countdownState() == ATCountdownState::toStart;
    Task *task = shownTask();
    if (task)
        _taskNameLabel->setText(task->name());
    else if (countingDownToStart)
        _taskNameLabel->setText(QStringLiteral("[") + tr("Multiple tasks") + QStringLiteral("]"));
    else
        _taskNameLabel->setText(tr("No task"));
    // A task inside a folder has its name moved down by 9 px to make room for the folder line
    // above; a task without a parent stays centred.
    _taskNameLabelYCenter.setConstant(task && task->parent() ? 9.0 : 0.0);
    // While a start is being counted down the shown task is the countdown's, not the session's, so
    // the task menu can't be opened.
    _taskNameContainer->setEnabled(!countingDownToStart);
    _breadcrumbPath->showPath(task);
    updateTaskNameToolTip();
    _startPauseButton->setColorSet(task ? ColorSetManager::shared().colorSet(task->colorId())
                                        : ColorSetManager::shared().defaultColorSet());
    _startPauseButton->updateColors(false);
    updateStartPauseButtonState(animated);
    // Notes belong to a session, so without one there is nothing for the button to open.
    _infoButton->setHidden(currentSession() == nullptr);
    updateProgressBar(animated);
    _progressBar->setProgress(clampedCountdownProgress());
    _progressBar->updateProgress(animated);
    layoutPanel();
}

// `running` already implies a session, so the auto-tracked flag is read without a further null
// check. A waiting start counts as running but not as auto-tracked unless a session is running as
// well.
void TimerViewController::updateStartPauseButtonState(bool animated)
{
    Session *session = currentSession();
    const bool running = session && session->isRunning();
    // A start that waits for an import's rows shows as the start it will be.
    _startPauseButton->setState(StartPauseButtonNew::stateFor(
            monitor().countdownState() == ATCountdownState::toStart,
            running || WDTimer::shared().startWaits(), running && session->autotracked()));
    _startPauseButton->updateColors(animated);
    _startPauseButton->updateIcons(animated);
}

// The limits are 1000 and 100 hours in seconds. At 359999 s, one second short of 100 hours, the
// size is still 48.5; at 360000 s it drops to 41.5 because the hours need a third digit.
double TimerViewController::durationFontSize(double seconds)
{
    if (seconds >= 3600000.0)
        return 37.0;
    if (seconds >= 360000.0)
        return 41.5;
    return 48.5;
}

QSize TimerViewController::minimumSizeHint() const
{
    // The widest duration of each font size: the digits of the timer's font are all equally
    // wide, and the font shrinks where the hours take more digits.
    int widest = 0;
    // One second below 100, 1000 and 10000 hours: the longest text at each font size. The smaller
    // font may still give the wider text, so all three are measured.
    for (const double seconds : {359999.0, 3599999.0, 35999999.0}) {
        const QFontMetricsF metrics(Fonts::timerFont(durationFontSize(seconds), QFont::Light));
        widest = std::max(widest,
                          int(std::ceil(metrics.horizontalAdvance(
                                  TimeInterval::timerDurationString(seconds)))));
    }
    // Mirrors layoutPanel(), where the duration gets the panel's width less 102: three margins of
    // 12 and the button's 66. If the widest text is 200, the minimum is 302. Change both places
    // together.
    return {3 * timerMargin + widest + timerButtonSize, panelHeight};
}

// Text and font are set together because a growing duration can cross a limit of
// durationFontSize() while the session runs.
void TimerViewController::showDuration(double seconds)
{
    _timerMainLabel->setText(TimeInterval::timerDurationString(seconds));
    _timerMainLabel->setFont(Fonts::timerFont(durationFontSize(seconds), QFont::Light));
}

void TimerViewController::handleWillRoundSession(const QVariantMap &userInfo)
{
    const QVariant from = userInfo.value(WDTimer::fromKey);
    const QVariant to = userInfo.value(WDTimer::toKey);
    if (!from.isValid() || !to.isValid())
        return;
    animateDuration(from.toDouble(), to.toDouble());
}

void TimerViewController::animateDuration(double from, double to)
{
    // The old animator is stopped before it is replaced, so that two of them never drive the label
    // together. The new one gets its delegate before start(), so that its updates have a receiver
    // from the beginning.
    if (durationAnimator)
        durationAnimator->stop();
    durationAnimator = std::make_unique<DurationAnimator>(roundingAnimationDuration, from, to);
    durationAnimator->delegate = this;
    durationAnimator->start();
}

QString TimerViewController::timeText(platform::Date date)
{
    // The short time as the rest of the application writes it (ICU, the user's locale).
    return DateUtil::timeString(date);
}

// The label's right edge is where the timeline starts, so a new title is followed by a layout. A
// session without a begin shows the present time.
void TimerViewController::updateBeginLabel()
{
    Session *session = currentSession();
    if (!session) {
        _beginLabel->hide();
        return;
    }
    _beginLabel->setTitle(timeText(session->begin().value_or(platform::Date::now())));
    // While its time is edited the label stays under the date field.
    _beginLabel->setVisible(m_dateEditingMode != DateEditingMode::begin
                            && dateEditingMode2 != DateEditingMode::begin);
    _beginLabel->widenToFitTitle();
    layoutPanel();
}

// Besides the label this switches the timeline between two pairs of constraints: with a session it
// runs between the labels, without one it spans the row. One constraint of each pair is active at
// a time, and layoutPanel() decides by the non-empty one.
void TimerViewController::updateEndLabel()
{
    Session *session = currentSession();
    if (!session) {
        _endLabel->hide();
        _timelineView->isRunning = false;
        _timelineView->update();
        // This branch returns without calling layoutPanel(); the change hook set in the
        // constructor lays the panel out when the constraints switch.
        _timelineViewLeft.setActive(false);
        _timelineViewRight.setActive(false);
        _timelineViewLeftEmpty.setActive(true);
        _timelineViewRightEmpty.setActive(true);
        return;
    }
    _endLabel->setVisible(m_dateEditingMode != DateEditingMode::end
                          && dateEditingMode2 != DateEditingMode::end);
    _timelineViewLeftEmpty.setActive(false);
    _timelineViewLeft.setActive(true);
    _timelineViewRightEmpty.setActive(false);
    _timelineViewRight.setActive(true);
    if (session->end()) {
        _endLabel->setTitle(timeText(*session->end()));
        _endLabel->setEnabled(true);
        _timelineView->isRunning = false;
    } else {
        // No end means the session is running: there is no time to edit, so the label is disabled.
        _endLabel->setTitle(tr("Now").toUpper());
        _endLabel->setEnabled(false);
        _timelineView->isRunning = true;
    }
    _timelineView->update();
    _endLabel->widenToFitTitle();
    layoutPanel();
}

// Gives the point where the label's text begins, so that the date field can open over it. With a
// label 60 wide and a text of 50 the origin lies 5 px right of the label's left edge.
QPoint TimerViewController::titleOrigin(const BorderedTimeLabelButton &label)
{
    // The title is centred in the label.
    const double text = QFontMetricsF(label.font()).horizontalAdvance(label.title());
    return label.geometry().topLeft() + QPoint(int(std::lround((label.width() - text) / 2.0)), 0);
}

void TimerViewController::beginEditingBegin()
{
    Session *session = currentSession();
    if (!session)
        return;
    m_dateEditingMode = dateEditingMode2 = DateEditingMode::begin;
    // Keeps the session's ID and both original dates. The ID is looked up again on each use,
    // because the session may be replaced or deleted while the picker is open; the last field
    // stays empty until a date has really been applied.
    m_editOrigin = EditOrigin{session->objectID(), session->begin(), session->end(), std::nullopt};
    _datePickerView->_datePicker()->setDateValue(session->begin().value_or(platform::Date::now()));
    // Hiding keeps the label's geometry, so titleOrigin() on the next line still gives the right
    // place.
    _beginLabel->hide();
    _datePickerView->show(this, titleOrigin(*_beginLabel));
}

void TimerViewController::beginEditingEnd()
{
    Session *session = currentSession();
    // A running session has no end to edit, so this returns even if the click gets through.
    if (!session || !session->end())
        return;
    m_dateEditingMode = dateEditingMode2 = DateEditingMode::end;
    m_editOrigin = EditOrigin{session->objectID(), session->begin(), session->end(), std::nullopt};
    _datePickerView->_datePicker()->setDateValue(*session->end());
    _endLabel->hide();
    _datePickerView->show(this, titleOrigin(*_endLabel));
}

// Finds the session being edited by its ID. Null means no edit is open, there is no provider, or
// the session is gone; callers then leave the data alone. The entity check has to come before the
// static_cast.
Session *TimerViewController::editedSession() const
{
    DataProvider *provider = DataProvider::shared();
    if (!m_editOrigin || !provider)
        return nullptr;
    platform::store::ManagedObject *object
            = provider->context().existingObject(m_editOrigin->session);
    if (!object || object->isDeleted() || !object->isKindOf(Session::entity()))
        return nullptr;
    return static_cast<Session *>(object);
}

// The limit is inclusive: with an end at 10:00 a begin at 10:00 passes and 10:01 does not. A
// running session is limited by the present moment instead. Without a session nothing is refused.
bool TimerViewController::isValidBeginDate(platform::Date date)
{
    Session *session = m_editOrigin ? editedSession() : currentSession();
    if (!session)
        return true;
    // A begin after the end would leave nothing of the session.
    if (session->end())
        return date <= *session->end();
    return date <= platform::Date::now();
}

// An empty string means the date is accepted; otherwise it is the message for the user. The checks
// should agree with those in applyDate(), which drops a bad date silently.
QString TimerViewController::refusalForDate(platform::Date date)
{
    Session *session = m_editOrigin ? editedSession() : currentSession();
    if (!session)
        return {};
    switch (m_dateEditingMode) {
    case DateEditingMode::none:
        return {};
    case DateEditingMode::begin:
        if (isValidBeginDate(date))
            return {};
        return session->end() ? tr("The session cannot begin after it ends.")
                              : tr("The session cannot begin in the future.");
    case DateEditingMode::end:
        if (session->end() && session->begin() && date < *session->begin())
            return tr("The session cannot end before it begins.");
        return {};
    }
    return {};
}

// The mode is a parameter because the callers read different fields: the live change passes
// dateEditingMode2, the commit m_dateEditingMode.
void TimerViewController::applyDate(DateEditingMode mode, platform::Date date)
{
    // The dialled time belongs to the session whose time was clicked, whatever is current now.
    // A time the commit would refuse is not applied live either.
    Session *session = editedSession();
    if (!session)
        return;
    // The provider can be dereferenced here: editedSession() returns null when there is none.
    DataProvider &provider = *DataProvider::shared();
    switch (mode) {
    case DateEditingMode::none:
        return;
    case DateEditingMode::begin:
        if (!isValidBeginDate(date))
            return;
        session->setBegin(date);
        provider.updateConfirmedDuration(session);
        break;
    case DateEditingMode::end:
        // If the session was resumed during the edit it has no end any more, and writing one would
        // stop it, so the date is dropped. An end equal to the begin is allowed.
        if (!session->end() || date < session->begin().value_or(platform::Date::now()))
            return;
        session->setEnd(date);
        provider.updateConfirmedDuration(session);
        break;
    }
    // Remembered so that a cancel can tell this edit's own write from a later one made elsewhere.
    if (m_editOrigin)
        m_editOrigin->applied = date;
    save();
}

// Needs the shared DataProvider to exist. If the provider has no manager, nothing is saved.
void TimerViewController::save()
{
    // A failed save keeps the change in the context for the next one and is shown to the user
    // by the store's manager.
    if (CoreDataManager *manager = DataProvider::shared()->coreDataManager())
        manager->saveChanges();
}

// Applies the final date first, since applyDate() needs the origin, and then clears the editing
// state. The label updates come last because they keep a label hidden while its mode is still set.
void TimerViewController::inlineDatePickerDidCommit(InlineDatePickerView &picker)
{
    const DateEditingMode mode = m_dateEditingMode;
    if (editedSession() && mode != DateEditingMode::none)
        applyDate(mode, picker._datePicker()->dateValue());
    m_dateEditingMode = DateEditingMode::none;
    dateEditingMode2 = DateEditingMode::none;
    m_editOrigin.reset();
    // The labels of whatever session is current now.
    updateBeginLabel();
    updateEndLabel();
}

// Called while the user dials. Each acceptable date is written and saved at once, so the panel
// follows; without a proposed date nothing happens.
void TimerViewController::inlineDatePickerDidChangeDate(InlineDatePickerView &picker)
{
    if (!editedSession() || dateEditingMode2 == DateEditingMode::none
        || !picker.proposedDateValue())
        return;
    applyDate(dateEditingMode2, *picker.proposedDateValue());
}

// Example: a begin of 9:00 was dialled to 9:30 and saved. Cancelling puts 9:00 back if the begin
// is still 9:30; if something else has set it to 9:15 since, 9:15 stays.
void TimerViewController::inlineDatePickerDidCancel()
{
    const DateEditingMode mode = m_dateEditingMode;
    m_dateEditingMode = dateEditingMode2 = DateEditingMode::none;
    // Abandoning an edit takes back what it saved of the edited time, and only that: not when
    // the session was paused or resumed meanwhile, nor when something else wrote that time since.
    Session *session = editedSession();
    if (session && m_editOrigin && m_editOrigin->applied
        && session->end().has_value() == m_editOrigin->end.has_value()) {
        bool restored = false;
        // Besides the check for a foreign write, the original begin must still not lie after the
        // session's present end, which may have moved meanwhile. The branch for the end tests the
        // same the other way round.
        if (mode == DateEditingMode::begin && session->begin() == m_editOrigin->applied
            && (!session->end() || !m_editOrigin->begin
                || *m_editOrigin->begin <= *session->end())) {
            session->setBegin(m_editOrigin->begin);
            restored = true;
        } else if (mode == DateEditingMode::end && session->end() == m_editOrigin->applied
                   && (!session->begin() || !m_editOrigin->end
                       || *session->begin() <= *m_editOrigin->end)) {
            session->setEnd(m_editOrigin->end);
            restored = true;
        }
        if (restored) {
            // The confirmed duration depends on the dates, so it is updated before saving, as in
            // applyDate().
            DataProvider::shared()->updateConfirmedDuration(session);
            save();
        }
    }
    // Cleared after the restore, which reads the original dates from it.
    m_editOrigin.reset();
    if (mode == DateEditingMode::begin)
        _beginLabel->show();
    else if (mode == DateEditingMode::end)
        _endLabel->show();
    updateBeginLabel();
    updateEndLabel();
}

void TimerViewController::editNotes()
{
    showNotesEditor(_infoButton);
}

// An editor opened earlier is closed before the next one is requested, so two don't stay open for
// different sessions.
void TimerViewController::showNotesEditor(QWidget *anchor)
{
    Session *session = currentSession();
    if (!session || !m_notesEditorPresenter)
        return;
    if (lastOpenedPopover)
        lastOpenedPopover->close();
    lastOpenedPopover = m_notesEditorPresenter(*session, anchor);
}

QString TimerViewController::menuTitle(const QString &name)
{
    return ElidingLabel::listTitle(name, taskMenuNameLimit);
}

// Adds one action per row of flatNodeStructure, in the same order, because taskSelected() finds
// the task by the action's position. Adding a separator or a further item would shift that match,
// and building another menu replaces the rows an older menu relied on.
std::unique_ptr<QMenu> TimerViewController::makeTaskSelectionMenu(QAction **checkedItem)
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("Task Selection"));
    flatNodeStructure = DataProvider::shared()->flatNodeStructure(nullptr, 0, true, false);
    Task *current = WDTimer::shared().currentTask();
    QAction *checked = nullptr;
    for (const FlatNodeStuctureItem &row : flatNodeStructure) {
        const bool isTask = dynamic_cast<Task *>(row.node) != nullptr;
        // Indent by level, as the menu cannot indent its items itself.
        QAction *item = menu->addAction(QString(row.level * 4, QLatin1Char(' '))
                                        + ElidingLabel::actionText(menuTitle(row.node->name())));
        // Folders are listed to show the structure but can't be picked or checked.
        item->setEnabled(isTask);
        item->setCheckable(isTask);
        item->setData(row.level);
        // Compared by object ID, so the match doesn't depend on both pointers being the same
        // object.
        if (current && row.node->objectID() == current->objectID()) {
            item->setChecked(true);
            checked = item;
        }
        connect(item, &QAction::triggered, this, [this, item] { taskSelected(item); });
    }
    if (checkedItem)
        *checkedItem = checked;
    return menu;
}

void TimerViewController::showTaskSelectionMenu()
{
    QAction *checked = nullptr;
    // popup() returns at once, so the menu has to outlive this method and is kept in a member.
    // Assigning a new one destroys the previous menu.
    lastTaskSelectionMenu = makeTaskSelectionMenu(&checked);
    const QPoint centre = mapToGlobal(_taskNameContainer->geometry().center());
    // Qt places the menu so that the checked action lies at the given point, over the task's name.
    // With no checked action the menu's top left corner goes there.
    lastTaskSelectionMenu->popup(centre, checked);
}

// Moves the current session to the picked task. The hover look is reset before the checks, so it
// goes away even when the pick changes nothing.
void TimerViewController::taskSelected(QObject *sender)
{
    _taskNameContainer->animateBackgroundColor(_taskNameContainer->backgroundColor());
    _doubleCaret->hide();
    auto *item = qobject_cast<QAction *>(sender);
    if (!item || !lastTaskSelectionMenu)
        return;
    const qsizetype index = lastTaskSelectionMenu->actions().indexOf(item);
    // indexOf() gives -1 for an action that isn't in the latest menu; the upper bound guards
    // against rows that no longer match it.
    if (index < 0 || std::size_t(index) >= flatNodeStructure.size())
        return;
    auto *task = dynamic_cast<Task *>(flatNodeStructure[std::size_t(index)].node);
    if (!task || task == WDTimer::shared().currentTask())
        return;
    Session *session = currentSession();
    if (!session)
        return;
    DataProvider::shared()->setSessionTask(session, task);
    save();
}

// Goes by the state the button shows. During a countdown to a start the click cancels that
// countdown and leaves the timer alone; otherwise it toggles the timer.
void TimerViewController::_onStartPauseClicked()
{
    if (_startPauseButton->state() == StartPauseButtonState::startCountdown) {
        monitor().abortCountdown();
        return;
    }
    WDTimer::shared().toggle();
}

void TimerViewController::countdownStateChanged(bool animated)
{
    if (monitor().countdownState() != ATCountdownState::none) {
        observeCountdownProgress();
        // A new countdown's value is set without animation, so the bar doesn't slide there from
        // where the last countdown left it.
        _progressBar->setProgress(clampedCountdownProgress());
        _progressBar->updateProgress(false);
    } else {
        stopObservingCountdownProgress();
    }
    updateUI(animated);
}

// Sets colours and visibility; the fill itself comes from the progress calls. A countdown to a
// pause uses a muted bar at half opacity, or no bar colour without a task; a countdown to a start
// uses the full task colour or the default one.
void TimerViewController::updateProgressBar(bool animated)
{
    const AutoTrackingMonitor &m = monitor();
    Task *task = m.countdownTask();
    switch (m.countdownState()) {
    case ATCountdownState::toPause: {
        QColor background = Palette::paletteDark222222();
        background.setAlphaF(0.7f);
        _progressBar->setBackgroundColor(background);
        std::optional<QColor> bar;
        if (task) {
            bar = ColorSetManager::shared().colorSet(task->colorId()).baseColor;
            bar->setAlphaF(0.5f);
        }
        _progressBar->setBarColor(bar);
        setProgressBarVisible(true, animated);
        break;
    }
    case ATCountdownState::toStart: {
        QColor background(Qt::white);
        background.setAlphaF(0.07f);
        _progressBar->setBackgroundColor(background);
        _progressBar->setBarColor(
                task ? ColorSetManager::shared().colorSet(task->colorId()).baseColor
                     : ColorSetManager::shared().defaultColorSet().baseColor);
        setProgressBarVisible(true, animated);
        break;
    }
    case ATCountdownState::none:
        // The colours are left as they are, so the bar keeps its look while fading out.
        setProgressBarVisible(false, animated);
        break;
    }
}

void TimerViewController::setProgressBarVisible(bool visible, bool animated)
{
    const double target = visible ? 1.0 : 0.0;
    // A repeated animated request for the same target must not restart the fade under way, as
    // updateUI() asks often. An unanimated request still goes on if a fade is running, to cut it
    // short.
    if (target == m_progressBarTargetAlpha && (animated || !m_progressBarFade.isRunning()))
        return;
    // Has to be set before applyProgressBarAlpha(), which reads the target to decide whether the
    // bar is visible.
    m_progressBarTargetAlpha = target;
    if (!animated) {
        m_progressBarFade.stop();
        applyProgressBarAlpha(target);
        return;
    }
    // The fade starts from the present opacity, so turning back halfway doesn't jump. Hidden again
    // at 0.6, the bar runs from 0.6 to 0 and passes 0.3 when the progress is one half.
    m_progressBarFromAlpha = m_progressBarAlpha;
    m_progressBarFade.start(0.5, MediaTimingFunction::defaultTiming(), [this] {
        applyProgressBarAlpha(m_progressBarFromAlpha
                              + (m_progressBarTargetAlpha - m_progressBarFromAlpha)
                                      * m_progressBarFade.progress());
    });
}

void TimerViewController::applyProgressBarAlpha(double alpha)
{
    m_progressBarAlpha = alpha;
    m_progressBarOpacity->setOpacity(alpha);
    // On screen while it fades in or out; off once faded out.
    _progressBar->setVisible(alpha > 0.0 || m_progressBarTargetAlpha > 0.0);
}

void TimerViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
}

// Whether a text is cut depends on the width, so this has to run after each layout as well as
// after a new name. isHidden() is used because it is already right before the panel itself is on
// screen.
void TimerViewController::updateTaskNameToolTip()
{
    // The name and its folders lie under the task-name area, which takes the pointer's events for
    // them: where either is cut short, the area's tooltip shows both whole.
    const bool pathShown = !_breadcrumbPath->isHidden() && !_breadcrumbPath->titles().isEmpty();
    if (!_taskNameLabel->isElided() && !(pathShown && _breadcrumbPath->isCut())) {
        _taskNameContainer->setToolTip(QString());
        return;
    }
    QStringList lines;
    if (pathShown)
        lines << _breadcrumbPath->titles().join(QStringLiteral(" › "));
    lines << _taskNameLabel->text();
    _taskNameContainer->setToolTip(ElidingLabel::toolTipText(lines.join(QLatin1Char('\n'))));
}

// Places the children from the panel's size and the constraints' values. It must only read the
// constraints: changing one here would call it again through their change hook.
void TimerViewController::layoutPanel()
{
    const int w = width();
    const int h = height();
    // The task name and its folders.
    _taskNameContainer->setGeometry(timerMargin - 4, 10, w - 2 * timerMargin + 8, 48);
    // Leaves 4 px on the left and 24 on the right, where the caret starts 22 px from the edge.
    const int innerWidth = _taskNameContainer->width() - 28;
    const int centre = _taskNameContainer->height() / 2;
    const int nameHeight = _taskNameLabel->sizeHint().height();
    const int nameTop = centre + int(_taskNameLabelYCenter.constant()) - nameHeight / 2;
    _taskNameLabel->setGeometry(4, nameTop, innerWidth, nameHeight);
    _breadcrumbPath->setGeometry(4, nameTop - _breadcrumbPath->sizeHint().height() - 1, innerWidth,
                                 _breadcrumbPath->sizeHint().height());
    _doubleCaret->setGeometry(_taskNameContainer->width() - 22, centre - 8, 16, 16);
    updateTaskNameToolTip();

    // The duration and the button.
    _startPauseButton->setGeometry(w - timerMargin - timerButtonSize, 62, timerButtonSize,
                                   timerButtonSize);
    _timerMainLabel->setGeometry(timerMargin, 62, _startPauseButton->x() - 2 * timerMargin,
                                 timerButtonSize - 4);

    // The times and the line between them.
    const int rowRight = _startPauseButton->x() - timerMargin;
    // Each label as wide as its time, so that the line runs from one time to the other.
    const auto fitted = [](const BorderedTimeLabelButton *label) {
        return int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->title())
                             + BorderedTimeLabelButton::titleInset));
    };
    _beginLabel->move(timerMargin - 4, timesTop);
    _beginLabel->resize(fitted(_beginLabel), timesHeight);
    _endLabel->resize(fitted(_endLabel), timesHeight);
    // Placed by its right edge, so it has to be resized first; a longer time grows to the left.
    _endLabel->move(rowRight - _endLabel->width(), timesTop);
    // In Qt geometry().right() is x + width - 1, hence the extra 1 to reach the first pixel past
    // the label.
    const int left = _timelineViewLeft.isActive()
            ? _beginLabel->geometry().right() + 1 + int(_timelineViewLeft.constant())
            : timerMargin + int(_timelineViewLeftEmpty.constant());
    const int right = _timelineViewRight.isActive()
            ? _endLabel->x() - int(_timelineViewRight.constant())
            : rowRight - int(_timelineViewRightEmpty.constant());
    // On a narrow panel the two times can meet or overlap; the width then stops at 0 instead of
    // going negative.
    _timelineView->setGeometry(left, timesTop, std::max(0, right - left), timesHeight);

    _infoButton->setGeometry(w - infoSize, h - infoSize, infoSize, infoSize);
    // Overlaps the lowest 3 px of the notes button. The bar was created later, so Qt draws it on
    // top.
    _progressBar->setGeometry(0, h - progressHeight, w, progressHeight);
}

void TimerViewController::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paletteDark272727());
}
