#pragma once

#include "autotracking/ATRulesWindowControllerDelegate.h"
#include "platform/ObservationToken.h"
#include "platform/WeakRef.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class ATRulesViewController;
class RuleSetBlockingViewController;
class Task;

// A task's rules window. While auto-tracking is on it holds the rule editor, while it is off a
// view that offers to turn it on; the content follows the preference while the window is open,
// and the editor keeps its unsaved edits across the swaps. Saving or cancelling in the editor
// closes the window; closing it in any way tells the delegate, and the next opening builds a
// new window with a fresh editor.
class ATRulesWindowController : public QObject
{
    Q_OBJECT
public:
    static constexpr double initialRuleSetContentHeight = 565.0;
    static constexpr double initialBlockingContentHeight = 290.0;
    static constexpr int contentWidth = 680;
    // What a window manager's frame may add to the window: its borders, and its title bar above.
    static constexpr QSize windowFrameAllowance{8, 40};

    explicit ATRulesWindowController(QObject *parent = nullptr);
    ~ATRulesWindowController() override;

    ATRulesWindowControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ATRulesWindowControllerDelegate *delegate) { m_delegate = delegate; }
    Task *task() const { return m_task; }
    // The task whose rules are edited; the window closes, its edits dropped, when the task is
    // deleted.
    void setTask(Task *task);

    // The window, built on first use.
    QWidget *window();
    // Shows the window; a window not yet on screen goes beside `near` (the timer window's place)
    // or, without one, to the middle of the screen.
    void showWindow(const QRect &near = {});
    // Where a window of `size` goes beside `near`: to its left with the tops level, to its right
    // where the left has no room, always inside `screen`; the middle of `screen` without `near`.
    static QPoint placementBeside(const QRect &near, const QSize &size, const QRect &screen);
    void close();

    // The content now shown (the editor or the blocking view).
    QWidget *contentViewController() const { return m_content; }
    ATRulesViewController *ruleSetViewController() const;
    RuleSetBlockingViewController *blockingViewController() const;

    void showViewForAutoTrackingState();
    virtual void showRuleSetView();
    virtual void showBlockingView();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void windowDidLoad();
    void windowDidBecomeKey();
    void windowWillClose();
    void taskWasDeleted();
    void setContent(QWidget *content, double height);
    // `size` within `room` (the screen's available area), the frame's allowance kept free.
    QSize fittedSize(const QSize &size, const QRect &room) const;
    // Where the editor's Cancel and Save stand in the window, in the log once the window's size or
    // content has changed, for a look from outside at the launched program (off unless asked).
    void logLayoutSoon();

    platform::WeakRef<ATRulesWindowControllerDelegate> m_delegate;
    Task *m_task = nullptr;
    QPointer<ATRulesViewController> _ruleSetViewController;
    QPointer<RuleSetBlockingViewController> _blockingViewController;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_content;
    platform::ObservationToken m_autoTrackingObservation;
    platform::ObservationToken m_taskDeletions;
    platform::ObservationToken m_taskBatchDeletions;
    bool _addedATEnabledObserver = false;
    bool m_closing = false;
    bool m_layoutLogPending = false;
};
