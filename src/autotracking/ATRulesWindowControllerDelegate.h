#pragma once

#include "platform/WeakRef.h"

class ATRulesWindowController;

// Told when a rules window closes, whichever way; the owner lets its controller go.
class ATRulesWindowControllerDelegate : public platform::WeakReferenceable
{
public:
    virtual void rulesWindowControllerWillClose(ATRulesWindowController *controller) = 0;
};
