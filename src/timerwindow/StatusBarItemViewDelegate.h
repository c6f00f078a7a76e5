#pragma once

#include "platform/WeakRef.h"

// Receives the clicks of the status item's view: the item itself (the timer window opens or
// closes), its button (the timer starts or pauses), and its button while it shows a countdown to
// an automatic start (the countdown is aborted).
class StatusBarItemViewDelegate : public platform::WeakReferenceable
{
public:
    virtual void statusBarItemDidToggleStartPause() = 0;
    virtual void statusBarItemDidClick() = 0;
    virtual void statusBarItemDidAbortCountdown() = 0;
};
