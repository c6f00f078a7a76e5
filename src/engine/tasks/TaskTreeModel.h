#pragma once

#include "platform/ObservationToken.h"

#include <QAbstractItemModel>

#include <functional>
#include <unordered_map>
#include <vector>

class DataProvider;
class Folder;
class Node;
class Task;

// The folders and tasks of the main context as an item model for the task lists. It answers from
// the object graph itself: an index carries its node, and the only thing kept is, per folder
// asked about, the list of its children by order (with each child's row), built on first use and
// dropped when the tree may have changed. The lists filter and sort through a proxy on top.
//
// Two kinds of content: the whole tree from the root level (every node, archived ones
// included), or a flat list of tasks that a fetch gives (the recent tasks). The model reloads
// after every save of the main context, so it never shows a tree that is no longer there.
class TaskTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Roles { NodeRole = Qt::UserRole + 1 };
    using Fetch = std::function<std::vector<Task *>()>;

    explicit TaskTreeModel(DataProvider &provider, QObject *parent = nullptr);
    ~TaskTreeModel() override;

    // A flat list from `fetch` instead of the tree (none: the tree again); reloads.
    void setFlatFetch(Fetch fetch);
    bool isFlat() const { return bool(m_fetch); }
    DataProvider &dataProvider() const { return m_provider; }

    Node *nodeAt(const QModelIndex &index) const;
    // The index of `node` in this model; invalid when the model does not hold it.
    QModelIndex indexOf(Node *node) const;
    // Forgets everything cached and tells the views to ask again.
    void reload();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Level
    {
        std::vector<Node *> nodes;
    };
    // The children of `folder` (none: the root level) by order.
    const std::vector<Node *> &childrenOf(Folder *folder) const;
    int rowOf(Node *node) const;
    Folder *parentOf(Node *node) const;

    DataProvider &m_provider;
    Fetch m_fetch;
    mutable std::unordered_map<const Folder *, Level> m_levels;
    mutable std::unordered_map<const Node *, int> m_rows;
    platform::ObservationToken m_didChange;
};
