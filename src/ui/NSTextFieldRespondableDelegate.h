#pragma once

#include "platform/WeakRef.h"

class NSTextFieldRespondable;

// Told when a NSTextFieldRespondable takes the keyboard focus, that is when editing begins.
class NSTextFieldRespondableDelegate : public platform::WeakReferenceable
{
public:
    virtual void textFieldBecomeFirstResponderWithTextField(NSTextFieldRespondable *textField) = 0;
};
