/*
 * Turns raw integers into the calendar's enums and fills in the defaults that come from the
 * application palette and translations.
 */
#include "ui/LumoCalendarDatePicker.h"

#include <QApplication>
#include <QPalette>

std::optional<LumoCalendarDatePicker::Mode> LumoCalendarDatePicker::modeFromRawValue(int rawValue)
{
    // The bounds mirror the enum: 2 gives range, 3 gives nullopt. A new mode needs a higher limit.
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return Mode(rawValue);
}

std::optional<LumoCalendarDatePicker::SelectionTarget>
LumoCalendarDatePicker::selectionTargetFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 1)
        return std::nullopt;
    return SelectionTarget(rawValue);
}

// The colours are copied here, so a later palette change leaves them as they are.
LumoCalendarDatePicker::LumoCalendarDatePicker(QWidget *parent)
    : QWidget(parent), dateTextColor(QApplication::palette().color(QPalette::Text)),
      todayDateTextColor(QApplication::palette().color(QPalette::Highlight)),
      dateStepperTextColor(QApplication::palette().color(QPalette::Text)),
      todayButtonTitle(tr("Today")), calendarWeekNumbersTitle(tr("CW"))
{ }
