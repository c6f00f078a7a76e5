#pragma once

#include "model/ColorSet.h"
#include "platform/ObservationToken.h"
#include "ui/BackgroundColoredView.h"

#include <QPointer>
#include <QWidget>

class Task;

// The row behind every row of the task lists and of the task-selection prompt: it draws its own
// selection (white at 0.075) and, while the row's task holds the running session, a background
// in the task's colour (at half the colour set's dimmed alpha, or at the full dimmed alpha when
// the row is also selected, which then hides the grey selection). Both cover the row but its
// bottom pixel, which shows the cell's separator. Folder rows have no task and never show the
// running background.
//
// The row follows its task's "hasRunningSession" and "colorId" while it has one; the list sets
// the task at every reuse (none for a folder row). The cell view of the row lies over both
// backgrounds.
class TaskOutlineRowView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString reuseIdentifier = QStringLiteral("TaskOutlineRow");

    explicit TaskOutlineRowView(QWidget *parent = nullptr);
    ~TaskOutlineRowView() override;

    Task *task() const { return m_task; }
    // Moves the observations to the new task (none for a folder row) and shows its look.
    void setTask(Task *task);
    const ColorSet &runningBackgroundViewColorSet() const { return m_colorSet; }
    BackgroundColoredView *_selectionView() const { return m_selectionView; }
    BackgroundColoredView *_runningBackgroundView() const { return m_runningBackgroundView; }
    bool _addedObservers() const { return m_addedObservers; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The cell shown over the backgrounds, from `indentation` to the right edge, full height.
    QWidget *cellView() const { return m_cellView; }
    void setCellView(QWidget *cell, int indentation = 0);

    // Stores the colour set and gives its base colour to the running background; the
    // background's opacity is left as it is.
    void applyColorSet(const ColorSet &colorSet);
    void updateAppearance();

protected:
    virtual void addSelectionView();
    virtual void addRunningBackgroundView();

    void resizeEvent(QResizeEvent *event) override;

private:
    void removeObservers();
    void layoutSubviews();

    Task *m_task = nullptr;
    ColorSet m_colorSet;
    QPointer<BackgroundColoredView> m_selectionView;
    QPointer<BackgroundColoredView> m_runningBackgroundView;
    bool m_addedObservers = false;
    bool m_selected = false;
    QPointer<QWidget> m_cellView;
    int m_indentation = 0;
    platform::ObservationToken m_runningObservation;
    platform::ObservationToken m_colorObservation;
};
