#pragma once

#include "platform/Date.h"

class CalendarDatePickerViewController;

// Told about the day the user picks in a calendar popover (the reports window). Picking is
// optional to follow: the default does nothing.
class CalendarDatePickerViewControllerDelegate
{
public:
    virtual ~CalendarDatePickerViewControllerDelegate() = default;

    virtual void calendarDatePicker(CalendarDatePickerViewController &datePicker,
                                    platform::Date didSelectDate)
    {
        (void)datePicker;
        (void)didSelectDate;
    }
};
