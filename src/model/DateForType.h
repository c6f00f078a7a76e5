#pragma once

// A point derived from a date by DateHelper::dateForType: a day, week, month or year bound, the
// neighbouring day, or the date rounded to a step of minutes or hours.
class DateForType
{
public:
    enum class Kind {
        nearestMinute,
        nearestHour,
        startOfDay,
        endOfDay,
        startOfWeek,
        endOfWeek,
        startOfMonth,
        endOfMonth,
        tomorrow,
        yesterday,
        startOfYear,
        endOfYear,
    };

    // Rounds to the nearest multiple of `minute` minutes (hour and second unchanged).
    static constexpr DateForType nearestMinute(int minute) { return {Kind::nearestMinute, minute}; }
    // Rounds to the nearest multiple of `hour` hours at minute 0 (second unchanged).
    static constexpr DateForType nearestHour(int hour) { return {Kind::nearestHour, hour}; }
    static const DateForType startOfDay;
    static const DateForType endOfDay;
    static const DateForType startOfWeek;
    static const DateForType endOfWeek;
    static const DateForType startOfMonth;
    static const DateForType endOfMonth;
    static const DateForType tomorrow;
    static const DateForType yesterday;
    static const DateForType startOfYear;
    static const DateForType endOfYear;

    constexpr Kind kind() const { return m_kind; }
    // The step of nearestMinute and nearestHour; 0 for the other kinds.
    constexpr int step() const { return m_step; }

    friend constexpr bool operator==(const DateForType &, const DateForType &) = default;

private:
    constexpr DateForType(Kind kind, int step = 0) : m_kind(kind), m_step(step) { }

    Kind m_kind;
    int m_step;
};

inline constexpr DateForType DateForType::startOfDay{Kind::startOfDay};
inline constexpr DateForType DateForType::endOfDay{Kind::endOfDay};
inline constexpr DateForType DateForType::startOfWeek{Kind::startOfWeek};
inline constexpr DateForType DateForType::endOfWeek{Kind::endOfWeek};
inline constexpr DateForType DateForType::startOfMonth{Kind::startOfMonth};
inline constexpr DateForType DateForType::endOfMonth{Kind::endOfMonth};
inline constexpr DateForType DateForType::tomorrow{Kind::tomorrow};
inline constexpr DateForType DateForType::yesterday{Kind::yesterday};
inline constexpr DateForType DateForType::startOfYear{Kind::startOfYear};
inline constexpr DateForType DateForType::endOfYear{Kind::endOfYear};
