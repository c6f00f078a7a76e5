#pragma once

#include "platform/Date.h"

// Told once when the user has been idle past the tracker's timeout.
class UserInputTrackerDelegate
{
public:
    virtual ~UserInputTrackerDelegate() = default;
    // `lastActivity`: when the user's last input was seen.
    virtual void userInputTrackerDidDetectIdle(platform::Date lastActivity) = 0;
};
