#pragma once

#include "platform/WeakRef.h"

class LumoSwitch;

// Told after every change of a switch's value, by the user or by code.
class LumoSwitchDelegate : public platform::WeakReferenceable
{
public:
    virtual void switchDidChange(LumoSwitch *control, bool on) = 0;
};
