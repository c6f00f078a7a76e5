/*
 * Computes the bounds of a report and derives changed scopes from an existing one. Two builders do
 * the work: period() fixes the bounds from a reference date or leaves them empty, and range()
 * stores the bounds it is given. from() and to() return stored bounds or work them out from the
 * clock. Filter changes made by the with... methods go through rebuilt(), which picks the builder
 * by type, while next(), previous() and today() move the period. In includesTask() a non-empty
 * included set outranks the excluded one.
 */
#include "engine/reports/ReportScope.h"

#include "model/DateHelper.h"
#include "model/Folder.h"
#include "model/Task.h"
#include "platform/Calendar.h"
#include "platform/UserDefaults.h"

#include <QStringList>

using platform::Date;

namespace {

const QString customTypeKey = QStringLiteral("customType");

// The names come in the hash set's iteration order, which is unspecified, so the text is not
// suited to comparing scopes.
QString names(const ReportScope::TaskSet &tasks)
{
    QStringList list;
    for (const Task *task : tasks)
        list << task->name();
    return list.join(QStringLiteral(", "));
}

} // namespace

// The custom type is read once here and stays with the instance, so a later change of the stored
// setting shows only in scopes built afterwards. The constructor is public for make_shared, and
// the private tag type keeps other callers to the two builders. activatingTasks() needs that,
// because shared_from_this() requires an owning shared_ptr.
ReportScope::ReportScope(Private, ReportScopeType type)
    : m_type(type), m_customType(readCustomType())
{ }

ReportScopeType ReportScope::readCustomType()
{
    // Only the four period types can stand in for custom: a stored custom (5) would derive a
    // period from itself, so it reads as weekly like any other value out of range.
    const qint64 raw = platform::UserDefaults::standard().integerForKey(customTypeKey);
    const std::optional<ReportScopeType> type = reportScopeTypeFromRawValue(raw);
    if (!type || *type == ReportScopeType::custom)
        return ReportScopeType::weekly;
    return *type;
}

// The excluded set comes before the included one, here and in range() and rebuilt(). Both have the
// same type, so swapped arguments would still compile.
ReportScopePtr ReportScope::period(std::optional<Date> referenceDate, ReportScopeType type,
                                   TaskSet excludingTasks, TaskSet includingTasks,
                                   bool includingArchived, std::int16_t billableState)
{
    auto scope = std::make_shared<ReportScope>(Private(), type);
    scope->m_referenceDate = referenceDate;
    // Without a reference date both bounds stay empty, and that is what makes from() and to()
    // compute them anew at each read.
    if (referenceDate) {
        scope->m_from = scope->startOfPeriod(*referenceDate, type);
        scope->m_to = scope->endOfPeriod(*referenceDate, type);
    }
    scope->m_excludingTasks = std::move(excludingTasks);
    scope->m_includingTasks = std::move(includingTasks);
    scope->m_includingArchived = includingArchived;
    scope->m_billableState = billableState;
    return scope;
}

ReportScopePtr ReportScope::range(Date from, Date to, std::optional<Date> referenceDate,
                                  TaskSet excludingTasks, TaskSet includingTasks,
                                  bool includingArchived, std::int16_t billableState)
{
    auto scope = std::make_shared<ReportScope>(Private(), ReportScopeType::custom);
    // Keeps a date to return to: withType() later builds its period around it. The bounds
    // themselves are stored as given, without alignment to whole days.
    scope->m_referenceDate = referenceDate.value_or(from);
    scope->m_from = from;
    scope->m_to = to;
    scope->m_excludingTasks = std::move(excludingTasks);
    scope->m_includingTasks = std::move(includingTasks);
    scope->m_includingArchived = includingArchived;
    scope->m_billableState = billableState;
    return scope;
}

Date ReportScope::from() const
{
    if (m_from)
        return *m_from;
    return startOfPeriod(m_referenceDate.value_or(Date::now()), m_type);
}

Date ReportScope::to() const
{
    if (m_to)
        return *m_to;
    return endOfPeriod(m_referenceDate.value_or(Date::now()), m_type);
}

Date ReportScope::startOfPeriod(Date date, ReportScopeType type) const
{
    // readCustomType() does not return custom, so the substitution always ends in a real period
    // type. The custom label below only completes the switch.
    switch (type == ReportScopeType::custom ? m_customType : type) {
    case ReportScopeType::daily:
        return DateHelper::dateForType(date, DateForType::startOfDay);
    case ReportScopeType::weekly:
        // The first call finds the week's first day by the current calendar, the second cuts it to
        // midnight. With weeks starting on Monday, Wednesday the 15th at 14:20 gives Monday the
        // 13th at 00:00:00.
        return DateHelper::dateForType(
                DateHelper::dateForType(date, DateForType::startOfWeek,
                                        platform::Calendar::current()),
                DateForType::startOfDay);
    case ReportScopeType::monthly:
        return DateHelper::dateForType(DateHelper::dateForType(date, DateForType::startOfMonth),
                                       DateForType::startOfDay);
    case ReportScopeType::yearly:
    case ReportScopeType::custom:
        break;
    }
    return DateHelper::dateForType(date, DateForType::startOfYear);
}

Date ReportScope::endOfPeriod(Date date, ReportScopeType type) const
{
    switch (type == ReportScopeType::custom ? m_customType : type) {
    case ReportScopeType::daily:
        return DateHelper::dateForType(date, DateForType::endOfDay);
    case ReportScopeType::weekly:
        return DateHelper::dateForType(DateHelper::dateForType(date, DateForType::endOfWeek,
                                                               platform::Calendar::current()),
                                       DateForType::endOfDay);
    case ReportScopeType::monthly:
        // Any moment in April gives 30 April 23:59:59, the last second inside the month; next()
        // relies on this when it adds one second.
        return DateHelper::dateForType(DateHelper::dateForType(date, DateForType::endOfMonth),
                                       DateForType::endOfDay);
    case ReportScopeType::yearly:
    case ReportScopeType::custom:
        break;
    }
    return DateHelper::dateForType(date, DateForType::endOfYear);
}

QString ReportScope::description() const
{
    // A floating scope prints the current time as its reference date. The strings are passed in
    // one arg() call, so a task name that contains "%1" is not itself replaced.
    return QStringLiteral("ReportScope: referenceDate = %1, from = %2, to = %3, type = %4, "
                          "excludingTasks = [%5], includingTasks = [%6]")
            .arg(m_referenceDate.value_or(Date::now()).debugString(), from().debugString(),
                 to().debugString(), caseName(m_type), names(m_excludingTasks),
                 names(m_includingTasks));
}

ReportScopePtr ReportScope::rebuilt(TaskSet excludingTasks, TaskSet includingTasks,
                                    bool includingArchived, std::int16_t billableState) const
{
    // A custom scope's bounds cannot be derived again from its reference date, so they are carried
    // over. Other types are rebuilt from the reference date, and with none the copy goes on
    // floating.
    if (m_type == ReportScopeType::custom)
        return range(from(), to(), m_referenceDate, std::move(excludingTasks),
                     std::move(includingTasks), includingArchived, billableState);
    return period(m_referenceDate, m_type, std::move(excludingTasks), std::move(includingTasks),
                  includingArchived, billableState);
}

ReportScopePtr ReportScope::withType(ReportScopeType type) const
{
    // Turning a floating scope into a custom one fixes its bounds. Its reference date then becomes
    // `from`, so going from a floating week to custom and on to daily shows the week's first day,
    // not today.
    if (type == ReportScopeType::custom)
        return range(from(), to(), m_referenceDate, m_excludingTasks, m_includingTasks,
                     m_includingArchived, m_billableState);
    return period(m_referenceDate, type, m_excludingTasks, m_includingTasks, m_includingArchived,
                  m_billableState);
}

ReportScopePtr ReportScope::withBillableState(std::int16_t billableState) const
{
    return rebuilt(m_excludingTasks, m_includingTasks, m_includingArchived, billableState);
}

ReportScopePtr ReportScope::withExcludingTasks(TaskSet excluded,
                                               std::optional<TaskSet> included) const
{
    if (m_type == ReportScopeType::custom)
        return rebuilt(std::move(excluded), included ? std::move(*included) : m_includingTasks,
                       m_includingArchived, m_billableState);
    // The included set is emptied because includesTask() would otherwise look at it alone and
    // ignore the new exclusions.
    return rebuilt(std::move(excluded), {}, m_includingArchived, m_billableState);
}

ReportScopePtr ReportScope::withIncludingTasks(TaskSet included) const
{
    // The exclusions are dropped, so an empty `included` leaves no task filter at all.
    return rebuilt({}, std::move(included), m_includingArchived, m_billableState);
}

ReportScopePtr ReportScope::withIncludingArchived(bool includingArchived) const
{
    return rebuilt(m_excludingTasks, m_includingTasks, includingArchived, m_billableState);
}

ReportScopePtr ReportScope::next() const
{
    const Date start = from(), end = to();
    // A custom range starts at the old end, without the one-second step: 10:00 to 12:00 becomes
    // 12:00 to 14:00. Its reference date does not move with it.
    if (m_type == ReportScopeType::custom)
        return range(end, end.addingTimeInterval(end - start), m_referenceDate, m_excludingTasks,
                     m_includingTasks, m_includingArchived, m_billableState);
    // One second past 31 January 23:59:59 is 1 February 00:00:00, which becomes the new reference
    // date. The result therefore has fixed bounds even when this scope floats.
    return period(end.addingTimeInterval(1.0), m_type, m_excludingTasks, m_includingTasks,
                  m_includingArchived, m_billableState);
}

ReportScopePtr ReportScope::previous() const
{
    const Date start = from(), end = to();
    if (m_type == ReportScopeType::custom)
        return range(start.addingTimeInterval(-(end - start)), start, m_referenceDate,
                     m_excludingTasks, m_includingTasks, m_includingArchived, m_billableState);
    // One second before the start lies in the preceding period: from 15 March 00:00:00 a daily
    // scope steps to 14 March 23:59:59 and covers the 14th.
    return period(start.addingTimeInterval(-1.0), m_type, m_excludingTasks, m_includingTasks,
                  m_includingArchived, m_billableState);
}

ReportScopePtr ReportScope::today() const
{
    if (m_type == ReportScopeType::custom) {
        const Date now = Date::now();
        return range(now, now.addingTimeInterval(to() - from()), m_referenceDate,
                     m_excludingTasks, m_includingTasks, m_includingArchived, m_billableState);
    }
    // Passing no reference date is what makes the result float; the current date would pin it to
    // today.
    return period(std::nullopt, m_type, m_excludingTasks, m_includingTasks, m_includingArchived,
                  m_billableState);
}

ReportScopePtr ReportScope::activatingTasks(const TaskSet &tasks) const
{
    // With exclusions, activating means removing them: {A, B} without A leaves {B}, and removing
    // the last one leaves no exclusions.
    if (!m_excludingTasks.empty()) {
        TaskSet excluded = m_excludingTasks;
        for (Task *task : tasks)
            excluded.erase(task);
        return withExcludingTasks(std::move(excluded));
    }
    if (!m_includingTasks.empty()) {
        TaskSet included = m_includingTasks;
        included.insert(tasks.begin(), tasks.end());
        return withIncludingTasks(std::move(included));
    }
    // No filter: every task is active already.
    return shared_from_this();
}

ReportScopePtr ReportScope::deactivatingTasks(const TaskSet &tasks) const
{
    // The included set is looked at first because it decides alone in includesTask(); adding
    // exclusions beside it would have no effect. From {A, B}, turning off A leaves {B}.
    if (!m_includingTasks.empty()) {
        // Leaving the set empty removes the filter: every task counts again.
        TaskSet included = m_includingTasks;
        for (Task *task : tasks)
            included.erase(task);
        return withIncludingTasks(std::move(included));
    }
    TaskSet excluded = m_excludingTasks;
    excluded.insert(tasks.begin(), tasks.end());
    return withExcludingTasks(std::move(excluded));
}

// The tasks gather in a set, so one that is given both directly and through its folder counts
// once. A null node, or one that is neither task nor folder, fails both casts and is skipped.
ReportScopePtr ReportScope::includingNodes(std::span<Node *const> nodes) const
{
    TaskSet tasks;
    for (Node *node : nodes) {
        if (auto *task = dynamic_cast<Task *>(node)) {
            tasks.insert(task);
        } else if (auto *folder = dynamic_cast<Folder *>(node)) {
            for (Task *t : folder->allTasks())
                tasks.insert(t);
        }
    }
    return period(m_referenceDate, m_type, {}, std::move(tasks), m_includingArchived,
                  m_billableState);
}

bool ReportScope::includesTask(const Task *task) const
{
    // The set holds non-const pointers, so the lookup needs the cast. The pointer serves as a key
    // and the task is not modified.
    auto *key = const_cast<Task *>(task);
    if (!m_includingTasks.empty())
        return m_includingTasks.contains(key);
    return !m_excludingTasks.contains(key);
}
