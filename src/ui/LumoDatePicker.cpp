/*
 * Adapts a date and time field to the locale's short formats, with its own handling of Return and
 * Escape. The default format is built from two ICU patterns, one for the date and one for the
 * time, each translated letter run by letter run into Qt's display format. Return takes the typed
 * value before the hook runs. applyLook() sets colours and opacity, at construction and after each
 * change of the enabled state.
 */
#include "ui/LumoDatePicker.h"

#include "platform/DateFormatter.h"
#include "ui/Palette.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLocale>

#include <algorithm>

LumoDatePicker::LumoDatePicker(QWidget *parent)
    : DateTimeField(parent), m_opacity(new QGraphicsOpacityEffect(this))
{
    // The short date and time: a session may have begun yesterday.
    setDisplayFormat(dateTimeFormat());
    setTimeSpec(Qt::LocalTime);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setFrame(false);
    // The widget takes ownership of the effect; m_opacity remains as a plain pointer for
    // applyLook() and alpha().
    setGraphicsEffect(m_opacity);
    applyLook();
}

namespace {
using Style = platform::DateFormatter::Style;

QString icuPattern(Style dateStyle, Style timeStyle)
{
    return platform::DateFormatter(dateStyle, timeStyle, false, platform::TimeZone::current(),
                                   platform::Locale::current())
            .pattern();
}

QString quotedLiteral(const QString &text)
{
    // Quotes inside are doubled, so the text stays one literal: o'clock becomes 'o''clock'.
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
} // namespace

QString LumoDatePicker::displayFormatFromPattern(const QString &pattern)
{
    // Traced on two patterns: "d.M.yy" becomes "d.M.yyyy", and "h:mm a" becomes "h:mm AP".
    QString format;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // A quoted literal; two quotes stand for one.
            QString literal;
            qsizetype j = i + 1;
            // Two quotes outside a literal mean one quote character, which Qt's format writes the
            // same way.
            if (j < n && pattern.at(j) == QLatin1Char('\'')) {
                format += QLatin1String("''");
                i = j + 1;
                continue;
            }
            while (j < n) {
                if (pattern.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && pattern.at(j + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += pattern.at(j++);
            }
            format += quotedLiteral(literal);
            // Steps over the closing quote. An unclosed literal ends with j at n, so i becomes n +
            // 1 and the outer loop still stops.
            i = j + 1;
            continue;
        }
        // Only ASCII letters are pattern fields; the rest is copied as it stands, which also keeps
        // toLatin1() below to plain letters.
        if (c.unicode() >= 128 || !c.isLetter()) {
            format += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && pattern.at(j) == c)
            ++j;
        const qsizetype run = j - i;
        i = j;
        switch (c.toLatin1()) {
        case 'y':
        case 'Y':
        case 'u':
            format += QLatin1String("yyyy");
            break;
        case 'M':
        case 'L':
            // Capped at four, Qt's longest month field: MMMMM becomes MMMM.
            format += QString(std::min<qsizetype>(run, 4), QLatin1Char('M'));
            break;
        case 'd':
            format += run >= 2 ? QLatin1String("dd") : QLatin1String("d");
            break;
        case 'E':
        case 'c':
        case 'e':
            format += run >= 4 ? QLatin1String("dddd") : QLatin1String("ddd");
            break;
        case 'H':
        case 'k':
            format += run >= 2 ? QLatin1String("HH") : QLatin1String("H");
            break;
        case 'h':
        case 'K':
            format += run >= 2 ? QLatin1String("hh") : QLatin1String("h");
            break;
        case 'm':
            format += run >= 2 ? QLatin1String("mm") : QLatin1String("m");
            break;
        case 's':
            format += run >= 2 ? QLatin1String("ss") : QLatin1String("s");
            break;
        case 'a':
        case 'b':
        case 'B':
            format += QLatin1String("AP");
            break;
        default:
            // Eras, zones, quarters and the like have no field here.
            break;
        }
    }
    // A dropped field can leave its space behind: "h:mm z" comes out of the loop as "h:mm " with a
    // trailing space.
    return format.trimmed();
}

QString LumoDatePicker::dateFormat()
{
    return displayFormatFromPattern(icuPattern(Style::Short, Style::None));
}

QString LumoDatePicker::timeFormat()
{
    return displayFormatFromPattern(icuPattern(Style::None, Style::Short));
}

QString LumoDatePicker::dateTimeFormat()
{
    return dateFormat() + QLatin1Char(' ') + timeFormat();
}

platform::Date LumoDatePicker::dateValue() const
{
    return platform::Date::fromQDateTime(dateTime());
}

void LumoDatePicker::setDateValue(platform::Date date)
{
    // Holds back the field's own signals until the function returns.
    const QSignalBlocker blocker(this);
    setDateTime(date.toLocalQDateTime());
}

double LumoDatePicker::alpha() const
{
    return m_opacity->opacity();
}

void LumoDatePicker::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && onEnterPressed) {
        // Accepted even if the typed value is then refused, so the key does not travel on to the
        // parent.
        event->accept();
        if (takeTypedValue())
            onEnterPressed();
        return;
    }
    // While something is being typed, Escape goes to the base field instead; ignoring the event
    // makes Qt offer it to the parent.
    if (key == Qt::Key_Escape && !isTyping()) {
        event->ignore();
        return;
    }
    DateTimeField::keyPressEvent(event);
}

void LumoDatePicker::changeEvent(QEvent *event)
{
    DateTimeField::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyLook();
}

void LumoDatePicker::applyLook()
{
    // Starts from the current palette, so the other roles stay. setPalette() causes a palette
    // change event, not an enabled change, so changeEvent() does not come back here.
    QPalette colours = palette();
    colours.setColor(QPalette::Text, Palette::paletteLabel());
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    m_opacity->setOpacity(isEnabled() ? 1.0 : 0.5);
}
