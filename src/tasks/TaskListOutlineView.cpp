#include "tasks/TaskListOutlineView.h"

#include "tasks/TaskOutlineRowView.h"
#include "ui/BackgroundColoredView.h"
#include "ui/Palette.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace {

// The rows are widgets of their own: the delegate only gives their heights and paints nothing.
class RowHeightDelegate : public QStyledItemDelegate
{
public:
    RowHeightDelegate(std::function<int(const QModelIndex &)> &height, QObject *parent)
        : QStyledItemDelegate(parent), m_height(height)
    { }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {0, m_height ? m_height(index) : 0};
    }
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override { }

private:
    std::function<int(const QModelIndex &)> &m_height;
};

// The part of a row's height, at its top and bottom, where a drop goes between rows.
constexpr int dropMargin = 6;

} // namespace

TaskListOutlineView::TaskListOutlineView(QWidget *parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setUniformRowHeights(false);
    setItemDelegate(new RowHeightDelegate(m_hooks.rowHeight, this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setIndentation(14);
    setExpandsOnDoubleClick(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    // The row views draw the selection; the style's highlight would show beside them.
    QPalette palette = this->palette();
    palette.setColor(QPalette::All, QPalette::Highlight, Qt::transparent);
    setPalette(palette);
    m_rowViewsTimer.setSingleShot(true);
    m_rowViewsTimer.setInterval(0);
    connect(&m_rowViewsTimer, &QTimer::timeout, this, [this] { ensureRowViews(); });
    connect(this, &QTreeView::expanded, this, [this] { scheduleRowViews(); });
    connect(this, &QTreeView::collapsed, this, [this] { scheduleRowViews(); });
}

TaskOutlineRowView *TaskListOutlineView::rowViewAt(const QModelIndex &index) const
{
    return qobject_cast<TaskOutlineRowView *>(indexWidget(index));
}

void TaskListOutlineView::scheduleRowViews()
{
    if (!m_rowViewsTimer.isActive())
        m_rowViewsTimer.start();
}

void TaskListOutlineView::ensureRowViews()
{
    if (!model() || !m_hooks.makeRow) {
        m_rowViewsTimer.stop();
        return;
    }
    // A pass reached again from inside one (a layout it runs changes the scroll bar, which
    // scrolls) runs once more when the outer one is done, with what that changed.
    if (m_inPass) {
        m_passAgain = true;
        return;
    }
    m_inPass = true;
    for (int round = 0; round < 3; ++round) {
        m_passAgain = false;
        makeRowViews();
        if (!m_passAgain)
            break;
    }
    m_inPass = false;
}

void TaskListOutlineView::makeRowViews()
{
    executeDelayedItemsLayout();
    // The layout just run may have asked for a pass: this one is it.
    m_rowViewsTimer.stop();
    m_passAgain = false;
    const int height = viewport()->height();
    // The rows wanted: those in sight and a few beyond the last one, where they go.
    std::vector<std::pair<QModelIndex, QRect>> wanted;
    QModelIndex index = indexAt(QPoint(0, 0));
    if (!index.isValid())
        index = model()->index(0, 0, rootIndex());
    for (int ahead = 0; index.isValid(); index = indexBelow(index)) {
        const QRect rect = visualRect(index);
        if (rect.top() >= height && ++ahead > rowsAhead)
            break;
        wanted.emplace_back(index, rect);
    }
    // Rows far out of sight go, so that a long scroll leaves only the rows near the view; a
    // wanted row always stays, however small the view, or the next pass would make it again.
    std::erase_if(m_rowViews, [&](const QPersistentModelIndex &kept) {
        if (!kept.isValid())
            return true;
        if (std::find_if(wanted.begin(), wanted.end(),
                         [&](const auto &row) { return row.first == kept; })
            != wanted.end())
            return false;
        const QRect rect = visualRect(kept);
        if (rect.isValid() && rect.bottom() >= -height && rect.top() < 2 * height)
            return false;
        setIndexWidget(kept, nullptr);
        return true;
    });
    // Only a pass that makes a row changes the layout (the view lays its index widgets out
    // again), and the pass after it finds every wanted row in place: the passes settle. Each new
    // row goes to its place at once: the view places only the first one it is given before its
    // next layout, and the window would be painted with the others at its top left meanwhile.
    for (const auto &[at, rect] : wanted) {
        if (indexWidget(at))
            continue;
        if (TaskOutlineRowView *row = m_hooks.makeRow(at)) {
            row->setSelected(selectionModel() && selectionModel()->isSelected(at));
            setIndexWidget(at, row);
            row->setGeometry(rect);
            m_rowViews.emplace_back(at);
        }
    }
}

// The passes of a change of size, scroll or layout run at once, before the list is painted
// again: the window's first frame after the change then holds every row in sight. A pass left
// for after the event came after that frame, and the rows it made reached the screen only in a
// second frame right behind the first, which a compositing shell busy with the first (GNOME
// Shell during a resize) could drop; the rows then stayed blank until something else painted
// them.
void TaskListOutlineView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    ensureRowViews();
}

void TaskListOutlineView::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    ensureRowViews();
}

void TaskListOutlineView::updateGeometries()
{
    QTreeView::updateGeometries();
    ensureRowViews();
}

void TaskListOutlineView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QTreeView::rowsInserted(parent, start, end);
    scheduleRowViews();
}

void TaskListOutlineView::selectionChanged(const QItemSelection &selected,
                                           const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    for (const QModelIndex &index : deselected.indexes())
        if (TaskOutlineRowView *row = rowViewAt(index))
            row->setSelected(false);
    for (const QModelIndex &index : selected.indexes())
        if (TaskOutlineRowView *row = rowViewAt(index))
            row->setSelected(true);
}

void TaskListOutlineView::keyPressEvent(QKeyEvent *event)
{
    if (m_hooks.keyDown && m_hooks.keyDown(event)) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TaskListOutlineView::drawBranches(QPainter *painter, const QRect &rect,
                                       const QModelIndex &index) const
{
    // The running tint and the selection reach across the indentation, as the row view draws
    // them beside it (the running tint alone where both are, as in the row).
    const TaskOutlineRowView *row = rowViewAt(index);
    const BackgroundColoredView *running = row ? row->_runningBackgroundView() : nullptr;
    if (running && !running->isHidden()) {
        QColor tint = running->backgroundColor();
        tint.setAlphaF(float(tint.alphaF() * running->opacity()));
        painter->fillRect(rect.adjusted(0, 0, 0, -1), tint);
    } else if (selectionModel() && selectionModel()->isSelected(index)) {
        painter->fillRect(rect.adjusted(0, 0, 0, -1), Palette::withAlpha(Qt::white, 0.075));
    }
    if (!model()->hasChildren(index))
        return;
    // A small disclosure triangle, pointing right when collapsed and down when expanded; a
    // top-level folder's keeps clear of the window's edge.
    const double centerX = std::max(rect.right() - indentation() / 2.0 + 1.0,
                                    rect.left() + disclosureEdgeInset + 4.0);
    const QPointF c(centerX, rect.center().y() + 0.5);
    QPainterPath path;
    if (isExpanded(index)) {
        path.moveTo(c.x() - 4, c.y() - 2);
        path.lineTo(c.x() + 4, c.y() - 2);
        path.lineTo(c.x(), c.y() + 3);
    } else {
        path.moveTo(c.x() - 2, c.y() - 4);
        path.lineTo(c.x() + 3, c.y());
        path.lineTo(c.x() - 2, c.y() + 4);
    }
    path.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, Palette::paletteSecondaryLabel());
    painter->restore();
}

std::pair<QModelIndex, int> TaskListOutlineView::dropPlace(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return {QModelIndex(), -1};
    // Every row, a task's too, has the same thin margins for a drop between rows; the rest of
    // the row is a drop onto it, which the list refuses for a task rather than turning it into
    // an insertion beside the task the pointer is on.
    const QRect rect = visualRect(index);
    if (pos.y() < rect.top() + dropMargin)
        return {index.parent(), index.row()};
    if (pos.y() >= rect.bottom() - dropMargin && !isExpanded(index))
        return {index.parent(), index.row() + 1};
    if (pos.y() >= rect.bottom() - dropMargin)
        return {index, 0}; // below an open folder: its first child
    return {index, -1};
}

bool TaskListOutlineView::acceptsDrag(const QDropEvent *event) const
{
    // Only drags that began in this application, and only of our own type.
    return !m_dragType.isEmpty() && event->source() && event->mimeData()
            && event->mimeData()->hasFormat(m_dragType);
}

void TaskListOutlineView::startDrag(Qt::DropActions)
{
    if (m_dragType.isEmpty() || !m_hooks.startDrag)
        return;
    const QModelIndexList indexes = selectionModel()->selectedRows();
    if (indexes.isEmpty())
        return;
    m_hooks.startDrag(indexes);
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    // The nodes never travel: the list keeps them; the data only names the drag's kind.
    mime->setData(m_dragType, QByteArrayLiteral("Outline Pasteboard Item"));
    drag->setMimeData(mime);
    if (TaskOutlineRowView *row = rowViewAt(indexes.first()))
        drag->setPixmap(row->grab());
    drag->exec(Qt::MoveAction);
    clearDropIndicator();
    if (m_hooks.dragEnded)
        m_hooks.dragEnded();
}

void TaskListOutlineView::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TaskListOutlineView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsDrag(event) || !m_hooks.validateDrop) {
        event->ignore();
        return;
    }
    const auto [target, childIndex] = dropPlace(event->position().toPoint());
    if (!m_hooks.validateDrop(target, childIndex)) {
        clearDropIndicator();
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The indicator: a frame around a target row, or a line where the nodes would go.
    QRect indicator;
    m_dropOnRow = childIndex < 0 && target.isValid();
    if (m_dropOnRow) {
        indicator = visualRect(target);
    } else if (target.isValid() || model()->rowCount(rootIndex()) > 0) {
        const int count = model()->rowCount(target);
        const QModelIndex at
                = model()->index(std::min(std::max(childIndex, 0), count - 1), 0, target);
        const QRect row = at.isValid() ? visualRect(at) : visualRect(target);
        const int y = childIndex >= count ? row.bottom() : row.top();
        indicator = QRect(row.left(), y - 1, viewport()->width() - row.left(), 2);
    }
    if (indicator != m_dropIndicator) {
        m_dropIndicator = indicator;
        viewport()->update();
    }
}

void TaskListOutlineView::dragLeaveEvent(QDragLeaveEvent *event)
{
    clearDropIndicator();
    QTreeView::dragLeaveEvent(event);
}

void TaskListOutlineView::dropEvent(QDropEvent *event)
{
    clearDropIndicator();
    if (!acceptsDrag(event) || !m_hooks.acceptDrop) {
        event->ignore();
        return;
    }
    const auto [target, childIndex] = dropPlace(event->position().toPoint());
    if (m_hooks.validateDrop && m_hooks.validateDrop(target, childIndex)
        && m_hooks.acceptDrop(target, childIndex)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TaskListOutlineView::clearDropIndicator()
{
    if (m_dropIndicator.isNull())
        return;
    m_dropIndicator = QRect();
    viewport()->update();
}

void TaskListOutlineView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // What the list paints is in sight: a row painted without its row view (however the pass
    // that should have made it was missed) asks for one, so the list never shows rows as empty
    // space until the next scroll. A pass that makes the rows leaves none to ask for.
    if (!m_rowViewsTimer.isActive() && model() && m_hooks.makeRow) {
        const QRect painted = event->rect();
        // The rows from the one at the top of the painted part to the one at its bottom (none
        // there: the last row).
        const QModelIndex last = indexAt(QPoint(0, painted.bottom()));
        for (QModelIndex index = indexAt(QPoint(0, painted.top())); index.isValid();
             index = indexBelow(index)) {
            if (!indexWidget(index)) {
                scheduleRowViews();
                break;
            }
            if (index == last)
                break;
        }
    }
    if (m_dropIndicator.isNull())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(Palette::paletteAccent(), 2));
    if (m_dropOnRow)
        painter.drawRoundedRect(m_dropIndicator.adjusted(1, 1, -1, -2), 4, 4);
    else
        painter.fillRect(m_dropIndicator, Palette::paletteAccent());
}
