/*
 * Filters and sorts the rows of a TaskTreeModel and translates nodes and indexes through the
 * proxy's mapping to the source and back. The archived flag decides in filterAcceptsRow, the
 * sorting in lessThan by way of compare. With dynamic sorting off, a new setting takes effect
 * through the invalidating calls in its setter.
 */
#include "engine/tasks/TaskListProxyModel.h"

#include "engine/tasks/TaskTreeModel.h"
#include "model/Node.h"

TaskListProxyModel::TaskListProxyModel(TaskTreeModel &source, QObject *parent)
    : QSortFilterProxyModel(parent), m_source(source)
{
    setSourceModel(&source);
    // The source reloads after every save; sorting once per mapping is all that is needed.
    setDynamicSortFilter(false);
    sort(0);
}

void TaskListProxyModel::setArchivedFilter(std::optional<bool> archived)
{
    m_archived = archived;
    invalidateFilter();
}

void TaskListProxyModel::setSorting(Sorting sorting)
{
    m_sorting = sorting;
    invalidate();
    sort(0);
}

Node *TaskListProxyModel::nodeAt(const QModelIndex &index) const
{
    return m_source.nodeAt(mapToSource(index));
}

QModelIndex TaskListProxyModel::indexOf(Node *node) const
{
    return mapFromSource(m_source.indexOf(node));
}

int TaskListProxyModel::compare(const Node &a, const Node &b, Sorting sorting)
{
    if (sorting == Sorting::name)
        return QString::localeAwareCompare(a.name(), b.name());
    // A missing identifier sorts below every present one, as in a descending sort where nil is
    // the smallest value.
    const QString x = a.issueId(), y = b.issueId();
    if (x.isEmpty() != y.isEmpty())
        return x.isEmpty() ? 1 : -1;
    // The operands are swapped for the descending order, which goes by characters and not by
    // number: "AB-9" comes before "AB-10".
    if (const int c = QString::compare(y, x); c != 0)
        return c;
    return a.order() < b.order() ? -1 : b.order() < a.order() ? 1 : 0;
}

bool TaskListProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_archived)
        return true;
    // A rejected folder hides its whole subtree, whatever the flags of the nodes in it, unless
    // recursive filtering is turned on.
    const Node *node = m_source.nodeAt(m_source.index(sourceRow, 0, sourceParent));
    return node && node->archived() == *m_archived;
}

bool TaskListProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const Node *a = m_source.nodeAt(left);
    const Node *b = m_source.nodeAt(right);
    if (!a || !b)
        return false;
    return compare(*a, *b, m_sorting) < 0;
}
