/*
 * Turns typed text into a QDateTime by splitting off the time first and reading what remains as a
 * date. read() evens out spaces and case, looks for a single time with patterns built from the
 * locale's markers and the field's format, cuts it out, and hands the rest to typedDate() together
 * with the order of day, month and year. Parts the text omits come from the current value. The
 * steps that fail share one prepared refusal, so a partly understood text is refused as a whole.
 */
#include "ui/TypedDateReader.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// Holds the numbers as captured; read() converts a 12-hour time in place and checks the ranges
// before a QTime is built from them.
struct TypedTime
{
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Spaces of every kind (ICU writes a narrow no-break space before "PM") as one plain space.
QString typedPlainText(const QString &text)
{
    QString plain = text;
    for (QChar &c : plain) {
        if (c.isSpace() || c == QChar(0x202F) || c == QChar(0x00A0))
            c = QLatin1Char(' ');
    }
    // Runs of spaces collapse to one, which the time pattern's single optional space relies on: "8
    // pm" becomes "8 pm".
    return plain.simplified();
}

// The field's format without its quoted literals.
QString typedFormatLetters(const QString &format)
{
    QString letters;
    bool quoted = false;
    for (const QChar c : format) {
        // A doubled quote flips the state twice and so leaves it as it was.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted)
            letters += c;
    }
    return letters;
}

// The order of day, month and year in the field's format, as the letters 'd', 'M' and 'y'.
QString typedDateOrder(const QString &format)
{
    const QString letters = typedFormatLetters(format);
    std::vector<std::pair<qsizetype, QChar>> found;
    for (const QChar part : {QLatin1Char('d'), QLatin1Char('M'), QLatin1Char('y')}) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < letters.size(); ++i) {
            // "ddd" and "dddd" are the weekday, not the day.
            if (letters.at(i) != part)
                continue;
            qsizetype run = i;
            while (run < letters.size() && letters.at(run) == part)
                ++run;
            if (part != QLatin1Char('d') || run - i <= 2) {
                at = i;
                break;
            }
            // `run` is at a different letter or at the end, so the loop's own increment skips
            // nothing of interest.
            i = run;
        }
        // A missing part sorts after all present ones, and missing parts keep the order d, M, y
        // among themselves. "dddd, d MMMM" puts d at 6, M at 8 and the absent y at 12 + 2 = 14,
        // giving "dMy"; an empty format gives "dMy" too.
        found.emplace_back(at < 0 ? letters.size() + found.size() : at, part);
    }
    std::sort(found.begin(), found.end());
    QString order;
    for (const auto &entry : found)
        order += entry.second;
    return order;
}

// The date of a display format that may hold a time too ("h:mm AP  M/d/yyyy" gives M/d/yyyy).
QString typedDateFormatOnly(const QString &format)
{
    // Takes the first run of date letters, joined by separators of one to three characters. Time
    // letters and quotes cannot be separators, so the match stops before a time that follows.
    static const QRegularExpression datePart(QStringLiteral("[dMy]+(?:[^hHmsaApP']{1,3}[dMy]+)*"));
    const QRegularExpressionMatch match = datePart.match(format);
    return match.hasMatch() ? match.captured() : format;
}

// Builds the regex alternatives for morning and afternoon markers, in lower case to suit the
// lowered text. The locale's own markers go first and the single letters last, because
// alternatives are tried from left to right.
QString typedMarkerPattern(const QLocale &locale)
{
    QStringList markers{QStringLiteral("a\\.m\\.?"), QStringLiteral("p\\.m\\.?"),
                        QStringLiteral("am"),        QStringLiteral("pm"),
                        QStringLiteral("a"),         QStringLiteral("p")};
    for (const QString &text : {locale.amText(), locale.pmText()}) {
        const QString lower = typedPlainText(text).toLower();
        if (!lower.isEmpty() && lower != QLatin1String("am") && lower != QLatin1String("pm"))
            markers.prepend(QRegularExpression::escape(lower));
    }
    return markers.join(QLatin1Char('|'));
}

// 0 for a morning marker, 12 for an afternoon one.
std::optional<int> typedMarkerOffset(const QString &marker, const QLocale &locale)
{
    // No marker means the 24-hour clock, which callers must tell apart from the morning's offset
    // of 0.
    if (marker.isEmpty())
        return std::nullopt;
    if (marker == typedPlainText(locale.pmText()).toLower() || marker.startsWith(QLatin1Char('p')))
        return 12;
    return 0;
}

// More than two digits are taken as they stand. Two digits land between 79 years back and 20
// ahead: with 2026 as the current year, "46" gives 2046 and "47" gives 1947.
int typedYear(const QString &digits, int currentYear)
{
    const int value = digits.toInt();
    if (digits.size() > 2)
        return value;
    // Two digits: the year of that ending nearest to the current one, up to 20 years ahead.
    int year = currentYear / 100 * 100 + value;
    if (year > currentYear + 20)
        year -= 100;
    else if (year <= currentYear - 80)
        year += 100;
    return year;
}

// The month whose name `word` is or begins (three letters at least), in the locale or in
// English; 0 for none.
int typedMonth(const QString &word, const QLocale &locale)
{
    if (word.size() < 3)
        return 0;
    const QLocale english(QLocale::English);
    for (int month = 1; month <= 12; ++month) {
        for (const QLocale *names : {&locale, &english}) {
            // The standalone form matters in languages whose month name changes inside a date.
            for (const QString &name : {names->monthName(month, QLocale::LongFormat),
                                        names->standaloneMonthName(month, QLocale::LongFormat),
                                        names->monthName(month, QLocale::ShortFormat)}) {
                // Dots are dropped because the words compared come from a tokenizer that never
                // includes them.
                const QString lower = name.toLower().remove(QLatin1Char('.'));
                if (!lower.isEmpty() && lower.startsWith(word))
                    return month;
            }
        }
    }
    return 0;
}

// Tells whether a lower-case word of two letters or more begins a weekday's name, in the locale or
// in English. The day is not compared with the date, so a wrong weekday does no harm.
bool typedWeekday(const QString &word, const QLocale &locale)
{
    if (word.size() < 2)
        return false;
    const QLocale english(QLocale::English);
    for (int day = 1; day <= 7; ++day) {
        for (const QLocale *names : {&locale, &english}) {
            const QString lower = names->dayName(day, QLocale::LongFormat).toLower();
            if (lower.startsWith(word))
                return true;
        }
    }
    return false;
}

// Sorts the text into numbers and at most one month name, then assigns the numbers by one of three
// layouts: with a named month, year first, or in the field's order. `text` must already be in
// lower case with its time removed; `current` supplies a missing year.
std::optional<QDate> typedDate(const QString &text, const QDate &current, const QString &order,
                               const QLocale &locale)
{
    static const QRegularExpression tokens(QStringLiteral("\\d+|[^\\W\\d_]+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression allowed(QStringLiteral("^[\\w\\s/.,\\-]*$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    if (!allowed.match(text).hasMatch())
        return std::nullopt;
    std::vector<QString> numbers;
    int month = 0;
    for (auto it = tokens.globalMatch(text); it.hasNext();) {
        const QString token = it.next().captured();
        if (token.at(0).isDigit()) {
            // No part of a date has more than four digits, so an unseparated "20260701" is
            // refused.
            if (token.size() > 4)
                return std::nullopt;
            numbers.push_back(token);
            continue;
        }
        const QString word = token.toLower();
        // Once a month is set, a further word passes only as a weekday. In Italian, "mar 3 mar"
        // takes the first "mar" as March and lets the second through as martedì.
        if (const int named = typedMonth(word, locale); named && !month)
            month = named;
        else if (!typedWeekday(word, locale))
            return std::nullopt;
    }
    int day = 0;
    int year = current.year();
    if (month) {
        if (numbers.empty() || numbers.size() > 2)
            return std::nullopt;
        // The year is the number that cannot be a day; else the second one.
        std::size_t yearAt = numbers.size() == 2 ? 1 : numbers.size();
        // "2026 jul 1" has its year at index 0, while "jul 1 26" keeps index 1. With a single
        // number, yearAt lies past the end, so that number is the day and the current year stays.
        if (numbers.size() == 2 && (numbers[0].size() > 2 || numbers[0].toInt() > 31))
            yearAt = 0;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            if (i == yearAt)
                year = typedYear(numbers[i], current.year());
            else if (numbers[i].size() <= 2)
                day = numbers[i].toInt();
            else
                return std::nullopt;
        }
    } else if (numbers.size() == 3 && numbers[0].size() > 2) {
        // Year first, as ISO writes it.
        year = numbers[0].toInt();
        // The field's order plays no part here: "2026-07-01" is July 1 even where the field writes
        // the day first.
        month = numbers[1].toInt();
        day = numbers[2].toInt();
        if (numbers[1].size() > 2 || numbers[2].size() > 2)
            return std::nullopt;
    } else if (numbers.size() == 3 || numbers.size() == 2) {
        // In the order the field writes them; two numbers are the day and the month.
        std::size_t next = 0;
        for (const QChar part : order) {
            // With order "Mdy", "7/1" skips y and gives month 7, day 1 in the current year.
            if (part == QLatin1Char('y') && numbers.size() == 2)
                continue;
            if (next >= numbers.size())
                break;
            const QString &number = numbers[next++];
            if (part == QLatin1Char('y')) {
                if (number.size() == 3)
                    return std::nullopt;
                year = typedYear(number, current.year());
            } else if (number.size() > 2) {
                return std::nullopt;
            } else if (part == QLatin1Char('d')) {
                day = number.toInt();
            } else {
                month = number.toInt();
            }
        }
    } else {
        return std::nullopt;
    }
    // QDate does the range checks: day 0, month 13 or February 30 make it invalid.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

TypedDateReader::Result TypedDateReader::read(const QString &text, const QDateTime &current,
                                              Parts parts, const QString &displayFormat,
                                              const QLocale &locale)
{
    const QString plain = typedPlainText(text);
    const QString lower = plain.toLower();
    // Serves both as the example in the refusal and as the source of a missing date or year, so it
    // must be valid even when the field is empty.
    const QDate example = current.date().isValid() ? current.date() : QDate::currentDate();
    const QString exampleDate
            = locale.toString(example,
                              displayFormat.isEmpty() ? locale.dateFormat(QLocale::ShortFormat)
                                                      : typedDateFormatOnly(displayFormat));
    // Prepared up front for all the failing paths below. The two-argument arg() replaces both
    // places in one pass, so a "%2" typed by the user is not itself replaced.
    const Result refused{
            std::nullopt,
            parts == Parts::date
                    ? tr("“%1” is not a date. Type a date such as %2.").arg(plain, exampleDate)
                    : tr("“%1” is not a date or a time. Type a time such as 20:15 or "
                         "8:15 pm, a date such as %2, or both.")
                              .arg(plain, exampleDate)};
    if (plain.isEmpty())
        return refused;

    // The time: hours and minutes with a colon (or the full stop of a format that writes
    // "20.15"), or an hour with a morning or afternoon marker.
    const bool fullStop = typedFormatLetters(displayFormat)
                                  .contains(QRegularExpression(QStringLiteral("[hH]\\.m")));
    const QString separator = fullStop ? QStringLiteral("[:.]") : QStringLiteral(":");
    const QString marker = typedMarkerPattern(locale);
    // Groups 1 to 4 are hour, minute, second and marker of a time with separators; 5 and 6 are the
    // hour and marker of one like "8 pm". The checks on both sides keep a time from being cut out
    // of a longer number or date: in "01.07.2026", "01.07" is rejected because a full stop and a
    // digit follow.
    const QRegularExpression timePattern(
            QStringLiteral("(?<![\\w.:/\\-])(?:(\\d{1,2})%1(\\d{2})(?:%1(\\d{2}))?(?:\\s?(%2))?"
                           "|(\\d{1,2})\\s?(%2))(?![\\w:/\\-]|\\.\\d)")
                    .arg(separator, marker),
            QRegularExpression::UseUnicodePropertiesOption);
    // A time alone may come without its colon ("1945", "815p").
    const QRegularExpression bareTime(
            QStringLiteral("^(?:(\\d{1,2})(\\d{2})(?:\\s?(%1))?)$").arg(marker));
    // The last two digits are the minutes: "815p" splits into 8 and 15, and "2026" alone means
    // 20:26, not a year. A field that holds only a date skips this reading.
    const QRegularExpressionMatch bare
            = parts == Parts::dateAndTime ? bareTime.match(lower) : QRegularExpressionMatch();
    std::optional<TypedTime> time;
    QString dateText = lower;
    auto matches = timePattern.globalMatch(bare.hasMatch() ? QString() : lower);
    if (bare.hasMatch()) {
        TypedTime typed;
        typed.hour = bare.captured(1).toInt();
        typed.minute = bare.captured(2).toInt();
        const std::optional<int> offset = typedMarkerOffset(bare.captured(3), locale);
        if (offset && typed.hour > 12 && *offset == 0)
            return refused;
        // The modulo turns 12 into 0 before the offset is added: 12 am gives 0, 12 pm gives 12 and
        // 8 pm gives 20.
        if (offset && typed.hour <= 12)
            typed.hour = typed.hour % 12 + *offset;
        if (typed.hour > 23 || typed.minute > 59)
            return refused;
        time = typed;
        dateText.clear();
    } else if (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // A second time in the text leaves it unclear which one is meant.
        if (matches.hasNext())
            return refused;
        const bool withMinutes = match.capturedLength(1) > 0;
        TypedTime typed;
        typed.hour = (withMinutes ? match.captured(1) : match.captured(5)).toInt();
        typed.minute = withMinutes ? match.captured(2).toInt() : 0;
        typed.second = match.capturedLength(3) > 0 ? match.captured(3).toInt() : 0;
        const std::optional<int> offset
                = typedMarkerOffset(withMinutes ? match.captured(4) : match.captured(6), locale);
        if (offset) {
            // On the 12-hour clock; an hour past 12 with "pm" is read as the 24-hour one.
            if (typed.hour > 12 && *offset == 0)
                return refused;
            if (typed.hour <= 12)
                typed.hour = typed.hour % 12 + *offset;
        }
        if (typed.hour > 23 || typed.minute > 59 || typed.second > 59)
            return refused;
        time = typed;
        // The match positions fit because dateText is still an unchanged copy of `lower`.
        dateText.remove(match.capturedStart(), match.capturedLength());
    }
    static const QRegularExpression edges(QStringLiteral("^[\\s,]+|[\\s,]+$"));
    // Cutting the time out of "jul 1, 8 pm" leaves "jul 1, ". Without the trimming, a lone comma
    // left over from "8 pm," would count as a date and be refused.
    dateText.remove(edges);

    if (time && parts == Parts::date)
        return refused;
    std::optional<QDate> date;
    if (!dateText.isEmpty()) {
        date = typedDate(dateText, example, typedDateOrder(displayFormat), locale);
        if (!date)
            return refused;
    } else if (parts == Parts::date || !time) {
        // No date text is acceptable only when a time was read and the field holds one.
        return refused;
    }

    // A typed time without seconds sets them to 0, whereas a typed date alone keeps the current
    // time in full, or midnight when there is no valid current value.
    const QDate day = date.value_or(example);
    const QTime clock = time ? QTime(time->hour, time->minute, time->second)
                             : (current.isValid() ? current.time() : QTime(0, 0));
    // Starting from a copy keeps the current value's time zone, which a newly built QDateTime
    // would not carry over.
    QDateTime value = current;
    value.setDate(day);
    value.setTime(clock);
    if (!value.isValid())
        return refused;
    return Result{value, {}};
}
