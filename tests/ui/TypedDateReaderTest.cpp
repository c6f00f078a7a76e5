#include "ui/TypedDateReader.h"

#include <gtest/gtest.h>

using Parts = TypedDateReader::Parts;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
// The field's value before the typing: 15 December 2026, 11:17:30.
const QDateTime before(QDate(2026, 12, 15), QTime(11, 17, 30));

QDateTime on(int year, int month, int day, int hour = 11, int minute = 17, int second = 30)
{
    return {QDate(year, month, day), QTime(hour, minute, second)};
}

} // namespace

// What the text leaves out comes from the value before: the date of a typed time, the time of
// a typed date, the year of a date without one.
TEST(TypedDateReader, ReadsAWholeValueAsItIsTyped)
{
    const struct
    {
        const char *format;
        const char *typed;
        QDateTime expected;
    } cases[] = {
            // Times on either clock, whatever clock the field shows.
            {"M/d/yyyy h:mm AP", "20:15", on(2026, 12, 15, 20, 15, 0)},
            {"M/d/yyyy h:mm AP", "8:15 pm", on(2026, 12, 15, 20, 15, 0)},
            {"M/d/yyyy h:mm AP", "8:15p", on(2026, 12, 15, 20, 15, 0)},
            {"M/d/yyyy h:mm AP", "8:15 P.M.", on(2026, 12, 15, 20, 15, 0)},
            {"M/d/yyyy h:mm AP", "8pm", on(2026, 12, 15, 20, 0, 0)},
            {"M/d/yyyy h:mm AP", "12:05 am", on(2026, 12, 15, 0, 5, 0)},
            {"M/d/yyyy h:mm AP", "12:05 pm", on(2026, 12, 15, 12, 5, 0)},
            {"M/d/yyyy h:mm AP", "1945", on(2026, 12, 15, 19, 45, 0)},
            {"dd/MM/yyyy HH:mm", "8:15 pm", on(2026, 12, 15, 20, 15, 0)},
            {"dd/MM/yyyy HH:mm", "07:05:09", on(2026, 12, 15, 7, 5, 9)},
            {"d.M.yyyy H.mm", "20.15", on(2026, 12, 15, 20, 15, 0)},
            // A time as the field writes it, with ICU's narrow space before the marker.
            {"h:mm AP  M/d/yyyy", "8:15\u202FPM  12/14/2026", on(2026, 12, 14, 20, 15, 0)},
            // Dates in the field's order, year first, or with the month's name.
            {"M/d/yyyy h:mm AP", "07/01/2026", on(2026, 7, 1)},
            {"dd/MM/yyyy HH:mm", "01/07/2026", on(2026, 7, 1)},
            {"dd.MM.yyyy", "1.7.2026", on(2026, 7, 1)},
            {"dd/MM/yyyy", "1 Jul 2026", on(2026, 7, 1)},
            {"M/d/yyyy", "July 1, 2026", on(2026, 7, 1)},
            {"M/d/yyyy", "Wed, Jul 1 2026", on(2026, 7, 1)},
            {"M/d/yyyy", "2026-07-01", on(2026, 7, 1)},
            {"M/d/yyyy", "7/1", on(2026, 7, 1)},
            // Two-digit years: the nearest such year, at most twenty years ahead.
            {"M/d/yyyy", "7/1/26", on(2026, 7, 1)},
            {"M/d/yyyy", "7/1/46", on(2046, 7, 1)},
            {"M/d/yyyy", "7/1/47", on(1947, 7, 1)},
            // Both, in either order.
            {"M/d/yyyy h:mm AP", "7/1/2026 8:15 PM", on(2026, 7, 1, 20, 15, 0)},
            {"M/d/yyyy h:mm AP", "20:15 7/1/26", on(2026, 7, 1, 20, 15, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " <- " + c.typed);
        const Parts parts
                = QString::fromLatin1(c.format).contains(u'm') ? Parts::dateAndTime : Parts::date;
        const TypedDateReader::Result result = TypedDateReader::read(
                QString::fromUtf8(c.typed), before, parts, QString::fromLatin1(c.format), english);
        ASSERT_TRUE(result.value) << result.refusal.toStdString();
        EXPECT_EQ(*result.value, c.expected) << result.value->toString().toStdString();
        EXPECT_TRUE(result.refusal.isEmpty());
    }
}

// A text that cannot be read is refused with a line that quotes it and shows what can be typed.
TEST(TypedDateReader, RefusesWhatItCannotReadAndSaysHowToTypeIt)
{
    const struct
    {
        const char *format;
        const char *typed;
    } cases[] = {
            {"M/d/yyyy h:mm AP", "25:00"},
            {"M/d/yyyy h:mm AP", "10:75"},
            {"M/d/yyyy h:mm AP", "13:15 am"},
            {"M/d/yyyy h:mm AP", "2/30/2026"},
            {"M/d/yyyy h:mm AP", "tomorrow"},
            {"M/d/yyyy h:mm AP", "8:15 9:15"},
            {"M/d/yyyy h:mm AP", "7/1/202"},
            {"M/d/yyyy h:mm AP", "20.15"},
            {"M/d/yyyy", "20:15"},
            {"M/d/yyyy", "7"},
            {"M/d/yyyy", "  "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " <- " + c.typed);
        const QString format = QString::fromLatin1(c.format);
        const TypedDateReader::Result result = TypedDateReader::read(
                QString::fromLatin1(c.typed), before,
                format.contains(u'm') ? Parts::dateAndTime : Parts::date, format, english);
        EXPECT_FALSE(result.value);
        EXPECT_TRUE(result.refusal.contains(QString::fromLatin1(c.typed).simplified()))
                << result.refusal.toStdString();
        EXPECT_TRUE(result.refusal.contains(u"12/15/2026")) << result.refusal.toStdString();
    }
}
