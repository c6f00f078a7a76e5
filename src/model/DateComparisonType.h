/*
 * Describes a date test as a small value: a kind plus, for six kinds, the date to compare with.
 * Callers get one from a factory function that takes a date or from a shared constant, and pass it
 * to DateHelper::matchesComparison, which switches on the kind and does the calendar work. Nothing
 * is computed here and an instance has no setters, so a relative test such as isToday gets its
 * meaning from the moment given when it is evaluated.
 */
#pragma once

#include "platform/Date.h"

// A calendar test of a date for DateHelper::matchesComparison: against another date (same day,
// week, month or year; earlier or later) or against the current moment (today, last week...).
class DateComparisonType
{
public:
    // The scoped enum lets an enumerator share its name with the factory or constant that wraps
    // it. A new kind also needs a case in DateHelper::matchesComparison, which otherwise returns
    // false for it.
    enum class Kind {
        isSameDay,
        isSameWeek,
        isSameMonth,
        isSameYear,
        isEarlier,
        isLater,
        isToday,
        isTomorrow,
        isYesterday,
        isThisWeek,
        isNextWeek,
        isLastWeek,
        isThisMonth,
        isNextMonth,
        isLastMonth,
        isThisYear,
        isNextYear,
        isLastYear,
        isInTheFuture,
        isInThePast,
        isWeekday,
        isWeekend,
    };

    static constexpr DateComparisonType isSameDay(platform::Date as)
    {
        return {Kind::isSameDay, as};
    }
    static constexpr DateComparisonType isSameWeek(platform::Date as)
    {
        return {Kind::isSameWeek, as};
    }
    static constexpr DateComparisonType isSameMonth(platform::Date as)
    {
        return {Kind::isSameMonth, as};
    }
    static constexpr DateComparisonType isSameYear(platform::Date as)
    {
        return {Kind::isSameYear, as};
    }
    // The bound is inclusive: matchesComparison uses <= here and >= for isLater, so a date equal
    // to `than` satisfies both.
    static constexpr DateComparisonType isEarlier(platform::Date than)
    {
        return {Kind::isEarlier, than};
    }
    static constexpr DateComparisonType isLater(platform::Date than)
    {
        return {Kind::isLater, than};
    }
    // Only declared here, because the class is still incomplete at this point and cannot be
    // constructed; the definitions follow the class.
    static const DateComparisonType isToday;
    static const DateComparisonType isTomorrow;
    static const DateComparisonType isYesterday;
    static const DateComparisonType isThisWeek;
    static const DateComparisonType isNextWeek;
    static const DateComparisonType isLastWeek;
    static const DateComparisonType isThisMonth;
    static const DateComparisonType isNextMonth;
    static const DateComparisonType isLastMonth;
    static const DateComparisonType isThisYear;
    static const DateComparisonType isNextYear;
    static const DateComparisonType isLastYear;
    static const DateComparisonType isInTheFuture;
    static const DateComparisonType isInThePast;
    static const DateComparisonType isWeekday;
    static const DateComparisonType isWeekend;

    constexpr Kind kind() const { return m_kind; }
    // The date compared with by the first six kinds.
    constexpr platform::Date other() const { return m_other; }

private:
    // Private, so a kind that needs a date can't be built from outside without one. It must stay
    // non-explicit for the braced returns of the factories above.
    constexpr DateComparisonType(Kind kind, platform::Date other = {})
        : m_kind(kind), m_other(other)
    { }

    Kind m_kind;
    // Default-constructed for the kinds that need no date; matchesComparison doesn't read it for
    // them.
    platform::Date m_other;
};

// Being inline, these definitions can sit in a header included by many sources and still name one
// object each.
inline constexpr DateComparisonType DateComparisonType::isToday{Kind::isToday};
inline constexpr DateComparisonType DateComparisonType::isTomorrow{Kind::isTomorrow};
inline constexpr DateComparisonType DateComparisonType::isYesterday{Kind::isYesterday};
inline constexpr DateComparisonType DateComparisonType::isThisWeek{Kind::isThisWeek};
inline constexpr DateComparisonType DateComparisonType::isNextWeek{Kind::isNextWeek};
inline constexpr DateComparisonType DateComparisonType::isLastWeek{Kind::isLastWeek};
inline constexpr DateComparisonType DateComparisonType::isThisMonth{Kind::isThisMonth};
inline constexpr DateComparisonType DateComparisonType::isNextMonth{Kind::isNextMonth};
inline constexpr DateComparisonType DateComparisonType::isLastMonth{Kind::isLastMonth};
inline constexpr DateComparisonType DateComparisonType::isThisYear{Kind::isThisYear};
inline constexpr DateComparisonType DateComparisonType::isNextYear{Kind::isNextYear};
inline constexpr DateComparisonType DateComparisonType::isLastYear{Kind::isLastYear};
inline constexpr DateComparisonType DateComparisonType::isInTheFuture{Kind::isInTheFuture};
inline constexpr DateComparisonType DateComparisonType::isInThePast{Kind::isInThePast};
inline constexpr DateComparisonType DateComparisonType::isWeekday{Kind::isWeekday};
inline constexpr DateComparisonType DateComparisonType::isWeekend{Kind::isWeekend};
