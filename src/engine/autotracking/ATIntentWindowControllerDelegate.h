#pragma once

class ATIntentPrompt;

// The answers of the intent prompt, given to its delegate (the auto-tracking monitor) before the
// prompt closes.
class ATIntentWindowControllerDelegate
{
public:
    virtual ~ATIntentWindowControllerDelegate() = default;

    // The user chose the prompt's action: start or pause, as its type says.
    virtual void intentWindowControllerDidPerformAction(ATIntentPrompt &prompt) = 0;
    // The user cancelled, or went to the task's rules instead.
    virtual void intentWindowControllerDidCancel(ATIntentPrompt &prompt) = 0;
};
