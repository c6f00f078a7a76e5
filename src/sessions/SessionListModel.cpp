#include "sessions/SessionListModel.h"

#include "sessions/SessionListCells.h"

#include "model/Session.h"
#include "model/SessionSection.h"
#include "model/SessionTotals.h"

#include <QCoreApplication>

namespace {

// A day row's internal id; a part row's is its group's row + 1.
constexpr quintptr groupId = 0;

} // namespace

SessionListModel::SessionListModel(QObject *parent) : QAbstractItemModel(parent) { }

void SessionListModel::setGroups(std::vector<SessionDayGroup> groups)
{
    beginResetModel();
    m_groups = std::move(groups);
    m_partCount = 0;
    for (const SessionDayGroup &group : m_groups)
        m_partCount += int(group.size());
    endResetModel();
}

int SessionListModel::partCount() const
{
    return m_partCount;
}

bool SessionListModel::isGroup(const QModelIndex &index) const
{
    return index.isValid() && index.internalId() == groupId;
}

const SessionDayPart *SessionListModel::partAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == groupId)
        return nullptr;
    const std::size_t group = std::size_t(index.internalId() - 1);
    if (group >= m_groups.size() || std::size_t(index.row()) >= m_groups[group].size())
        return nullptr;
    return &m_groups[group][std::size_t(index.row())];
}

const SessionDayGroup *SessionListModel::groupAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const std::size_t group = index.internalId() == groupId ? std::size_t(index.row())
                                                           : std::size_t(index.internalId() - 1);
    return group < m_groups.size() ? &m_groups[group] : nullptr;
}

QModelIndex SessionListModel::indexOf(const Session *session, platform::Date dayStart) const
{
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const SessionDayGroup &group = m_groups[g];
        if (group.front().dayStart != dayStart)
            continue;
        for (std::size_t p = 0; p < group.size(); ++p)
            if (group[p].session == session)
                return createIndex(int(p), 0, quintptr(g + 1));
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
    if (row < 0 || column < 0 || column >= columnCount_)
        return {};
    if (!parent.isValid())
        return std::size_t(row) < m_groups.size() ? createIndex(row, column, groupId)
                                                  : QModelIndex();
    if (parent.internalId() != groupId || std::size_t(parent.row()) >= m_groups.size()
        || std::size_t(row) >= m_groups[std::size_t(parent.row())].size())
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex SessionListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == groupId)
        return {};
    return createIndex(int(child.internalId() - 1), 0, groupId);
}

int SessionListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    if (parent.internalId() != groupId || parent.column() != 0
        || std::size_t(parent.row()) >= m_groups.size())
        return 0;
    return int(m_groups[std::size_t(parent.row())].size());
}

int SessionListModel::columnCount(const QModelIndex &) const
{
    return columnCount_;
}

bool SessionListModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant SessionListModel::data(const QModelIndex &index, int role) const
{
    // What screen readers and tests read: the texts the cells show.
    if (role != Qt::DisplayRole)
        return {};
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
