#pragma once

#include "engine/timer/DurationAnimator.h"
#include "model/FlatNodeStuctureItem.h"
#include "platform/Date.h"
#include "platform/ObservationToken.h"
#include "platform/store/ObjectID.h"
#include "ui/ClockAnimation.h"
#include "ui/ElidingLabel.h"
#include "ui/InlineDatePickerViewDelegate.h"
#include "ui/LayoutConstraint.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AutoTrackingMonitor;
class BorderedTimeLabelButton;
class CustomPathBar;
class InlineDatePickerView;
class LumoContainerButton;
class LumoFlatButton;
class LumoProgressBar;
class QAction;
class QLabel;
class QGraphicsOpacityEffect;
class QMenu;
class Session;
class StartEndTimelineView;
class Task;
class TimerStartPauseButton;

// The top of the timer window: the task the timer is on (its name under the chain of its
// folders), the running duration in large digits, the start/pause button in the task's colour,
// the begin and end of the current session with a line between them, a button for the
// session's notes and a thin bar while auto-tracking counts down.
//
// It follows the timer, the current session and the auto-tracking monitor only while it is on
// screen, and refreshes everything when it shows again. A click on the task name opens a menu of
// every task; choosing one moves the current session to it. A click on a time lays a date field
// over it: each value dialled in is written to the session and saved at once, Return or a click
// elsewhere confirms, Escape puts back the time that was edited. A begin after the end, an end
// before the begin and a running session's begin in the future are refused with the reason.
class TimerViewController : public QWidget,
                            public InlineDatePickerViewDelegate,
                            public DurationAnimatorDelegate
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 320;
    static constexpr int panelHeight = 168;
    static constexpr int taskMenuNameLimit = 25;
    static constexpr double roundingAnimationDuration = 0.5;

    // Opens the notes of a session in a popover beside `anchor`; returns the popover.
    using NotesEditorPresenter = std::function<QWidget *(Session &session, QWidget *anchor)>;

    // `monitor` is the auto-tracking monitor to follow (the application's when none is given).
    explicit TimerViewController(QWidget *parent = nullptr, AutoTrackingMonitor *monitor = nullptr);
    ~TimerViewController() override;

    // --- The parts of the panel -------------------------------------------------------------
    ElidingLabel *_taskNameLabel = nullptr;
    QLabel *_timerMainLabel = nullptr;
    TimerStartPauseButton *_startPauseButton = nullptr;
    LumoFlatButton *_infoButton = nullptr;
    CustomPathBar *_breadcrumbPath = nullptr;
    LayoutConstraint _taskNameLabelYCenter{0.0};
    LumoContainerButton *_taskNameContainer = nullptr;
    QWidget *_doubleCaret = nullptr;
    BorderedTimeLabelButton *_beginLabel = nullptr;
    BorderedTimeLabelButton *_endLabel = nullptr;
    StartEndTimelineView *_timelineView = nullptr;
    InlineDatePickerView *_datePickerView = nullptr;
    LayoutConstraint _timelineViewLeft{6.0, false};
    LayoutConstraint _timelineViewLeftEmpty{0.0, true};
    LayoutConstraint _timelineViewRight{6.0, false};
    LayoutConstraint _timelineViewRightEmpty{0.0, true};
    LumoProgressBar *_progressBar = nullptr;
    QPointer<QWidget> lastOpenedPopover;
    std::unique_ptr<DurationAnimator> durationAnimator;
    std::vector<FlatNodeStuctureItem> flatNodeStructure;
    std::unique_ptr<QMenu> lastTaskSelectionMenu;
    DateEditingMode dateEditingMode2 = DateEditingMode::none;
    bool countdownProgressObserverAdded = false;

    void setNotesEditorPresenter(NotesEditorPresenter presenter);
    AutoTrackingMonitor &monitor() const;

    // --- Following the timer ----------------------------------------------------------------
    virtual void updateForTimerState();
    virtual void handleWillRoundSession(const QVariantMap &userInfo);
    virtual void updateUI(bool animated);
    virtual void updateStartPauseButtonState(bool animated);
    virtual void animateDuration(double from, double to);
    virtual void showDuration(double seconds);
    // The digits' size for a duration: smaller from 100 and from 1000 hours on.
    static double durationFontSize(double seconds);

    // --- Begin and end ----------------------------------------------------------------------
    virtual void updateBeginLabel();
    virtual void updateEndLabel();
    virtual void beginEditingBegin();
    virtual void beginEditingEnd();
    // The short time of the user's locale.
    static QString timeText(platform::Date date);
    // Where a time label's text begins, in the panel.
    static QPoint titleOrigin(const BorderedTimeLabelButton &label);

    // --- Notes, task menu, countdown --------------------------------------------------------
    virtual void showNotesEditor(QWidget *anchor);
    void editNotes();
    virtual std::unique_ptr<QMenu> makeTaskSelectionMenu(QAction **checkedItem = nullptr);
    void showTaskSelectionMenu();
    virtual void taskSelected(QObject *sender);
    // A task menu title: names longer than 25 characters are cut to 25 and "…" follows (see
    // ElidingLabel::listTitle).
    static QString menuTitle(const QString &name);
    virtual void setProgressBarVisible(bool visible, bool animated);
    double progressBarAlpha() const { return m_progressBarAlpha; }
    virtual void addSessionObservers();
    virtual void removeSessionObservers();
    virtual void countdownStateChanged(bool animated);
    virtual void updateProgressBar(bool animated);
    virtual void _onStartPauseClicked();

    // --- InlineDatePickerViewDelegate -------------------------------------------------------
    bool isValidBeginDate(platform::Date date) override;
    void inlineDatePickerDidCommit(InlineDatePickerView &picker) override;
    void inlineDatePickerDidChangeDate(InlineDatePickerView &picker) override;
    void inlineDatePickerDidCancel() override;
    DateEditingMode dateEditingMode() const override { return m_dateEditingMode; }
    QString refusalForDate(platform::Date date) override;

    // --- DurationAnimatorDelegate -----------------------------------------------------------
    void durationAnimatorDidUpdate(double duration) override { showDuration(duration); }

    QSize sizeHint() const override { return {panelWidth, panelHeight}; }
    // As narrow as the longest duration (up to 9999 hours) beside the button leaves it.
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void viewDidLoad();
    void viewWillAppear();
    void viewWillDisappear();
    void layoutPanel();
    // The task-name area's tooltip: the name and its folders whole, where either is cut short.
    void updateTaskNameToolTip();
    Session *currentSession() const;
    // The session the open time edit works on; none when it is gone (or no edit is open).
    Session *editedSession() const;
    Task *shownTask() const;
    float clampedCountdownProgress() const;
    void observeCountdownProgress();
    void stopObservingCountdownProgress();
    void applyDate(DateEditingMode mode, platform::Date date);
    void save();

    void applyProgressBarAlpha(double alpha);

    AutoTrackingMonitor *m_monitor = nullptr;
    QGraphicsOpacityEffect *m_progressBarOpacity = nullptr;
    NotesEditorPresenter m_notesEditorPresenter;
    DateEditingMode m_dateEditingMode = DateEditingMode::none;
    // The edited session with its begin and end when the current edit began. Abandoning the
    // edit puts back the edited time, only while it still holds what the edit last wrote and the
    // session is still running, or still stopped, as it was: a pause meanwhile (auto-tracking,
    // the shortcut, the tray) is not undone. The edit stays on that session even when another
    // one becomes current meanwhile.
    struct EditOrigin
    {
        platform::store::ObjectID session;
        std::optional<platform::Date> begin;
        std::optional<platform::Date> end;
        std::optional<platform::Date> applied;
    };
    std::optional<EditOrigin> m_editOrigin;
    bool m_appeared = false;
    double m_progressBarAlpha = 0.0;
    double m_progressBarFromAlpha = 0.0;
    double m_progressBarTargetAlpha = 0.0;
    ClockAnimation m_progressBarFade;
    std::vector<platform::ObservationToken> m_notices;
    std::vector<platform::ObservationToken> m_observations;
    std::vector<platform::ObservationToken> m_sessionObservations;
    platform::ObservationToken m_countdownProgressObservation;
};
