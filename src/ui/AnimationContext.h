#pragma once

#include "ui/MediaTimingFunction.h"

#include <functional>

// The settings of a group of animated changes: controls that change a value "animated" take the
// duration and pacing of the innermost group that runs them, so that one caller decides how a
// whole set of changes moves (the rows' seconds, the rules button's width). Outside any group
// the defaults apply. Main thread only.
class AnimationContext
{
public:
    static constexpr double defaultDuration = 0.25;

    double duration = defaultDuration;
    MediaTimingFunction timingFunction = MediaTimingFunction::defaultTiming();

    // Runs `changes` inside a new group; the group's settings are what `changes` leaves in the
    // context it is handed before it makes its animated changes.
    static void runAnimationGroup(const std::function<void(AnimationContext &)> &changes);
    // The innermost running group, or the defaults outside any group.
    static const AnimationContext &current();
};
