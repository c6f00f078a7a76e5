#pragma once

#include "engine/sessions/SessionDayParts.h"

#include <QAbstractItemModel>

#include <cstdint>
#include <memory>
#include <vector>

class SessionSection;

// The day groups of the session list as a flat item model: a day row (newest day first)
// followed by a row per day part of that day. Five columns; the outline paints a day row across
// them. Flat, not a tree: a tree view remembers every open day as a persistent index, and
// dropping a year of those at each reload takes seconds. The model hands out pointers to its
// parts; the item delegate and the cells compute what they show from them.
class SessionListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { fromToColumn, taskColumn, notesColumn, billingColumn, durationColumn, columnCount_ };

    explicit SessionListModel(QObject *parent = nullptr);

    // Replaces the whole content.
    void setGroups(std::vector<SessionDayGroup> groups);
    const std::vector<SessionDayGroup> &groups() const { return m_groups; }
    // The number of day parts over all groups.
    int partCount() const;
    // The rows whose figures grow with the clock: the parts of the running session and the day
    // rows above them (their totals hold it), as they stood when the groups were set (a start or
    // a pause is a save, after which the list sets its groups anew).
    const std::vector<int> &runningRows() const { return m_runningRows; }

    bool isGroup(const QModelIndex &index) const;
    // The day row of group `group`.
    QModelIndex groupIndex(int group) const;
    // The day part of a part row; nullptr for a day row or an invalid index.
    const SessionDayPart *partAt(const QModelIndex &index) const;
    // The group of a day row, or of a part row's day.
    const SessionDayGroup *groupAt(const QModelIndex &index) const;
    // The row of a part, found by its session and day; invalid when it is not shown.
    QModelIndex indexOf(const Session *session, platform::Date dayStart) const;
    // The day header of a group: its date (the first part's) and the time and money of the
    // parts on that day, the running session's growing with the clock.
    std::unique_ptr<SessionSection> sectionForGroup(const SessionDayGroup &group) const;
    // The column identifiers ("fromTo", "task", "notes", "billing", "duration").
    static QString columnIdentifier(int column);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row
    {
        int group;
        int part; // -1: the day row
    };
    const Row *rowAt(const QModelIndex &index) const;

    std::vector<SessionDayGroup> m_groups;
    std::vector<Row> m_rows;
    std::vector<int> m_groupRows;
    std::vector<int> m_runningRows;
    int m_partCount = 0;
};
