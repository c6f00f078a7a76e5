#pragma once

#include "autotracking/ATMActivityState.h"

// What the activity client asks of its owner (the auto-tracking monitor): whether auto-tracking
// is monitoring, and to evaluate the rules again after the states changed.
class WendroActivityClientDelegate
{
public:
    virtual ~WendroActivityClientDelegate() = default;

    virtual ATMActivityState activityState() const = 0;
    virtual void reevaluate() = 0;
};
