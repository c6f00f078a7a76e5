#pragma once

#include "engine/reports/ReportScopeType.h"

#include "platform/Date.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_set>

class Node;
class Task;

class ReportScope;
// Scopes are shared: every holder keeps the same immutable instance.
using ReportScopePtr = std::shared_ptr<const ReportScope>;

// What a report covers: a period (the day, week, month or year around a reference date, or an
// explicit custom range), a task filter (included tasks, or excluded tasks), whether sessions of
// archived tasks count, and a billing filter.
//
// A scope never changes once built: every operation that alters something returns a new scope.
// A period scope built without a reference date floats: its bounds follow the clock, the calendar
// and the locale at every read of from() and to(), so after midnight a floating daily scope
// covers the new day. Bounds are whole seconds, both inside: a day runs from 00:00:00 to
// 23:59:59, and the next period begins one second after the end of the previous one.
//
// Built on the main thread (the constructors read the user defaults); a fixed or custom scope may
// then be read from any thread.
class ReportScope : public std::enable_shared_from_this<ReportScope>
{
    struct Private
    {
        explicit Private() = default;
    };

public:
    // Tasks by identity.
    using TaskSet = std::unordered_set<Task *>;

    // The period of `type` around `referenceDate`, its bounds fixed at once; without a reference
    // date the scope floats.
    static ReportScopePtr period(std::optional<platform::Date> referenceDate,
                                 ReportScopeType type, TaskSet excludingTasks = {},
                                 TaskSet includingTasks = {}, bool includingArchived = false,
                                 std::int16_t billableState = 0);
    // A custom range; its reference date is `from` unless another is given.
    static ReportScopePtr range(platform::Date from, platform::Date to,
                                std::optional<platform::Date> referenceDate = std::nullopt,
                                TaskSet excludingTasks = {}, TaskSet includingTasks = {},
                                bool includingArchived = false, std::int16_t billableState = 0);

    ReportScope(Private, ReportScopeType type);

    // The stored values. The reference date is none for a floating scope; the stored bounds are
    // none for a floating one.
    std::optional<platform::Date> referenceDate() const { return m_referenceDate; }
    std::optional<platform::Date> storedFrom() const { return m_from; }
    std::optional<platform::Date> storedTo() const { return m_to; }
    // The first and the last second of the scope.
    platform::Date from() const;
    platform::Date to() const;
    ReportScopeType type() const { return m_type; }
    // The period type that stands in for custom where a period has to be derived from a date:
    // the last non-custom type the user picked ("customType"), weekly by default.
    ReportScopeType customType() const { return m_customType; }
    const TaskSet &excludingTasks() const { return m_excludingTasks; }
    const TaskSet &includingTasks() const { return m_includingTasks; }
    bool includingArchived() const { return m_includingArchived; }
    // 0: every billing state; 1, 2, 3: only sessions in that state.
    std::int16_t billableState() const { return m_billableState; }

    QString description() const;

    // The first and the last whole second of the period of `type` (custom: customType())
    // holding `date`. Weeks begin on the locale's first weekday.
    platform::Date startOfPeriod(platform::Date date, ReportScopeType type) const;
    platform::Date endOfPeriod(platform::Date date, ReportScopeType type) const;

    // Copies. A custom type makes the bounds shown so far a custom range; another type makes
    // the period of that type around the reference date.
    ReportScopePtr withType(ReportScopeType type) const;
    ReportScopePtr withBillableState(std::int16_t billableState) const;
    // For a custom scope `included` replaces the included tasks when given; other scopes ignore
    // it and include every task that is not excluded.
    ReportScopePtr withExcludingTasks(TaskSet excluded,
                                      std::optional<TaskSet> included = std::nullopt) const;
    ReportScopePtr withIncludingTasks(TaskSet included) const;
    ReportScopePtr withIncludingArchived(bool includingArchived) const;
    // The following and the preceding period; a custom range moves by its own length.
    ReportScopePtr next() const;
    ReportScopePtr previous() const;
    // The same kind of period around now (a floating scope); a custom range of the same length
    // from now.
    ReportScopePtr today() const;
    // The task filter turned on or off for these tasks. With no filter at all, activating
    // returns this very scope.
    ReportScopePtr activatingTasks(const TaskSet &tasks) const;
    ReportScopePtr deactivatingTasks(const TaskSet &tasks) const;
    // Only the tasks of these nodes (a folder stands for every task of its subtree, archived
    // ones too), over the period of the scope's type around its reference date (a custom
    // scope: its customType period). No task at all means no task filter.
    ReportScopePtr includingNodes(std::span<Node *const> nodes) const;

    // Whether the task passes the task filter.
    bool includesTask(const Task *task) const;

private:
    // The same scope rebuilt by the constructor it came from, with other filters.
    ReportScopePtr rebuilt(TaskSet excludingTasks, TaskSet includingTasks, bool includingArchived,
                           std::int16_t billableState) const;
    static ReportScopeType readCustomType();

    std::optional<platform::Date> m_referenceDate;
    std::optional<platform::Date> m_from;
    std::optional<platform::Date> m_to;
    ReportScopeType m_type;
    ReportScopeType m_customType;
    TaskSet m_excludingTasks;
    TaskSet m_includingTasks;
    bool m_includingArchived = false;
    std::int16_t m_billableState = 0;
};
