#pragma once

#include "tasks/BaseTaskListViewController.h"

#include <optional>

// A task list whose folders and tasks can be reordered and moved into other folders by dragging
// their rows inside the outline. Drags stay inside the application: the outline takes only
// drags of its own node type that began in this application, and the nodes themselves never
// travel, only the type. Jira-linked nodes neither move nor take drops.
//
// Looking at a drop changes nothing; only a drop that is made moves the nodes, and only then
// does a billable node that inherited a rate keep that rate as its own, and do the nodes (with
// the nodes below them, as an edit would) become billable in a billable folder.
class DraggableTaskListViewController : public BaseTaskListViewController
{
    Q_OBJECT
public:
    static inline const QString nodeItemType = QStringLiteral("com.lumoworks.tikora.node.item");
    static inline const QByteArray pasteboardItemData
            = QByteArrayLiteral("Outline Pasteboard Item");

    explicit DraggableTaskListViewController(QWidget *parent = nullptr);

    // The nodes of the drag under way, in the order shown; empty when none.
    const std::vector<Node *> &draggedNodes() const { return m_draggedNodes; }
    void setDraggedNodes(std::vector<Node *> nodes) { m_draggedNodes = std::move(nodes); }

    // The rate the node takes from the folders above it: the nearest one with a rate of its own.
    static std::optional<float> inheritedHourlyRate(const Node *node);

    // Whether the dragged nodes may go into `target` (none: the root level).
    bool validateDrop(Node *target);
    // Moves the dragged nodes into `target` at `index` among its children by order (-1: first),
    // saves, and answers whether anything moved.
    bool acceptDrop(Folder *target, int index);
    // The cursor the last look at a drop asked for.
    Qt::CursorShape dropCursor() const { return m_dropCursor; }

protected:
    void beginDrag(const QModelIndexList &indexes) override;
    bool validateDrop(const QModelIndex &target, int childIndex) override;
    bool acceptDrop(const QModelIndex &target, int childIndex) override;
    void dragEnded() override;

private:
    // A position among the target's shown rows as a position among all its children by order.
    int storeIndex(const QModelIndex &target, int childIndex) const;
    void setDropCursor(Qt::CursorShape shape);

    std::vector<Node *> m_draggedNodes;
    Qt::CursorShape m_dropCursor = Qt::ArrowCursor;
};
