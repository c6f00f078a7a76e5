#pragma once

#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"

#include <QString>

#include <optional>

class Folder;
class Task;

// One stretch of tracked work on a task. `end` is none while the session runs; when the end was
// rounded, `originalEnd` keeps the end as tracked.
class Session : public platform::store::ManagedObject
{
public:
    // Billing states, stored in billableState.
    enum BillableState : std::int16_t { notBillable = 0, billable = 1, billed = 2, paid = 3 };

    static const platform::store::EntityDescription &entity();
    static platform::store::FetchRequest<Session> fetchRequest() { return {}; }

    std::optional<platform::Date> begin() const { return m_begin; }
    void setBegin(std::optional<platform::Date> begin) { set(m_begin, begin); }
    std::optional<platform::Date> end() const { return m_end; }
    void setEnd(std::optional<platform::Date> end) { set(m_end, end); }
    std::optional<platform::Date> originalEnd() const { return m_originalEnd; }
    void setOriginalEnd(std::optional<platform::Date> end) { set(m_originalEnd, end); }
    double confirmedDuration() const { return m_confirmedDuration; }
    void setConfirmedDuration(double seconds) { set(m_confirmedDuration, seconds); }
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes) { set(m_notes, notes); }
    std::int16_t roundingTo() const { return m_roundingTo; }
    void setRoundingTo(std::int16_t seconds) { set(m_roundingTo, seconds); }
    std::int16_t roundingMethod() const { return m_roundingMethod; }
    void setRoundingMethod(std::int16_t method) { set(m_roundingMethod, method); }
    bool autotracked() const { return m_autotracked; }
    void setAutotracked(bool on) { set(m_autotracked, on); }
    std::int16_t billableState() const { return m_billableState; }
    void setBillableState(std::int16_t state) { set(m_billableState, state); }
    bool billableHasPaid() const { return m_billableHasPaid; }
    void setBillableHasPaid(bool on) { set(m_billableHasPaid, on); }
    std::optional<platform::Date> billedDate() const { return m_billedDate; }
    void setBilledDate(std::optional<platform::Date> date) { set(m_billedDate, date); }
    std::optional<platform::Date> billedSectionDate() const { return m_billedSectionDate; }
    void setBilledSectionDate(std::optional<platform::Date> date)
    {
        set(m_billedSectionDate, date);
    }
    std::optional<float> hourlyRate() const { return m_hourlyRate; }
    void setHourlyRate(std::optional<float> rate) { set(m_hourlyRate, rate); }
    bool hasIntegrated() const { return m_hasIntegrated; }
    void setHasIntegrated(bool on) { set(m_hasIntegrated, on); }
    float revenue() const { return m_revenue; }
    void setRevenue(float revenue) { set(m_revenue, revenue); }

    Task *task() const;
    void setTask(Task *task);

    // Not stored: the one session the timer is running.
    bool isRunning() const { return m_isRunning; }
    void setIsRunning(bool on);

    // The parent folder of the session's task; none at the root level or without a task.
    Folder *folder() const;
    // Whole seconds from begin to end (or now while running); 0 without begin or when negative.
    double effectiveDuration() const;
    // Whole seconds of the session that fall into today.
    double durationToday() const;
    // The day of begin (now without one), "yyyy-MM-dd" in the local zone.
    QString dayString() const;

    std::vector<std::string>
    keyPathsForValuesAffectingValueForKey(std::string_view key) const override;

private:
    platform::store::OptionalDate m_begin;
    platform::store::OptionalDate m_end;
    platform::store::OptionalDate m_originalEnd;
    platform::store::OptionalDate m_billedDate;
    platform::store::OptionalDate m_billedSectionDate;
    double m_confirmedDuration = 0.0;
    QString m_notes;
    platform::store::ToOne<Task> m_task;
    std::optional<float> m_hourlyRate;
    float m_revenue = 0.0f;
    std::int16_t m_roundingTo = 0;
    std::int16_t m_roundingMethod = 0;
    std::int16_t m_billableState = 0;
    bool m_autotracked = false;
    bool m_billableHasPaid = false;
    bool m_hasIntegrated = false;
    bool m_isRunning = false;
};

// Values of notices and dictionaries ("session").
Q_DECLARE_METATYPE(Session *)
