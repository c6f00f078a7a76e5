#pragma once

#include "model/SessionGroup.h"
#include "platform/Date.h"

#include <cstdint>
#include <memory>
#include <vector>

// One report bucket: a day, or a month in the monthly chart. The report code creates it with no
// groups, zero totals and the bucket's start as `date`, and fills it.
class SessionSet
{
public:
    std::vector<std::shared_ptr<SessionGroup>> groups; // one per task with sessions in the bucket
    double duration = 0.0;                             // sum of the groups' durations
    platform::Date date;                               // start of the bucket
    std::int64_t sessionCount = 0;                     // sessions (with a task) in the bucket
    double rate = 0.0;                                 // sum of the groups' rates
};
