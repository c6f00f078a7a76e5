/*
 * Shows the rule rows in a column and handles dragging over it. setRows() replaces the rows and
 * watches their mouse events; eventFilter() turns a long enough pull into startDrag(), which runs
 * until the drop. Meanwhile the drag events translate the pointer into a DropTarget with
 * dropTargetAt(), ask validateDrop about it and mark it through paintEvent(). Whether a drag may
 * start and what a drop does is left to the callbacks, and an unset beginDrag, validateDrop or
 * acceptDrop counts as a refusal. m_linkDrag, set on entering, sends the later events of a link
 * drag to the drop area instead.
 */
#include "autotracking/RuleOutlineView.h"

#include "autotracking/DraggingDestinationView.h"
#include "autotracking/RuleCellView.h"
#include "model/RuleBase.h"
#include "model/RuleCombination.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

RuleOutlineView::RuleOutlineView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RuleOutline"));
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    // The stretch stays last and takes up spare height, which keeps the rows together at the top.
    layout->addStretch(1);
}

void RuleOutlineView::clearRows()
{
    // A row may be the sender of the click that changes the tree: it lets go of its object now
    // and goes once the click is over.
    for (const Row &row : m_rows) {
        if (auto *ruleRow = qobject_cast<RuleCellView *>(row.view))
            ruleRow->setRule(nullptr);
        else if (auto *combinationRow = qobject_cast<RuleCombinationCellView *>(row.view))
            combinationRow->setRuleCombination(nullptr);
        row.view->removeEventFilter(this);
        layout()->removeWidget(row.view);
        row.view->hide();
        row.view->deleteLater();
    }
    m_rows.clear();
    // The pressed view is about to be deleted. Clearing it also stops a pull begun on the old
    // rows, since eventFilter() compares it with the view under the mouse.
    m_pressedRow = nullptr;
    // The indicator holds a pointer to a rule object that may go away with the old rows.
    m_indicator.reset();
}

void RuleOutlineView::setRows(std::vector<Row> rows)
{
    clearRows();
    m_rows = std::move(rows);
    auto *column = static_cast<QVBoxLayout *>(layout());
    int index = 0;
    for (const Row &row : m_rows) {
        // The outline becomes the parent and so the owner of the view; clearRows() later disposes
        // of it.
        row.view->setParent(this);
        row.view->setContentsMargins(row.parent ? childIndent : 0, 0, 0, 0);
        // Drags start on a row's free space, and on its title.
        row.view->installEventFilter(this);
        for (QWidget *child : row.view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // A label covers part of its row and would be the one to receive the press. Other
            // children, such as buttons and fields, are not watched and keep their mouse handling.
            if (child->inherits("QLabel"))
                child->installEventFilter(this);
        }
        // Counting from 0 inserts the rows in order ahead of the stretch.
        column->insertWidget(index++, row.view);
        // A widget is hidden when it gets a new parent, so it has to be shown again.
        row.view->show();
    }
}

QWidget *RuleOutlineView::viewFor(const RuleBase *object) const
{
    const int index = rowIndexOf(object);
    return index < 0 ? nullptr : m_rows[std::size_t(index)].view;
}

int RuleOutlineView::rowIndexOf(const RuleBase *object) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].object == object)
            return int(i);
    }
    return -1;
}

const RuleOutlineView::Row *RuleOutlineView::rowAt(const QPoint &point) const
{
    for (const Row &row : m_rows) {
        if (row.view->geometry().contains(point))
            return &row;
    }
    return nullptr;
}

RuleOutlineView::DropTarget RuleOutlineView::dropTargetAt(const QPoint &point) const
{
    int topLevelCount = 0;
    for (const Row &row : m_rows)
        topLevelCount += row.parent ? 0 : 1;
    // Above the middle of a row: before it; below: after it.
    for (const Row &row : m_rows) {
        const QRect box = row.view->geometry();
        // One pixel of tolerance on both sides closes the layout's spacing of 2. With rows at 4 to
        // 43 and 46 to 85, y = 44 belongs to the first and y = 45 to the second.
        if (point.y() < box.top() - 1 || point.y() > box.bottom() + 1)
            continue;
        const bool upperHalf = point.y() < box.center().y();
        // Indexes count the rows as shown, the dragged one included. For a rule at position 2, the
        // upper half gives 2 and the lower half gives 3.
        if (row.parent)
            return {row.parent, row.position + (upperHalf ? 0 : 1)};
        // For a row 40 high with its top at 0, the quarter is 10: y from 10 to 29 drops into the
        // combination, less goes before it and more goes after it.
        if (row.object->isKindOf(RuleCombination::entity())) {
            // The middle of a combination's row takes the rule into it.
            const int quarter = box.height() / 4;
            if (point.y() >= box.top() + quarter && point.y() <= box.bottom() - quarter)
                return {row.object, -1};
            if (!upperHalf) {
                // Below a combination's row: first among its rules, when it has some.
                const int index = rowIndexOf(row.object);
                // A combination's rules follow it directly in m_rows, so looking at the next row
                // is enough. Without rules the drop goes after the combination at the top level.
                const bool hasRules = std::size_t(index + 1) < m_rows.size()
                        && m_rows[std::size_t(index + 1)].parent == row.object;
                if (hasRules)
                    return {row.object, 0};
            }
        }
        return {nullptr, row.position + (upperHalf ? 0 : 1)};
    }
    // In the gaps and below the last row: the end of the top level.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // Reached by points in the margin above the first row, which then take that row's own
        // place.
        if (point.y() < m_rows[i].view->geometry().top()) {
            const Row &row = m_rows[i];
            return row.parent ? DropTarget{row.parent, row.position}
                              : DropTarget{nullptr, row.position};
        }
    }
    // Rules inside combinations are not counted: two top-level rows, one of them with three rules,
    // give index 2 and not 5.
    return {nullptr, topLevelCount};
}

void RuleOutlineView::showDropIndicator(std::optional<DropTarget> target)
{
    m_indicator = target;
    update();
}

bool RuleOutlineView::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<QWidget *>(watched);
    // Climbs from a title label to the row that contains it, the direct child of the outline. It
    // ends at null for an object outside the outline.
    while (view && view->parentWidget() != this)
        view = view->parentWidget();
    if (!view)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Global coordinates stay comparable whether the press and the moves arrive through
            // the row or through its label.
            m_pressPoint = mouse->globalPosition().toPoint();
            m_pressedRow = view;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_pressPoint && m_pressedRow == view && (mouse->buttons() & Qt::LeftButton)
            && (mouse->globalPosition().toPoint() - *m_pressPoint).manhattanLength()
                    >= QApplication::startDragDistance()) {
            // Cleared before the drag starts, so that further moves cannot start a second one from
            // the same press.
            m_pressPoint.reset();
            const int index = [&] {
                for (std::size_t i = 0; i < m_rows.size(); ++i) {
                    if (m_rows[i].view == view)
                        return int(i);
                }
                return -1;
            }();
            if (index >= 0)
                startDrag(m_rows[std::size_t(index)]);
            // The event is used up even when no drag came about, and the view is not touched
            // again, since a drop may have replaced the rows.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressPoint.reset();
        m_pressedRow = nullptr;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void RuleOutlineView::startDrag(const Row &row)
{
    // A refusal ends here without endDrag, which is called only after a beginDrag that agreed.
    if (!beginDrag || !beginDrag({row.object}))
        return;
    auto *data = new QMimeData;
    // The data is a fixed marker that says "a rule is being dragged"; which rule it is, the editor
    // learned through beginDrag.
    data->setData(ruleItemType, ruleItemData);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(row.view->grab());
    // The picture is held at the point where the row was gripped, so it does not jump under the
    // pointer.
    drag->setHotSpot(row.view->mapFromGlobal(QCursor::pos()));
    // Inside the application only.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // exec() returns only when the drag is over. By then acceptDrop may have set new rows, and the
    // row reference points into m_rows, so it must not be used from here on.
    showDropIndicator(std::nullopt);
    // Called after a drop and after a cancelled drag alike, so that the editor can end what
    // beginDrag started.
    if (endDrag)
        endDrag();
}

void RuleOutlineView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    // The source is null for drags from other applications, so matching data from outside is not
    // taken for a rule.
    if (data->hasFormat(ruleItemType) && event->source()) {
        m_linkDrag = false;
        event->accept();
        return;
    }
    // Links go to the drop area behind the rows.
    m_linkDrag = m_linkDropArea && m_linkDropArea->draggingEntered(data);
    // Without an accepted enter event, no move or drop events would follow for this drag.
    if (m_linkDrag) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void RuleOutlineView::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_linkDrag) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    const DropTarget target = dropTargetAt(event->position().toPoint());
    // Asked again on each move, because the answer depends on the target. Ignoring the event
    // refuses this spot, while later moves can still be accepted.
    if (validateDrop && validateDrop(target)) {
        showDropIndicator(target);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        showDropIndicator(std::nullopt);
        event->ignore();
    }
}

void RuleOutlineView::dragLeaveEvent(QDragLeaveEvent *)
{
    // The drop area is held by a QPointer and may have been deleted during the drag.
    if (m_linkDrag && m_linkDropArea)
        m_linkDropArea->draggingExited();
    m_linkDrag = false;
    showDropIndicator(std::nullopt);
}

void RuleOutlineView::dropEvent(QDropEvent *event)
{
    // A drop is not followed by a leave event, so the indicator and m_linkDrag are reset here as
    // well.
    showDropIndicator(std::nullopt);
    if (m_linkDrag) {
        m_linkDrag = false;
        if (m_linkDropArea && m_linkDropArea->performDragOperation(event->mimeData())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    // Worked out anew from the drop point and validated again, instead of relying on the last move
    // event.
    const DropTarget target = dropTargetAt(event->position().toPoint());
    if (validateDrop && validateDrop(target) && acceptDrop && acceptDrop(target)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void RuleOutlineView::paintEvent(QPaintEvent *)
{
    if (!m_indicator)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = Palette::paletteAccent();
    const DropTarget &target = *m_indicator;
    if (target.item && target.childIndex < 0) {
        // Onto a combination: its row framed.
        if (QWidget *view = viewFor(target.item)) {
            // The pen is 2 wide and centred on its path; moving the frame in by 1 keeps it within
            // the row.
            painter.setPen(QPen(accent, 2));
            painter.drawRoundedRect(QRectF(view->geometry()).adjusted(1, 1, -1, -1), 4, 4);
        }
        return;
    }
    // A line between the rows of the target's list.
    std::vector<const Row *> siblings;
    // Collected in the order shown, so that childIndex can serve as an index into the list. With
    // no item, the top-level rows match.
    for (const Row &row : m_rows) {
        if (row.parent == target.item)
            siblings.push_back(&row);
    }
    // Used when the outline has no rows: the line then lies in the top margin of 4.
    int y = 2;
    int indent = target.item ? childIndent : 0;
    if (siblings.empty()) {
        // A combination without rules gets the line directly below its own row.
        if (QWidget *view = target.item ? viewFor(target.item) : nullptr)
            y = view->geometry().bottom() + 1;
    } else if (target.childIndex < int(siblings.size())) {
        // Drawn in the gap above the sibling that the drop would push down. The lower bound of 0
        // covers a target with neither item nor index.
        y = siblings[std::size_t(std::max(0, target.childIndex))]->view->geometry().top() - 1;
    } else {
        // After the last sibling, and after a combination's rules at the top level.
        const Row *last = siblings.back();
        int index = rowIndexOf(last->object);
        // If the last top-level row is a combination with three rules, the index moves on by 3 and
        // the line appears below the last of them. Within a combination it stays at the last rule.
        while (std::size_t(index + 1) < m_rows.size() && m_rows[std::size_t(index + 1)].parent
               && !target.item)
            ++index;
        y = m_rows[std::size_t(index)].view->geometry().bottom() + 1;
    }
    painter.setPen(QPen(accent, 2));
    painter.setBrush(accent);
    // The dot has radius 3 around indent + 6, so the line starts at its edge, indent + 9. Inside a
    // combination the indent is 28: the dot sits at 34 and the line begins at 37.
    painter.drawEllipse(QPointF(indent + 6, y), 3, 3);
    painter.drawLine(QPointF(indent + 9, y), QPointF(width() - 8, y));
}
