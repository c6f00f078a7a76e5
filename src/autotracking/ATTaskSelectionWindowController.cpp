/*
 * Asks the user which of several matches to track, in a modal window built on first use.
 * setMatches() stores the matches, updateTasks() derives the tasks and the table height from them,
 * and reloadRows() makes a row for each task and sizes the window. Matches, tasks and cells share
 * one index, which leads handleSelect() from the highlighted row back to its match. An answer goes
 * to the delegate, if there is one, before close() ends the modal run.
 */
#include "autotracking/ATTaskSelectionWindowController.h"

#include "autotracking/ATPromptHost.h"
#include "engine/autotracking/ATTaskSelectionWindowControllerDelegate.h"
#include "model/Match.h"
#include "model/RuleSet.h"
#include "model/Task.h"
#include "tasks/StartPauseButtonNew.h"
#include "tasks/TaskCellView.h"
#include "tasks/TaskOutlineRowView.h"
#include "ui/LumoDarkButton.h"
#include "ui/Palette.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

#include <algorithm>
#include <cmath>

namespace {
constexpr int selectionWindowWidth = 360;
constexpr int selectionMargin = 12;
} // namespace

ATTaskSelectionWindowController::ATTaskSelectionWindowController(QObject *parent) : QObject(parent)
{ }

ATTaskSelectionWindowController::~ATTaskSelectionWindowController()
{
    // The modal run ends before its window is deleted. The window has no parent to delete it; the
    // label, list and buttons go with it as its children.
    close();
    delete m_window;
}

ATPromptWindow *ATTaskSelectionWindowController::window()
{
    if (!m_window) {
        m_window = new ATPromptWindow;
        _titleLabel = new QLabel(m_window);
        _tableView = new QListWidget(m_window);
        _selectButton = new LumoDarkButton(m_window);
        _cancelButton = new LumoDarkButton(m_window);
        windowDidLoad();
    }
    return m_window;
}

void ATTaskSelectionWindowController::windowDidLoad()
{
    // The window read once (window() made it just before).
    ATPromptWindow *shown = m_window;
    if (!shown)
        return;
    shown->onCancel = [this] { handleCancel(); };
    shown->onReturn = [this] { handleSelect(); };
    QFont font;
    font.setPixelSize(12);
    _titleLabel->setFont(font);
    _titleLabel->setText(tr("Which task are you working on?"));
    QPalette palette = _titleLabel->palette();
    palette.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    _titleLabel->setPalette(palette);

    _tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    _tableView->setFrameShape(QFrame::NoFrame);
    _tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QPalette clear = _tableView->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    // The list paints no highlight of its own: the row widgets show it, told by the
    // currentRowChanged handler below.
    clear.setColor(QPalette::Highlight, Qt::transparent);
    _tableView->setPalette(clear);
    _tableView->installEventFilter(this);
    connect(_tableView, &QListWidget::currentRowChanged, this, [this](int current) {
        for (int row = 0; row < _tableView->count(); ++row)
            if (auto *view
                = qobject_cast<TaskOutlineRowView *>(_tableView->itemWidget(_tableView->item(row))))
                view->setSelected(row == current);
    });

    for (LumoDarkButton *button : {_selectButton, _cancelButton})
        button->awakeFromNib();
    _selectButton->setTitle(tr("Select"));
    _cancelButton->setTitle(tr("Cancel"));
    connect(_selectButton, &QAbstractButton::clicked, this, [this] { handleSelect(); });
    connect(_cancelButton, &QAbstractButton::clicked, this, [this] { handleCancel(); });

    // Matches set before the window existed are so far only in m_tasks; their rows are made here.
    reloadRows();
    _tableView->setFocus();
}

void ATTaskSelectionWindowController::setMatches(std::vector<std::shared_ptr<Match>> matches)
{
    ATTaskSelectionPrompt::setMatches(std::move(matches));
    updateTasks();
}

void ATTaskSelectionWindowController::updateTasks()
{
    m_tasks.clear();
    // A match without a rule set still gets an entry, a null one: left out, it would shift the
    // later rows against matches(), and Select would answer with the wrong match.
    for (const auto &match : matches())
        m_tasks.push_back(match && match->ruleSet ? match->ruleSet->task() : nullptr);
    // At most 8.5 rows show and the rest scroll: 3 tasks give 3 × 49 = 147, 12 tasks give 8.5 × 49
    // = 416.5.
    m_tableViewHeight = std::min(double(m_tasks.size()), maximumVisibleRows) * rowHeight;
    if (m_window)
        reloadRows();
}

Task *ATTaskSelectionWindowController::taskForRow(int row) const
{
    if (row < 0 || std::size_t(row) >= m_tasks.size())
        return nullptr;
    return m_tasks[std::size_t(row)];
}

TaskCellView *ATTaskSelectionWindowController::cellForRow(int row) const
{
    if (row < 0 || std::size_t(row) >= m_cells.size())
        return nullptr;
    return m_cells[std::size_t(row)];
}

void ATTaskSelectionWindowController::reloadRows()
{
    // Clearing the list deletes its row widgets too, so the raw pointers in m_cells must be
    // dropped along with it.
    _tableView->clear();
    m_cells.clear();
    const int width = selectionWindowWidth - 2 * selectionMargin;
    for (int row = 0; row < int(m_tasks.size()); ++row) {
        auto *item = new QListWidgetItem(_tableView);
        item->setSizeHint(QSize(width, int(rowHeight)));
        auto *rowView = new TaskOutlineRowView;
        rowView->resize(width, int(rowHeight));
        auto *cell = new TaskCellView;
        cell->resize(width, int(rowHeight));
        // A row without a task still gets its cell, so that m_cells stays in step with m_tasks.
        Task *task = taskForRow(row);
        if (task) {
            cell->setDelegate(this);
            cell->setTask(task);
            cell->setMouseIsOver(false);
            cell->update();
        }
        StartPauseButtonNew *button = cell->startPauseButton();
        button->setState(StartPauseButtonState::startCountdown);
        button->updateColors(false);
        button->updateIcons(false);
        button->setEnabled(false);
        cell->setShowFolderName(true);
        cell->updateFolderName();
        rowView->setCellView(cell);
        rowView->setTask(task);
        _tableView->setItemWidget(item, rowView);
        m_cells.push_back(cell);
    }
    layoutWindow();
}

// Places everything by hand, so it has to run again when the number of rows changes. With 3 tasks
// the table is 147 high, the buttons start at 38 + 147 + 12 = 197, and the window is 197 + 26 + 12
// = 235 high. A half pixel is rounded up: 416.5 becomes 417.
void ATTaskSelectionWindowController::layoutWindow()
{
    const int tableHeight = int(std::ceil(m_tableViewHeight));
    _titleLabel->setGeometry(selectionMargin, selectionMargin, selectionWindowWidth - 2 * selectionMargin, 18);
    _tableView->setGeometry(selectionMargin, 38, selectionWindowWidth - 2 * selectionMargin, tableHeight);
    const int buttonTop = 38 + tableHeight + 12;
    _selectButton->setGeometry(selectionWindowWidth - selectionMargin - 88, buttonTop, 88, 26);
    _cancelButton->setGeometry(_selectButton->x() - 8 - 80, buttonTop, 80, 26);
    m_window->resize(selectionWindowWidth, buttonTop + 26 + selectionMargin);
}

void ATTaskSelectionWindowController::showWindow()
{
    window()->runModal();
}

void ATTaskSelectionWindowController::close()
{
    // Not through window(), which would build a window just to close it.
    if (m_window)
        m_window->endModal();
}

void ATTaskSelectionWindowController::handleSelect()
{
    ATTaskSelectionWindowControllerDelegate *d = delegate();
    if (!d) {
        close();
        return;
    }
    // Nothing highlighted: the answer is ignored, the prompt stays for a real one.
    const int row = _tableView ? _tableView->currentRow() : -1;
    // Qt keeps the current item and the selection apart, and the focus alone can make a row
    // current. So being current is not enough: the row must be selected as well.
    if (row < 0 || std::size_t(row) >= matches().size() || !_tableView->currentItem()
        || !_tableView->currentItem()->isSelected())
        return;
    // A copy of the shared pointer, not a reference into matches(): the match stays alive even if
    // the delegate sets new matches during the call.
    const std::shared_ptr<Match> chosen = matches()[std::size_t(row)];
    d->taskSelectionWindowControllerDidSelect(*this, chosen);
    close();
}

void ATTaskSelectionWindowController::handleCancel()
{
    if (ATTaskSelectionWindowControllerDelegate *d = delegate())
        d->taskSelectionWindowControllerDidCancel(*this);
    close();
}

// The rules window is asked for before the prompt is cancelled. Without a function set in the
// host, the click only cancels.
void ATTaskSelectionWindowController::handleRulesButton(TaskCellView *cell)
{
    if (!cell || !cell->task())
        return;
    if (ATPromptHost::shared().showRulesWindow)
        ATPromptHost::shared().showRulesWindow(cell->task());
    handleCancel();
}

void ATTaskSelectionWindowController::taskCellViewDidChangeNameWithCell(TaskCellView *,
                                                                        const QString &)
{ }

void ATTaskSelectionWindowController::taskCellViewDidClickStartPlayButtonWithCell(TaskCellView *) {
}

void ATTaskSelectionWindowController::taskCellViewDidClickAutoTrackingButtonWithCell(
        TaskCellView *cell)
{
    handleRulesButton(cell);
}

bool ATTaskSelectionWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _tableView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return is taken here, while the list has the focus. Returning true ends the key
            // press, so that the window's onReturn does not answer a second time.
            handleSelect();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
