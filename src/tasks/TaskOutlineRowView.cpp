/*
 * Keeps a row as three stacked layers: the selection background at the bottom, the running
 * background above it and the cell on top. setTask(), setSelected() and the observer of the
 * running state all end in updateAppearance(), which works out visibility and opacity from the
 * stored task, selection and colour set. Geometry is separate: layoutSubviews() places the layers
 * after a resize and whenever one is added or replaced.
 */
#include "tasks/TaskOutlineRowView.h"

#include "engine/ColorSetManager.h"
#include "model/Task.h"
#include "platform/Observation.h"
#include "ui/ColorManipulation.h"
#include "ui/Palette.h"

#include <QResizeEvent>

TaskOutlineRowView::TaskOutlineRowView(QWidget *parent)
    : QWidget(parent), m_colorSet(ColorSetManager::shared().defaultColorSet())
{
    // Called from the constructor, these virtual methods run in this class's version even when a
    // subclass overrides them.
    addSelectionView();
    addRunningBackgroundView();
}

TaskOutlineRowView::~TaskOutlineRowView()
{
    // The observer callbacks capture this, so they are dropped before the members they use are
    // destroyed.
    removeObservers();
}

void TaskOutlineRowView::addSelectionView()
{
    auto *view = new BackgroundColoredView(this);
    view->setObjectName(QStringLiteral("selectionView"));
    view->setBackgroundColor(
            Palette::withAlpha(ColorManipulation::fromHex(QStringLiteral("#ffffff")), 0.075));
    view->lower();
    view->hide();
    m_selectionView = view;
    layoutSubviews();
}

void TaskOutlineRowView::addRunningBackgroundView()
{
    auto *view = new BackgroundColoredView(this);
    view->setObjectName(QStringLiteral("runningView"));
    view->setBackgroundColor(m_colorSet.baseColor);
    // Directly above the selection view, below everything else.
    view->lower();
    // lower() sends a view to the very bottom, so lowering the selection view last leaves it
    // beneath the running one.
    if (m_selectionView)
        m_selectionView->lower();
    view->hide();
    view->setOpacity(m_colorSet.dimmedColorAlpha * 0.5);
    m_runningBackgroundView = view;
    layoutSubviews();
}

void TaskOutlineRowView::setCellView(QWidget *cell, int indentation)
{
    m_cellView = cell;
    m_indentation = indentation;
    if (cell) {
        // setParent() leaves a widget hidden, which is why show() must follow it. A null cell
        // skips this block and just clears the stored pointer.
        cell->setParent(this);
        cell->raise();
        cell->show();
    }
    layoutSubviews();
}

// A row of 300 by 41 with an indentation of 40 gets backgrounds of 300 by 40 and a cell 260 wide,
// 41 high, starting at x = 40. The max() calls keep sizes from going negative in a tiny row.
void TaskOutlineRowView::layoutSubviews()
{
    // Both backgrounds leave the bottom pixel to the separator.
    const QRect background(0, 0, width(), std::max(0, height() - 1));
    if (m_selectionView)
        m_selectionView->setGeometry(background);
    if (m_runningBackgroundView)
        m_runningBackgroundView->setGeometry(background);
    if (m_cellView)
        m_cellView->setGeometry(m_indentation, 0, std::max(0, width() - m_indentation), height());
}

void TaskOutlineRowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void TaskOutlineRowView::removeObservers()
{
    m_runningObservation.reset();
    m_colorObservation.reset();
    m_addedObservers = false;
}

void TaskOutlineRowView::setTask(Task *task)
{
    // A reused row must stop reacting to its former task before it takes the new one.
    if (m_addedObservers)
        removeObservers();
    m_task = task;
    if (!m_addedObservers && m_task) {
        m_runningObservation = platform::observe(
                *m_task, "hasRunningSession",
                [this](const platform::ObservedChange &) { updateAppearance(); });
        m_colorObservation
                = platform::observe(*m_task, "colorId", [this](const platform::ObservedChange &) {
                      if (m_task)
                          applyColorSet(ColorSetManager::shared().colorSet(m_task->colorId()));
                  });
        m_addedObservers = true;
    }
    // Without a task the former colour set stays stored, but it does not show because the running
    // background is then hidden.
    if (m_task)
        applyColorSet(ColorSetManager::shared().colorSet(m_task->colorId()));
    // Must come after the colour set is stored, since the opacity is computed from it.
    updateAppearance();
}

void TaskOutlineRowView::applyColorSet(const ColorSet &colorSet)
{
    m_colorSet = colorSet;
    if (m_runningBackgroundView)
        m_runningBackgroundView->setBackgroundColor(colorSet.baseColor);
}

void TaskOutlineRowView::setSelected(bool selected)
{
    m_selected = selected;
    updateAppearance();
}

void TaskOutlineRowView::updateAppearance()
{
    const bool running = m_task && m_task->hasRunningSession();
    // The outline paints the row's backgrounds across the indentation left of the row too.
    if (QWidget *outline = parentWidget())
        outline->update(QRect(0, y(), x(), height()));
    // Read once: a guarded pointer read twice may be null the second time as far as the
    // compiler can tell.
    BackgroundColoredView *runningView = m_runningBackgroundView;
    BackgroundColoredView *selectionView = m_selectionView;
    if (runningView)
        runningView->setVisible(running);
    if (selectionView)
        selectionView->setVisible(m_selected);
    if (!runningView)
        return;
    // The selected running row is the strongest: the colour alone, at the full dimmed alpha.
    if (m_selected && running) {
        if (selectionView)
            selectionView->hide();
        // With a dimmed alpha of 0.3, the background is drawn at 0.3 here and at 0.15 when the row
        // is running but not selected.
        runningView->setOpacity(m_colorSet.dimmedColorAlpha);
    } else {
        runningView->setOpacity(m_colorSet.dimmedColorAlpha * 0.5);
    }
}
