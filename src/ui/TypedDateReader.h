#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// Reads a date, a time or both as a user types them into a date field, whatever the field
// shows: a time on the 24-hour clock ("20:15") in any locale, or on the 12-hour one ("8:15 pm",
// "8:15p", "8 pm"); a date in the order of the field's own format ("7/1/2026" where the field
// writes M/d/yyyy, "01.07.2026" where it writes dd.MM.yyyy), year first ("2026-07-01"), or with
// the month's name ("1 Jul 2026", "July 1, 2026"). Two-digit years fall in the hundred years
// around the field's current year; a date without a year keeps the current one. What the text
// leaves out (the date of a typed time, the time of a typed date) is taken from the field's
// current value.
class TypedDateReader
{
    Q_DECLARE_TR_FUNCTIONS(TypedDateReader)
public:
    // What the field holds.
    enum class Parts { date, dateAndTime };

    struct Result
    {
        std::optional<QDateTime> value;
        // Why the text was not taken, as the user is told; empty when it was.
        QString refusal;
    };

    // `displayFormat` is the field's display format (Qt's notation): it gives the order of day,
    // month and year, and whether its times are written with a full stop ("20.15").
    static Result read(const QString &text, const QDateTime &current, Parts parts,
                       const QString &displayFormat, const QLocale &locale = QLocale());
};
