#pragma once

#include "platform/Date.h"

// A span of time from `from` to `to`, both included: what the date-range popover hands to the
// reports window, which reports over it. A plain value, replaced whole.
struct DateRange
{
    platform::Date from;
    platform::Date to;

    friend bool operator==(const DateRange &, const DateRange &) = default;
};
