#pragma once

#include <QModelIndex>
#include <QVariant>

#include <optional>
#include <vector>

class QAbstractItemModel;

// Finds the node of a tree model that shows a given object: the task lists select a node by its
// task or folder, and answer for an object they restored from its stored identifier.
//
// The search walks the children of `parent` in row order, depth first: each node's value under
// `role` is compared with the object (QVariant equality); the first match wins, and a node's
// children are searched before its next sibling.
class TreeNodeLookup
{
public:
    // The matching node; an invalid index when no node shows the object.
    static QModelIndex treeNode(const QAbstractItemModel &model, const QVariant &object, int role,
                                const QModelIndex &parent = {});
    // The matching node's rows from the top level of the model down to it; nothing when no node
    // shows the object.
    static std::optional<std::vector<int>> indexPath(const QAbstractItemModel &model,
                                                     const QVariant &object, int role,
                                                     const QModelIndex &parent = {});
};
