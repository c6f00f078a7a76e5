/*
 * Draws the group table as a two-level tree and passes ticks back to it. The table is the single
 * source of state: onItemChanged() writes a click into it, and reloadData() then rebuilds the rows
 * from it, which brings a project's box in line with its issues. Only the closed projects are
 * remembered here, by group key, because the rows do not survive a rebuild. m_reloading keeps
 * changes made while drawing from being taken for clicks.
 */
#include "integrations/JiraIssueOutline.h"

#include "engine/jira/JiraIssueGroups.h"
#include "ui/DarkStyle.h"
#include "ui/ElidingLabel.h"
#include "ui/Palette.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

// Every row 28 px high; the second column in the secondary text colour.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Changes the height only; the width of the base class still sizes the second column to its
    // contents. The equal height is what makes setUniformRowHeights(true) valid for this tree.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(JiraIssueOutline::rowHeight);
        return size;
    }
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Dropped here so that the style paints no highlight, focus frame or hover. helpEvent()
        // calls this method as well, so the cut-off test sees the same text and state as the
        // painting.
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus
                           | QStyle::State_MouseOver);
        if (index.column() == 1)
            option->palette.setColor(QPalette::Text, Palette::paletteSecondaryLabel());
    }
    // A project's or an issue's name cut short with "…" shows whole in its tooltip.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (!event || event->type() != QEvent::ToolTip || index.column() != 0)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        if (DarkStyle::itemTextIsCut(cell, view))
            QToolTip::showText(event->globalPos(), ElidingLabel::toolTipText(cell.text),
                               view->viewport(), option.rect);
        else
            QToolTip::hideText();
        // Reports the event as handled also when the name fits, after hiding a tooltip left from
        // another row.
        return true;
    }
};

// -1 stands for a mixed group, 1 for a fully ticked one; other values give an empty box.
Qt::CheckState checkState(int state)
{
    return state == -1 ? Qt::PartiallyChecked : (state == 1 ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// Keeps a reference to the table, not a copy: the owner must keep the same object alive and change
// its contents in place, followed by reloadData().
JiraIssueOutline::JiraIssueOutline(JiraIssueGroups &groups, QWidget *parent)
    : QTreeWidget(parent), m_groups(groups)
{
    setColumnCount(2);
    header()->hide();
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    setItemDelegate(new RowDelegate(this));
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setRootIsDecorated(true);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QTreeWidget::itemChanged, this, &JiraIssueOutline::onItemChanged);
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        // Only closed projects are stored, so a project that appears for the first time starts
        // open.
        if (!m_reloading)
            m_collapsed.insert(item->data(0, groupKeyRole).toString());
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (!m_reloading)
            m_collapsed.remove(item->data(0, groupKeyRole).toString());
    });
}

// Deletes all rows and builds new ones, so item pointers obtained earlier, also from groupItem()
// and issueItem(), are invalid afterwards. Signals are blocked because setting texts and boxes on
// items already in the tree would emit itemChanged for each of them.
void JiraIssueOutline::reloadData()
{
    m_reloading = true;
    const QSignalBlocker blocker(this);
    clear();
    for (const JiraIssueGroup &group : m_groups.groups()) {
        auto *groupRow = new QTreeWidgetItem(this);
        groupRow->setText(0, JiraIssueGroups::shownProjectName(group.key));
        // One "Task": without a translation, tr() writes "%n Tasks" the same for every number.
        const int issues = int(group.issues.size());
        groupRow->setText(1, issues == 1 ? tr("1 Task") : tr("%n Tasks", nullptr, issues));
        groupRow->setData(0, groupKeyRole, group.key);
        groupRow->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        groupRow->setCheckState(0, checkState(group.checkboxState()));
        for (const auto &issue : group.issues) {
            auto *issueRow = new QTreeWidgetItem(groupRow);
            issueRow->setText(0, JiraIssueGroups::title(*issue));
            issueRow->setText(1, issue->synced.value_or(false) ? tr("Synced") : QString());
            issueRow->setData(0, issueKeyRole, issue->key.value_or(QString()));
            issueRow->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            issueRow->setCheckState(0, issue->isSelected.value_or(false) ? Qt::Checked
                                                                        : Qt::Unchecked);
        }
        groupRow->setExpanded(!m_collapsed.contains(group.key));
    }
    m_reloading = false;
}

QTreeWidgetItem *JiraIssueOutline::groupItem(const QString &key) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->data(0, groupKeyRole).toString() == key)
            return topLevelItem(i);
    }
    return nullptr;
}

// Searches project by project and returns the first match, or null. Issues without a key are
// stored with an empty string, so an empty argument finds the first of those.
QTreeWidgetItem *JiraIssueOutline::issueItem(const QString &issueKey) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *group = topLevelItem(i);
        for (int j = 0; j < group->childCount(); ++j) {
            if (group->child(j)->data(0, issueKeyRole).toString() == issueKey)
                return group->child(j);
        }
    }
    return nullptr;
}

// Column 0 carries the boxes; changes elsewhere are ignored. The rows have no user-tristate flag,
// so a click on a mixed box gives a full tick: with one of three issues ticked, clicking the
// project calls setGroupSelected(key, true).
void JiraIssueOutline::onItemChanged(QTreeWidgetItem *item, int column)
{
    if (m_reloading || column != 0)
        return;
    if (!item->parent()) {
        // On or mixed after the click counts as ticked.
        m_groups.setGroupSelected(item->data(0, groupKeyRole).toString(),
                                  item->checkState(0) != Qt::Unchecked);
    } else {
        const QString key = item->data(0, issueKeyRole).toString();
        // An issue Jira sent without a key matches nothing, but the groups are summed up again.
        m_groups.setIssueSelected(key.isEmpty() ? QStringLiteral("\n") : key,
                                  item->checkState(0) == Qt::Checked);
    }
    // Drawn again after this signal has returned: the item must outlive its own signal.
    QMetaObject::invokeMethod(this, [this] {
        reloadData();
        emit selectionChanged();
    }, Qt::QueuedConnection);
}
