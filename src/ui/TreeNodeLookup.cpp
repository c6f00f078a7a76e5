/*
 * Searches a tree model recursively for a value, and turns the node found into row numbers by
 * climbing its parents. The search looks at column 0 only, and nothing is kept between calls.
 */
#include "ui/TreeNodeLookup.h"

#include <QAbstractItemModel>

#include <algorithm>

QModelIndex TreeNodeLookup::treeNode(const QAbstractItemModel &model, const QVariant &object,
                                     int role, const QModelIndex &parent)
{
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex node = model.index(row, 0, parent);
        if (model.data(node, role) == object)
            return node;
        if (model.hasChildren(node)) {
            const QModelIndex found = treeNode(model, object, role, node);
            if (found.isValid())
                return found;
        }
    }
    return {};
}

std::optional<std::vector<int>> TreeNodeLookup::indexPath(const QAbstractItemModel &model,
                                                          const QVariant &object, int role,
                                                          const QModelIndex &parent)
{
    QModelIndex node = treeNode(model, object, role, parent);
    if (!node.isValid())
        return std::nullopt;
    std::vector<int> path;
    // The climb goes past `parent` up to the model's root, collecting rows bottom up: row 2 under
    // top-level row 0 gives {2, 0}, reversed to {0, 2}.
    for (; node.isValid(); node = node.parent())
        path.push_back(node.row());
    std::reverse(path.begin(), path.end());
    return path;
}
