#pragma once

#include "engine/autotracking/ATMActivityState.h"

#include <QString>

// What the activity client asks of its owner (the auto-tracking monitor): whether auto-tracking
// is monitoring, and to evaluate the rules again after the states changed; and what it tells it
// when the service cannot be reached at all.
class WendroActivityClientDelegate
{
public:
    virtual ~WendroActivityClientDelegate() = default;

    virtual ATMActivityState activityState() const = 0;
    virtual void reevaluate() = 0;
    // The connection turned out unusable (no bus, or the service cannot be started); `reason`
    // says why, as the bus put it. The client is no longer connected.
    virtual void activityServiceUnreachable(const QString &reason) { (void)reason; }
};
