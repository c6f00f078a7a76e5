#pragma once

#include "platform/Date.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

// The settings of a calendar control, placeable in a layout: colours, flags, titles, limits and
// mode. It draws nothing of its own and reacts to no input; the calendar that reports use is
// GraphicalDatePicker.
class LumoCalendarDatePicker : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { singleDate = 0, week = 1, range = 2 };
    enum class SelectionTarget { from = 0, to = 1 };
    static std::optional<Mode> modeFromRawValue(int rawValue);
    static std::optional<SelectionTarget> selectionTargetFromRawValue(int rawValue);

    explicit LumoCalendarDatePicker(QWidget *parent = nullptr);

    std::optional<QString> calendar;
    std::optional<QString> locale;
    std::optional<QString> timeZone;
    std::optional<platform::Date> minDate;
    std::optional<platform::Date> maxDate;
    Mode mode = Mode::singleDate;
    std::optional<platform::Date> selectedDate;
    std::optional<std::pair<platform::Date, platform::Date>> selectedDateRange;
    SelectionTarget selectionTarget = SelectionTarget::from;
    QColor dateTextColor;
    bool showDateMouseHover = true;
    QColor dateHoverBackgroundColor = Qt::lightGray;
    QColor selectedBackgroundColor = Qt::blue;
    QColor selectedTextColor = Qt::white;
    bool isTodayDateHighlighted = true;
    QColor todayDateTextColor;
    bool showDateStepper = true;
    QColor dateStepperTextColor;
    bool showTodayButton = true;
    QString todayButtonTitle;
    bool showWeekNames = true;
    QColor weekNamesTextColor = Qt::lightGray;
    bool showCalendarWeekNumbers = true;
    QString calendarWeekNumbersTitle;
    QColor calendarWeekNumbersTextColor = Qt::lightGray;
    QColor edgeDatesTextColor = Qt::lightGray;
    QColor inactiveDatesTextColor = Qt::lightGray;
};
