/*
 * Carries a drag of rows from start to drop. beginDrag() turns the dragged rows into nodes kept in
 * m_draggedNodes, the index versions of validateDrop() and acceptDrop() translate rows into nodes
 * and positions for the versions that take nodes, and dragEnded() empties the list again. The
 * rules of a drop live in validateDrop(Node *), which acceptDrop() runs again before it changes
 * anything, so a move never rests on an earlier look.
 */
#include "tasks/DraggableTaskListViewController.h"

#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Node.h"
#include "tasks/TaskListOutlineView.h"

#include <algorithm>

namespace {
// Null is allowed and has no issue: a null target stands for the root level.
bool hasIssue(const Node *node)
{
    return node && !node->issueId().isEmpty();
}
} // namespace

DraggableTaskListViewController::DraggableTaskListViewController(QWidget *parent)
    : BaseTaskListViewController(parent)
{
    TaskListOutlineView *outline = outlineView();
    outline->setDragType(nodeItemType);
    outline->setDragEnabled(true);
    outline->setAcceptDrops(true);
    outline->viewport()->setAcceptDrops(true);
    outline->setDropIndicatorShown(false); // the outline draws its own
    outline->setDragDropMode(QAbstractItemView::DragDrop);
}

// The search starts at the parent, so the node's own rate is not considered. The flag decides, not
// the amount: a nearer folder whose rate is set to 0 wins over a farther one at 50.
std::optional<float> DraggableTaskListViewController::inheritedHourlyRate(const Node *node)
{
    for (const Folder *up = node ? node->parent() : nullptr; up; up = up->parent())
        if (up->hourlyRateIsSet())
            return up->hourlyRate();
    return std::nullopt;
}

void DraggableTaskListViewController::setDropCursor(Qt::CursorShape shape)
{
    m_dropCursor = shape;
    outlineView()->viewport()->setCursor(shape);
}

void DraggableTaskListViewController::beginDrag(const QModelIndexList &indexes)
{
    QModelIndexList shown = indexes;
    std::vector<Node *> nodes;
    // The rows that actions apply to are asked first; the indexes of the drag itself serve only
    // when those rows give no node.
    for (const QModelIndex &index : actionRowIndexes())
        if (Node *node = nodeAt(index))
            nodes.push_back(node);
    // A drag of rows that the selection does not hold (a press on an unselected row) drags them.
    if (nodes.empty())
        for (const QModelIndex &index : shown)
            if (Node *node = nodeAt(index))
                nodes.push_back(node);
    m_draggedNodes = std::move(nodes);
}

// The cursor goes back to the arrow at each look, so a refusal over one row does not stick to the
// next. Only linked nodes bring the forbidden cursor; the other refusals leave the arrow.
bool DraggableTaskListViewController::validateDrop(Node *target)
{
    setDropCursor(Qt::ArrowCursor);
    if (std::any_of(m_draggedNodes.begin(), m_draggedNodes.end(), hasIssue) || hasIssue(target)) {
        setDropCursor(Qt::ForbiddenCursor);
        return false;
    }
    if (m_draggedNodes.empty())
        return false;
    // All dragged nodes must share one parent. That parent may itself be the target, which is how
    // rows are reordered within a folder.
    const Folder *parent = m_draggedNodes.front()->parent();
    for (const Node *node : m_draggedNodes)
        if (node->parent() != parent)
            return false;
    if (!target)
        return true;
    if (!target->isFolder())
        return false;
    // Neither onto a dragged folder nor anywhere inside one: the tree has no cycles.
    for (const Node *node : m_draggedNodes)
        if (node == target || target->isDescendant(node))
            return false;
    return true;
}

bool DraggableTaskListViewController::acceptDrop(Folder *target, int index)
{
    if (!validateDrop(target))
        return false;
    DataProvider &provider = dataProvider();
    const std::vector<Node *> nodes = m_draggedNodes;
    // A billable node that took its rate from above keeps that rate wherever it goes.
    for (Node *node : nodes) {
        // Runs before the flag is set below and before the move: the rate is looked up through the
        // present parents, and a node that becomes billable only by this drop must not be given
        // the old folder's rate.
        if (!node->isBillable() || node->hourlyRateIsSet())
            continue;
        if (const std::optional<float> rate = inheritedHourlyRate(node)) {
            node->setHourlyRate(*rate);
            node->setHourlyRateIsSet(true);
        }
    }
    // In a billable folder the dropped nodes become billable. Only they do: unlike an edit of
    // the flag, a drop leaves the nodes below them as they were.
    if (target && target->isBillable())
        for (Node *node : nodes)
            node->setIsBillable(true);
    provider.moveNodes(nodes, target, std::max(index, 0));
    saveChanges();
    return true;
}

// Filtered or hidden children make the two positions differ. With children A, B, C, D and B not
// shown, childIndex 1 is the row of C, whose place among all children is 2. If no node stands at
// childIndex, as below the last row, the result is the number of children, here 4.
int DraggableTaskListViewController::storeIndex(const QModelIndex &target, int childIndex) const
{
    // A negative index means a drop on the row itself, not between rows: the nodes go first.
    if (childIndex < 0)
        return 0;
    Node *targetNode = nodeAt(target);
    const std::vector<Node *> children = dataProvider().childNodes(
            targetNode && targetNode->isFolder() ? static_cast<Folder *>(targetNode) : nullptr);
    const QModelIndex before = proxyModel().index(childIndex, 0, target);
    Node *beforeNode = nodeAt(before);
    const auto at = std::find(children.begin(), children.end(), beforeNode);
    return beforeNode && at != children.end() ? int(at - children.begin()) : int(children.size());
}

bool DraggableTaskListViewController::validateDrop(const QModelIndex &target, int)
{
    return validateDrop(nodeAt(target));
}

bool DraggableTaskListViewController::acceptDrop(const QModelIndex &target, int childIndex)
{
    Node *node = nodeAt(target);
    // The check must precede the cast below; a null node passes as the root level.
    if (node && !node->isFolder())
        return false;
    return acceptDrop(static_cast<Folder *>(node), storeIndex(target, childIndex));
}

// The list holds plain pointers that it does not own, so it is not kept beyond the drag.
void DraggableTaskListViewController::dragEnded()
{
    setDropCursor(Qt::ArrowCursor);
    m_draggedNodes.clear();
}
