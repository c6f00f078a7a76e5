#pragma once

#include <QSortFilterProxyModel>

#include <optional>

class Node;
class TaskTreeModel;

// What one task list shows of the node tree, and in which order: nodes with the wanted archived
// flag (or all), siblings sorted either by Jira issue identifier (descending; nodes without one
// after every node with one) and then by order, or by name.
class TaskListProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    enum class Sorting { issueIdThenOrder, name };

    explicit TaskListProxyModel(TaskTreeModel &source, QObject *parent = nullptr);

    TaskTreeModel &treeModel() const { return m_source; }
    // Only nodes whose archived flag is `archived`; none: every node.
    void setArchivedFilter(std::optional<bool> archived);
    void setSorting(Sorting sorting);
    Sorting sorting() const { return m_sorting; }

    Node *nodeAt(const QModelIndex &index) const;
    QModelIndex indexOf(Node *node) const;

    // The three-way comparison of two siblings by the sorting.
    static int compare(const Node &a, const Node &b, Sorting sorting);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    TaskTreeModel &m_source;
    std::optional<bool> m_archived;
    Sorting m_sorting = Sorting::issueIdThenOrder;
};
