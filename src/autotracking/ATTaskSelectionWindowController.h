#pragma once

#include "autotracking/ATPromptWindow.h"
#include "engine/autotracking/ATTaskSelectionPrompt.h"
#include "tasks/TaskCellViewDelegate.h"

#include <QObject>
#include <QPointer>

#include <vector>

class LumoDarkButton;
class QLabel;
class QListWidget;
class Task;
class TaskCellView;

// The small floating window in which the user picks which of several matched tasks to track.
// Each match is a task row (folder name shown, its start button in the countdown look and
// disabled); Select (or Return) starts the highlighted one, Cancel declines them all, a row's
// rules button opens that task's rules and declines them all. Select with no row highlighted
// does nothing. While it is up it runs modally above every other window and the status item is
// disabled.
class ATTaskSelectionWindowController : public QObject,
                                        public ATTaskSelectionPrompt,
                                        public TaskCellViewDelegate
{
    Q_OBJECT
public:
    static constexpr double rowHeight = 49.0;
    static constexpr double maximumVisibleRows = 8.5;

    explicit ATTaskSelectionWindowController(QObject *parent = nullptr);
    ~ATTaskSelectionWindowController() override;

    ATPromptWindow *window();
    bool isModal() const
    {
        const ATPromptWindow *shown = m_window.data();
        return shown && shown->isRunningModal();
    }

    QLabel *_titleLabel = nullptr;
    QListWidget *_tableView = nullptr;
    LumoDarkButton *_selectButton = nullptr;
    LumoDarkButton *_cancelButton = nullptr;
    // The table's height: min(rows, 8.5) × 49.
    double tableViewHeight() const { return m_tableViewHeight; }

    const std::vector<Task *> &tasks() const { return m_tasks; }
    void setMatches(std::vector<std::shared_ptr<Match>> matches) override;
    void showWindow() override;
    void close() override;

    virtual void updateTasks();
    virtual void handleSelect();
    virtual void handleCancel();
    virtual Task *taskForRow(int row) const;
    virtual void handleRulesButton(TaskCellView *cell);
    // The row widget of a match, as set up for the prompt.
    TaskCellView *cellForRow(int row) const;

    void taskCellViewDidChangeNameWithCell(TaskCellView *cell, const QString &newValue) override;
    void taskCellViewDidClickStartPlayButtonWithCell(TaskCellView *cell) override;
    void taskCellViewDidClickAutoTrackingButtonWithCell(TaskCellView *cell) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void windowDidLoad();
    void reloadRows();
    void layoutWindow();

    QPointer<ATPromptWindow> m_window;
    std::vector<Task *> m_tasks;
    std::vector<TaskCellView *> m_cells;
    double m_tableViewHeight = 0.0;
};
