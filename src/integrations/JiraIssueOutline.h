#pragma once

#include <QSet>
#include <QTreeWidget>

class JiraIssueGroups;

// The two-level outline of a Jira pane: one row per project with a three-state box and the
// number of its issues ("1 Task", "3 Tasks"), under it one row per issue with a box and the
// "Synced" mark. Rows are 28 px high and carry no selection highlight: only the boxes hold state.
// A click on a box goes to the group table and the outline is drawn again from it. A name cut
// short with "…" shows whole in its tooltip.
class JiraIssueOutline : public QTreeWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 28;
    // Item roles: the group key of a group row, the issue key of an issue row.
    static constexpr int groupKeyRole = Qt::UserRole + 1;
    static constexpr int issueKeyRole = Qt::UserRole + 2;

    explicit JiraIssueOutline(JiraIssueGroups &groups, QWidget *parent = nullptr);

    // Draws every row anew from the table (projects stay open or closed as the user left them).
    void reloadData();

    QTreeWidgetItem *groupItem(const QString &key) const;
    QTreeWidgetItem *issueItem(const QString &issueKey) const;

signals:
    // A box was clicked and the table changed.
    void selectionChanged();

private:
    void onItemChanged(QTreeWidgetItem *item, int column);

    JiraIssueGroups &m_groups;
    QSet<QString> m_collapsed;
    bool m_reloading = false;
};
