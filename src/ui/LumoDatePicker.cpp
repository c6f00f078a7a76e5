#include "ui/LumoDatePicker.h"

#include "ui/Palette.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLocale>

LumoDatePicker::LumoDatePicker(QWidget *parent)
    : QDateTimeEdit(parent), m_opacity(new QGraphicsOpacityEffect(this))
{
    // The locale's short date and time: a session may have begun yesterday.
    const QLocale locale;
    setDisplayFormat(locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
                     + locale.timeFormat(QLocale::ShortFormat));
    setTimeSpec(Qt::LocalTime);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setFrame(false);
    setGraphicsEffect(m_opacity);
    applyLook();
}

platform::Date LumoDatePicker::dateValue() const
{
    return platform::Date::fromQDateTime(dateTime());
}

void LumoDatePicker::setDateValue(platform::Date date)
{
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
        event->accept();
        onEnterPressed();
        return;
    }
    if (key == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

void LumoDatePicker::changeEvent(QEvent *event)
{
    QDateTimeEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyLook();
}

void LumoDatePicker::applyLook()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Text, Palette::paletteLabel());
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    m_opacity->setOpacity(isEnabled() ? 1.0 : 0.5);
}
