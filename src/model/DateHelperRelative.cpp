// DateHelper: the relative phrases ("just now", "5 minutes ago", "next week").
#include "model/DateHelper.h"

#include <QCoreApplication>

#include <array>
#include <cmath>
#include <cstdio>

using platform::Date;
using Type = RelativeTimeStringType;

namespace {

// Indexed by the numeric value of RelativeTimeStringType, so the order must match the enumerators:
// minutesPast is 6 and finds "%.f minutes ago". A new phrase needs its enumerator, its line here
// and the array size changed together; with too few lines the last entries would be null. The
// "%.f" in an entry also decides whether relativeTimeString inserts a number.
constexpr std::array<const char *, 28> defaultTexts = {
        QT_TRANSLATE_NOOP("DateHelper", "just now"),
        QT_TRANSLATE_NOOP("DateHelper", "in a few seconds"),
        QT_TRANSLATE_NOOP("DateHelper", "%.f seconds ago"),
        QT_TRANSLATE_NOOP("DateHelper", "in %.f seconds"),
        QT_TRANSLATE_NOOP("DateHelper", "1 minute ago"),
        QT_TRANSLATE_NOOP("DateHelper", "in 1 minute"),
        QT_TRANSLATE_NOOP("DateHelper", "%.f minutes ago"),
        QT_TRANSLATE_NOOP("DateHelper", "in %.f minutes"),
        QT_TRANSLATE_NOOP("DateHelper", "last hour"),
        QT_TRANSLATE_NOOP("DateHelper", "next hour"),
        QT_TRANSLATE_NOOP("DateHelper", "%.f hours ago"),
        QT_TRANSLATE_NOOP("DateHelper", "in %.f hours"),
        QT_TRANSLATE_NOOP("DateHelper", "yesterday"),
        QT_TRANSLATE_NOOP("DateHelper", "tomorrow"),
        QT_TRANSLATE_NOOP("DateHelper", "%.f days ago"),
        QT_TRANSLATE_NOOP("DateHelper", "in %.f days"),
        QT_TRANSLATE_NOOP("DateHelper", "last week"),
        QT_TRANSLATE_NOOP("DateHelper", "next week"),
        QT_TRANSLATE_NOOP("DateHelper", "%.f weeks ago"),
        QT_TRANSLATE_NOOP("DateHelper", "in %.f weeks"),
        QT_TRANSLATE_NOOP("DateHelper", "last month"),
        QT_TRANSLATE_NOOP("DateHelper", "next month"),
        QT_TRANSLATE_NOOP("DateHelper", "%.f months ago"),
        QT_TRANSLATE_NOOP("DateHelper", "in %.f months"),
        QT_TRANSLATE_NOOP("DateHelper", "last year"),
        QT_TRANSLATE_NOOP("DateHelper", "next year"),
        QT_TRANSLATE_NOOP("DateHelper", "%.f years ago"),
        QT_TRANSLATE_NOOP("DateHelper", "in %.f years"),
};

struct Choice
{
    Type type;
    double number = 0.0;
};

// Halves away from zero.
double rounded(double value)
{
    return std::round(value);
}

// Tries the units from the smallest up and takes the first that fits. `now` is handed in and
// reused for every comparison, so one phrase never mixes two moments. A date equal to `now` counts
// as future.
Choice choose(Date date, Date now)
{
    const double delta = now - date;
    const double a = std::fabs(delta);
    const bool past = delta > 0;
    const auto pick
            = [past](Type pastType, Type futureType) { return past ? pastType : futureType; };
    const auto matches = [&](DateComparisonType comparison) {
        return DateHelper::matchesComparison(date, comparison, now);
    };
    const auto unitsApart = [&](DateComponentType component) {
        return static_cast<double>(std::llabs(DateHelper::since(date, now, component)));
    };

    if (a < 10)
        return {pick(Type::nowPast, Type::nowFuture)};
    if (a < 60)
        return {pick(Type::secondsPast, Type::secondsFuture), a};
    // Minutes, hours and days are each rounded from the rounded unit before, which shifts the
    // limits: 5370 s is 89.5 minutes, rounded to 90, then 1.5 hours, rounded to 2, although 5370 s
    // alone is nearer to 1 hour.
    const double m = rounded(a / 60.0);
    if (m < 60) {
        if (m == 1)
            return {pick(Type::oneMinutePast, Type::oneMinuteFuture), m};
        return {pick(Type::minutesPast, Type::minutesFuture), m};
    }
    const double h = rounded(m / 60.0);
    if (h < 24) {
        if (h == 1)
            return {pick(Type::oneHourPast, Type::oneHourFuture), h};
        return {pick(Type::hoursPast, Type::hoursFuture), h};
    }
    // Counted from elapsed hours, not from calendar days: 35 hours give 1 and 36 hours give 2.
    const double d = rounded(h / 24.0);
    if (d < 7) {
        if (d == 1)
            return {pick(Type::oneDayPast, Type::oneDayFuture), d};
        return {pick(Type::daysPast, Type::daysFuture), d};
    }
    // From here on `d` only selects the branch. matchesComparison decides whether the phrase for
    // the neighbouring unit fits, and the number is a difference of calendar units, not `d`
    // divided by 7.
    if (d < 28) {
        const bool adjacent
                = matches(past ? DateComparisonType::isLastWeek : DateComparisonType::isNextWeek);
        return {adjacent ? pick(Type::oneWeekPast, Type::oneWeekFuture)
                         : pick(Type::weeksPast, Type::weeksFuture),
                unitsApart(DateComponentType::week)};
    }
    // Tested before the month, so a date in another calendar year is phrased in years even when it
    // is near: on 15 January, 6 December is 40 days back and counts as last year.
    if (matches(DateComparisonType::isThisYear)) {
        const bool adjacent
                = matches(past ? DateComparisonType::isLastMonth : DateComparisonType::isNextMonth);
        return {adjacent ? pick(Type::oneMonthPast, Type::oneMonthFuture)
                         : pick(Type::monthsPast, Type::monthsFuture),
                unitsApart(DateComponentType::month)};
    }
    const bool adjacent
            = matches(past ? DateComparisonType::isLastYear : DateComparisonType::isNextYear);
    return {adjacent ? pick(Type::oneYearPast, Type::oneYearFuture)
                     : pick(Type::yearsPast, Type::yearsFuture),
            unitsApart(DateComponentType::year)};
}

// Puts `number` in place of the first "%f" conversion of `format` ("%.f", "%.1f"...) and turns
// "%%" into "%". The phrase comes from a caller or a translation, so it is never handed to
// printf as a format: any other conversion stays as plain text.
QString withNumber(const QString &format, double number)
{
    QString result;
    bool substituted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) != u'%' || i + 1 >= format.size()) {
            result.append(format.at(i));
            continue;
        }
        if (format.at(i + 1) == u'%') {
            result.append(u'%');
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        // Plain "%f" gets six decimals as in printf, "%.f" none and "%.1f" one. The loop stops
        // taking digits once the value reaches 100, so the precision cannot exceed 999 or
        // overflow.
        int precision = 6;
        if (end < format.size() && format.at(end) == u'.') {
            ++end;
            precision = 0;
            while (end < format.size() && format.at(end).isDigit() && precision < 100)
                precision = precision * 10 + format.at(end++).digitValue();
        }
        if (substituted || end >= format.size() || format.at(end) != u'f') {
            // Only the percent sign is copied and `i` is not moved, so the rest of the conversion
            // follows as ordinary characters on the next passes.
            result.append(format.at(i));
            continue;
        }
        char buffer[512];
        // The size argument cuts a result that is too long for the buffer, which a large precision
        // can produce.
        std::snprintf(buffer, sizeof buffer, "%.*f", precision, number);
        result.append(QString::fromLatin1(buffer));
        substituted = true;
        // `end` is the index of the "f"; the loop's own increment then steps past it.
        i = end;
    }
    return result;
}

} // namespace

const char *DateHelper::defaultText(RelativeTimeStringType type)
{
    return defaultTexts.at(static_cast<std::size_t>(type));
}

QString DateHelper::relativeTimeString(
        Date date, const std::optional<std::map<RelativeTimeStringType, QString>> &phrases)
{
    const Choice choice = choose(date, Date::now());
    QString text;
    if (phrases && !phrases->empty() && phrases->count(choice.type))
        text = phrases->at(choice.type);
    else
        text = QCoreApplication::translate("DateHelper", defaultText(choice.type));
    // The default text decides, not the phrase in use: a caller's phrase for a type without a
    // number is returned untouched, with "%%" left double.
    if (!QByteArray(defaultText(choice.type)).contains("%.f"))
        return text;
    return withNumber(text, choice.number);
}
