#pragma once

#include "engine/timer/DurationAnimator.h"
#include "platform/Clock.h"
#include "platform/ObservationToken.h"

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AutoTrackingIndicatorSource;
class ColorSet;
class QAction;
class QMenu;
class Session;
class StatusBarView;
class Task;

namespace platform {
class StatusItem;
struct Notification;
} // namespace platform

// Keeps the tray item in step with the timer, the preferences, auto-tracking and the data.
//
// The item's view (StatusBarView) is laid out and fed as the menu bar's view was; the tray shows
// it through platform::StatusItem:
//   label    the view's texts in the chosen display mode, seconds on or off (XAyatanaLabel,
//            drawn beside the icon by GNOME's AppIndicator extension), and the same in the tool
//            tip with the task's name;
//   icon     the view's start/pause button as a square in the task's colour, with the
//            countdown bar and the blacklist dot; it reads "H:MM" where the user wants that
//            (by default where the panel draws no label);
//   clicks   a primary click (Activate) is a click on the view: the delegate toggles the timer
//            window; a middle click (SecondaryActivate) is the view's button: start, pause or
//            abort a countdown. startPauseAction() is the same command for the menu.
//
// The item changes only what changed: once a second while a session runs, the label and the tool
// tip; the icon when its look changes (a new minute where it reads "H:MM", the state, the colour,
// the countdown's progress, the dot). At rest nothing is sent.
class StatusBarViewController : public QObject, public DurationAnimatorDelegate
{
    Q_OBJECT
public:
    static constexpr int iconSize = 64;

    // The item goes on `bus`; `autoTracking` (may be none) gives the countdown and the dot.
    explicit StatusBarViewController(const QDBusConnection &bus,
                                     AutoTrackingIndicatorSource *autoTracking = nullptr,
                                     QObject *parent = nullptr);
    ~StatusBarViewController() override;

    StatusBarView *view() const { return m_view.get(); }
    platform::StatusItem *statusItem() const { return m_statusItem; }
    void setMenu(QMenu *menu);
    // "Start Timer", "Pause Timer" or "Abort Countdown", as the button would act.
    QAction *startPauseAction() const { return m_startPauseAction; }

    // Clicks and the button are ignored while disabled (a prompt is up).
    void setEnabled(bool enabled);
    bool isEnabled() const;

    // What the item shows now.
    const QString &labelText() const { return m_label; }
    const QString &labelGuide() const { return m_guide; }
    const QString &toolTipText() const { return m_toolTip; }
    const QImage &iconImage() const { return m_icon; }
    const QString &iconText() const { return m_iconText; }
    // The display mode read from the preferences (an unknown stored value reads as 0).
    int labelMode() const;
    // The colour set the item draws with.
    const ColorSet &colorSet() const;
    // When the day-change timer fires next.
    std::optional<platform::Date> nextDayChange() const;

    // --- Operations --------------------------------------------------------------------------
    void _onTimerStateChanged();
    void _onTimerCurrentSessionWillSet();
    void _onTimerCurrentSessionDidSet();
    void _onTimerWillRoundSessionWithNotification(const platform::Notification &notification);
    void _onContextChanged();
    void _onDayOrCalendarLocaleChanged();
    void _updateViews();
    void _updateStatusBarViewState();
    void _updateStatusBarViewDurationValue();
    void showCurrentDuration(double value);
    void applyLabelPreferences();
    void updateItemDarkMode();
    void addSessionObservers();
    void removeSessionObservers();
    void animateCurrentDuration(double from, double to);
    // Just below the item, in screen coordinates: the tray icon's rectangle, or an item as large
    // as the view at the point of the last click or menu opening; empty when nothing says
    // where the item is.
    QRect windowAnchorRect() const;
    void updateProgressBarVisibility(bool animated);

    void durationAnimatorDidUpdate(double duration) override;

signals:
    // Everything the item shows was sent (after each change).
    void itemUpdated();

private:
    void observe();
    void onCountdownStateChanged();
    void onCountdownProgressChanged();
    void observeCountdownProgress(bool on);
    void scheduleDayChange();
    void onActivated(const QPoint &position);
    void onSecondaryActivated(const QPoint &position);
    void updateStartPauseAction();
    // Sends the view's texts and picture to the tray item (only what changed goes out).
    void pushToItem();
    QString currentIconText() const;
    Task *itemTask() const;

    std::unique_ptr<StatusBarView> m_view;
    platform::StatusItem *m_statusItem = nullptr;
    AutoTrackingIndicatorSource *m_autoTracking = nullptr;
    QAction *m_startPauseAction = nullptr;
    std::unique_ptr<DurationAnimator> _durationAnimator;
    bool _secondsVisible = false;
    bool _countdownProgressObserverAdded = false;

    std::vector<platform::ObservationToken> m_observations;
    std::vector<platform::ObservationToken> m_sessionObservations;
    platform::ObservationToken m_countdownProgressObservation;
    Session *m_observedSession = nullptr;
    platform::Timer m_dayTimer;

    QString m_label;
    QString m_guide;
    QString m_toolTip;
    QString m_iconText;
    QString m_iconKey;
    QImage m_icon;
};
