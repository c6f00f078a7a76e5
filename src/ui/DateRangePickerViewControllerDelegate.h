#pragma once

#include "ui/DateRange.h"

// Told of every range the user settles on in a DateRangePickerViewController, once per change.
class DateRangePickerViewControllerDelegate
{
public:
    virtual ~DateRangePickerViewControllerDelegate() = default;
    virtual void dateRangePickerDidSelectRange(const DateRange &range) = 0;
};
