/*
 * Flattens day groups into one table of rows, so that a row number leads straight to its group and
 * part. setGroups builds the table and its side lists in one pass; the lookups, the section totals
 * and the item model's overrides then read them without changing anything. Display texts are
 * computed on each read through the cell classes, which is how a running session's figures move
 * without the model being filled again. Rows and pointers handed out hold only until the next
 * setGroups.
 */
#include "sessions/SessionListModel.h"

#include "sessions/SessionListCells.h"

#include "model/Session.h"
#include "model/SessionSection.h"
#include "model/SessionTotals.h"

#include <QCoreApplication>

SessionListModel::SessionListModel(QObject *parent) : QAbstractItemModel(parent) { }

// Two groups with 2 and 1 parts give the rows {0,-1}, {0,0}, {0,1}, {1,-1}, {1,0}, the group rows
// 0 and 3, and a part count of 3.
void SessionListModel::setGroups(std::vector<SessionDayGroup> groups)
{
    // The reset brackets every change to the tables, so views never read them half built. It also
    // drops selections and persistent indexes, so a caller has to find its rows again, by indexOf
    // for example.
    beginResetModel();
    m_groups = std::move(groups);
    m_rows.clear();
    m_groupRows.clear();
    m_runningRows.clear();
    m_partCount = 0;
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const int dayRow = int(m_rows.size());
        m_groupRows.push_back(dayRow);
        m_rows.push_back({int(g), -1});
        for (std::size_t p = 0; p < m_groups[g].size(); ++p) {
            if (m_groups[g][p].session->isRunning()) {
                // Rows are noted in ascending order, so a last entry below dayRow means this day
                // is not noted yet. With day row 3 and running parts at 4 and 5, the list becomes
                // 3, 4, 5 and the day row enters once.
                if (m_runningRows.empty() || m_runningRows.back() < dayRow)
                    m_runningRows.push_back(dayRow);
                m_runningRows.push_back(int(m_rows.size()));
            }
            m_rows.push_back({int(g), int(p)});
        }
        m_partCount += int(m_groups[g].size());
    }
    endResetModel();
}

int SessionListModel::partCount() const
{
    return m_partCount;
}

// The bounds check behind the lookups by index: an index of another model, such as a proxy, gives
// nullptr instead of a wrong row.
const SessionListModel::Row *SessionListModel::rowAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0
        || std::size_t(index.row()) >= m_rows.size())
        return nullptr;
    return &m_rows[std::size_t(index.row())];
}

// An invalid index gives false as well, so false alone does not prove a part row; partAt does.
bool SessionListModel::isGroup(const QModelIndex &index) const
{
    const Row *row = rowAt(index);
    return row && row->part < 0;
}

QModelIndex SessionListModel::groupIndex(int group) const
{
    if (group < 0 || std::size_t(group) >= m_groupRows.size())
        return {};
    return index(m_groupRows[std::size_t(group)], 0);
}

const SessionDayPart *SessionListModel::partAt(const QModelIndex &index) const
{
    const Row *row = rowAt(index);
    if (!row || row->part < 0)
        return nullptr;
    return &m_groups[std::size_t(row->group)][std::size_t(row->part)];
}

const SessionDayGroup *SessionListModel::groupAt(const QModelIndex &index) const
{
    const Row *row = rowAt(index);
    return row ? &m_groups[std::size_t(row->group)] : nullptr;
}

QModelIndex SessionListModel::indexOf(const Session *session, platform::Date dayStart) const
{
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const SessionDayGroup &group = m_groups[g];
        // front() needs a group with at least one part, so empty groups must be removed before
        // setGroups.
        if (group.front().dayStart != dayStart)
            continue;
        // The day row takes the first place of its group, hence the 1 added: part 1 of a group at
        // row 3 is row 5.
        for (std::size_t p = 0; p < group.size(); ++p)
            if (group[p].session == session)
                return index(m_groupRows[g] + 1 + int(p), 0);
        return {};
    }
    return {};
}

std::unique_ptr<SessionSection> SessionListModel::sectionForGroup(const SessionDayGroup &group) const
{
    auto section = std::make_unique<SessionSection>();
    section->setDate(group.empty() ? platform::Date::now() : group.front().date);
    double seconds = 0.0;
    double amount = 0.0;
    for (const SessionDayPart &part : group) {
        const double partSeconds = sessionDayPartSeconds(part);
        seconds += partSeconds;
        // A session without an hourly rate still adds its time to the day, but no money.
        if (const std::optional<float> rate = part.session->hourlyRate())
            amount += double(SessionTotals::amountFor(partSeconds, *rate));
    }
    section->setTotalDuration(seconds);
    section->setTotalRate(amount);
    return section;
}

QString SessionListModel::columnIdentifier(int column)
{
    switch (column) {
    case fromToColumn:
        return QStringLiteral("fromTo");
    case taskColumn:
        return QStringLiteral("task");
    case notesColumn:
        return QStringLiteral("notes");
    case billingColumn:
        return QStringLiteral("billing");
    case durationColumn:
        return QStringLiteral("duration");
    default:
        return {};
    }
}

QModelIndex SessionListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || column >= columnCount_
        || std::size_t(row) >= m_rows.size())
        return {};
    // No internal pointer is stored: the row number alone finds the entry in m_rows.
    return createIndex(row, column);
}

QModelIndex SessionListModel::parent(const QModelIndex &) const
{
    return {};
}

int SessionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SessionListModel::columnCount(const QModelIndex &) const
{
    return columnCount_;
}

bool SessionListModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_rows.empty();
}

QVariant SessionListModel::data(const QModelIndex &index, int role) const
{
    // What screen readers and tests read: the texts the cells show.
    if (role != Qt::DisplayRole)
        return {};
    // The column is not looked at here, so a day row gives the same text in all five columns.
    if (isGroup(index)) {
        const SessionDayGroup *group = groupAt(index);
        return group ? sectionForGroup(*group)->dayTaggedString() : QVariant();
    }
    const SessionDayPart *part = partAt(index);
    if (!part)
        return {};
    switch (index.column()) {
    case fromToColumn: {
        const SessionFromToCell cell(part);
        return cell.beginText() + QStringLiteral(" → ") + cell.endText();
    }
    case taskColumn:
        return SessionMainCell(part).taskName();
    case notesColumn:
        return SessionNotesCell(part).notes();
    case billingColumn:
        return SessionBillingCell(part).rateStringValue();
    case durationColumn:
        return SessionDurationCell(part).durationStringValue();
    default:
        return {};
    }
}

QVariant SessionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Indexed by column, so the order must match the Column enum, and a new column needs a title
    // here.
    static const char *const titles[] = {"From - To", "Task", "Notes", "Billing", "Duration"};
    if (section < 0 || section >= columnCount_)
        return {};
    return QCoreApplication::translate("SessionList", titles[section]).toUpper();
}

Qt::ItemFlags SessionListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Day rows are headers: only parts are selected and acted on.
    if (isGroup(index))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
