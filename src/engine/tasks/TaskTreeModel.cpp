/*
 * Presents the node tree, or a flat list of tasks once a fetch is set, as an item model that loads
 * each level when it is first asked for. childrenOf fills two caches together, a folder's list of
 * nodes and each node's row in it, and the index and row methods work through them. An index
 * carries its node as a bare pointer, so a change notification or a new fetch drops both caches
 * within a model reset, which also invalidates the indexes handed out before.
 */
#include "engine/tasks/TaskTreeModel.h"

#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/ManagedObjectContextChanges.h"
#include "model/Node.h"
#include "model/Task.h"
#include "platform/NotificationCenter.h"

TaskTreeModel::TaskTreeModel(DataProvider &provider, QObject *parent)
    : QAbstractItemModel(parent), m_provider(provider)
{
    m_didChange = platform::NotificationCenter::defaultCenter().addObserver(
            ManagedObjectContextChanges::didChangeNotification, nullptr,
            [this](const platform::Notification &) { reload(); });
}

TaskTreeModel::~TaskTreeModel() = default;

void TaskTreeModel::setFlatFetch(Fetch fetch)
{
    m_fetch = std::move(fetch);
    reload();
}

void TaskTreeModel::reload()
{
    beginResetModel();
    // Both caches go before endResetModel, because views read the model again on that signal and
    // would otherwise get the old lists.
    m_levels.clear();
    m_rows.clear();
    endResetModel();
}

const std::vector<Node *> &TaskTreeModel::childrenOf(Folder *folder) const
{
    auto found = m_levels.find(folder);
    if (found != m_levels.end())
        return found->second.nodes;
    Level level;
    if (m_fetch) {
        if (!folder)
            for (Task *task : m_fetch())
                level.nodes.push_back(task);
    } else {
        level.nodes = m_provider.childNodes(folder);
    }
    // Recording the rows along with the level spares rowOf a search among siblings: a level A, B,
    // C gives the rows 0, 1, 2.
    for (int row = 0; row < int(level.nodes.size()); ++row)
        m_rows[level.nodes[std::size_t(row)]] = row;
    return m_levels.emplace(folder, std::move(level)).first->second.nodes;
}

Folder *TaskTreeModel::parentOf(Node *node) const
{
    // In a flat list even a task that lives in a folder counts as top level, since no row exists
    // there for its folder.
    return m_fetch ? nullptr : node->parent();
}

int TaskTreeModel::rowOf(Node *node) const
{
    auto found = m_rows.find(node);
    if (found == m_rows.end()) {
        // Called for its side effect of entering the rows of the whole level. A node still absent
        // afterwards is not in the list, such as a task the fetch left out, and indexOf turns the
        // -1 into an invalid index.
        childrenOf(parentOf(node));
        found = m_rows.find(node);
        if (found == m_rows.end())
            return -1;
    }
    return found->second;
}

Node *TaskTreeModel::nodeAt(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? static_cast<Node *>(index.internalPointer())
                                                    : nullptr;
}

QModelIndex TaskTreeModel::indexOf(Node *node) const
{
    if (!node || node->isDeleted())
        return {};
    const int row = rowOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, 0, node);
}

QModelIndex TaskTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    Node *parentNode = nodeAt(parent);
    // A valid parent without a node of this model has to stop here: a null folder means the top
    // level to childrenOf, so the root rows would appear again below it.
    if (parent.isValid() && (!parentNode || !parentNode->isFolder()))
        return {};
    const std::vector<Node *> &nodes = childrenOf(static_cast<Folder *>(parentNode));
    if (row >= int(nodes.size()))
        return {};
    return createIndex(row, 0, nodes[std::size_t(row)]);
}

QModelIndex TaskTreeModel::parent(const QModelIndex &child) const
{
    Node *node = nodeAt(child);
    if (!node)
        return {};
    return indexOf(parentOf(node));
}

int TaskTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    Node *node = nodeAt(parent);
    if (parent.isValid() && (!node || !node->isFolder() || m_fetch))
        return 0;
    return int(childrenOf(static_cast<Folder *>(node)).size());
}

int TaskTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TaskTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return rowCount(parent) > 0;
    Node *node = nodeAt(parent);
    // Asked for every row the view lays out: the folder's own list answers without building a
    // cache entry.
    return node && !m_fetch && node->isFolder() && !node->children().empty();
}

QVariant TaskTreeModel::data(const QModelIndex &index, int role) const
{
    Node *node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return node->name();
    case NodeRole:
        return QVariant::fromValue(node);
    default:
        return {};
    }
}

Qt::ItemFlags TaskTreeModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the top level, which takes drops as folders do; a task can be
    // dragged but takes none.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (Node *node = nodeAt(index); node && node->isFolder())
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}
