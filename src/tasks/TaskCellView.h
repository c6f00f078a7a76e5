#pragma once

#include "platform/ObservationToken.h"
#include "platform/WeakRef.h"
#include "tasks/TaskCellViewDelegate.h"
#include "tasks/TaskListOutlineCellView.h"
#include "ui/ElidingLabel.h"
#include "ui/LayoutConstraint.h"
#include "ui/NSTextFieldRespondableDelegate.h"

#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class LumoInlineEditingLabel;
class RulesEditButton;
class StartPauseButtonNew;
class Task;
class TrackingArea;
class WDDurationView;

// The row of a task in the task lists (and in the task-selection prompt), 49 px high: the round
// start/pause button in the task's colour on the left, the name beside it (with the name of its
// folder in capitals above it when the list asks for folder names), and the duration on the
// right, with its seconds while the task runs. The rules button of auto-tracking sits left of
// the duration when the task has rules; without rules it takes the duration's place while the
// pointer is over the right half of the row. While auto-tracking holds back for the task the
// button shows "Off" and is 40 px wide instead of 18.
//
// The row keeps itself current by observing its task: "effectiveDuration",
// "hasRunningSession", "colorId", "parent" and "hasBlacklistedMatch" between addObservers()
// and removeObservers(), and its "name" for the name field while the task is set. It decides
// nothing about tracking: its buttons and renames go to its delegate, the list.
//
// Renaming in place: when the list gives the name field the focus, the name is selected; Return
// or leaving the field puts the typed name on the task and tells the delegate, which saves;
// Escape puts the old name back. An empty name (or one of blanks only) is refused: the field
// shows the stored name again and the delegate hears nothing. The name of a Jira-linked task
// cannot be edited here.
class TaskCellView : public TaskListOutlineCellView, public NSTextFieldRespondableDelegate
{
    Q_OBJECT
public:
    static inline const QString identifierName = QStringLiteral("TaskCell");
    static constexpr int rowHeight = 49;
    // The seconds' look: shown while running, hidden otherwise.
    static constexpr double runningDurationAlpha = 1.0;
    static constexpr double runningTrailingConstant = 19.5;
    static constexpr double runningSecondsAlpha = 0.4;
    static constexpr double idleDurationAlpha = 0.7;
    static constexpr double idleTrailingConstant = 0.0;
    // The rules button's width, and while auto-tracking holds back.
    static constexpr double rulesButtonWidth = 18.0;
    static constexpr double blacklistedRulesButtonWidth = 40.0;
    static constexpr double folderNameOffset = 8.0;

    explicit TaskCellView(QWidget *parent = nullptr);
    ~TaskCellView() override;

    TaskCellViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TaskCellViewDelegate *delegate) { m_delegate = delegate; }
    Task *task() const { return m_task; }
    // Moves the observations to `task`, clears the hover state and refreshes everything.
    void setTask(Task *task);
    bool showFolderName() const { return m_showFolderName; }
    void setShowFolderName(bool show);

    StartPauseButtonNew *startPauseButton() const { return m_startPauseButton; }
    LumoInlineEditingLabel *nameField() const;
    ElidingLabel *_folderNameField() const { return m_folderNameField; }
    WDDurationView *_durationView() const { return m_durationView; }
    RulesEditButton *_rulesEditButton() const { return m_rulesEditButton; }
    LayoutConstraint &_taskNameFieldVertAlign() { return m_taskNameFieldVertAlign; }
    LayoutConstraint &_rulesButtonRightToDurationView() { return m_rulesButtonRightToDurationView; }
    LayoutConstraint &_rulesButtonRightToCellView() { return m_rulesButtonRightToCellView; }
    LayoutConstraint &_rulesButtonWidth() { return m_rulesButtonWidth; }
    LayoutConstraint &_taskNameLabelToDurationLabel() { return m_taskNameLabelToDurationLabel; }
    LayoutConstraint &_taskNameLabelToRulesButton() { return m_taskNameLabelToRulesButton; }
    bool _addedObservers() const { return m_addedObservers; }
    bool _mouseIsOver() const { return m_mouseIsOver; }
    // The lists clear it when they reuse a row.
    void setMouseIsOver(bool over) { m_mouseIsOver = over; }

    // The whole refresh from the task, without animation.
    virtual void update();
    virtual void updateRunningState(bool animated);
    virtual void updateColor();
    virtual void updateFolderName();
    virtual void updateRulesButton();
    virtual void updateBlacklistedIndicator(bool animated);
    virtual void updateRulesButtonState();
    virtual void addObservers();
    virtual void removeObservers();
    virtual void commitNameEdit();

    // The buttons' actions.
    void _onButtonClickedWithSender(QObject *sender);
    void _onAutoTrackingButtonClickedWithSender(QObject *sender);

    void awakeFromNib() override;
    void textFieldBecomeFirstResponderWithTextField(NSTextFieldRespondable *textField) override;

    // The region that shows the rules button on hover: the right half of the row.
    QRect trackingRect() const;

protected:
    void layout() override;
    virtual void updateTrackingAreas();
    void mouseEntered();
    void mouseExited();

private:
    bool hasRules() const;
    void showSeconds(bool running, bool animated);
    void animateSeconds(bool running);
    void bindName();
    void showName();
    void nameEditingEnded();
    void nameEditingCancelled();
    void positionSubviews();

    platform::WeakRef<TaskCellViewDelegate> m_delegate;
    Task *m_task = nullptr;
    bool m_showFolderName = false;
    StartPauseButtonNew *m_startPauseButton = nullptr;
    ElidingLabel *m_folderNameField = nullptr;
    WDDurationView *m_durationView = nullptr;
    RulesEditButton *m_rulesEditButton = nullptr;
    LayoutConstraint m_taskNameFieldVertAlign{0.0};
    LayoutConstraint m_rulesButtonRightToDurationView{6.0, false};
    LayoutConstraint m_rulesButtonRightToCellView{12.0, true};
    LayoutConstraint m_rulesButtonWidth{rulesButtonWidth};
    LayoutConstraint m_taskNameLabelToDurationLabel{8.0, true};
    LayoutConstraint m_taskNameLabelToRulesButton{8.0, false};
    bool m_addedObservers = false;
    bool m_mouseIsOver = false;
    TrackingArea *m_trackingArea = nullptr;
    std::vector<platform::ObservationToken> m_observations;
    platform::ObservationToken m_nameBinding;
};
