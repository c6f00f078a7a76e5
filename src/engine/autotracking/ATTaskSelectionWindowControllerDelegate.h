#pragma once

#include <memory>

class ATTaskSelectionPrompt;
class Match;

// The answers of the task-selection prompt, given to its delegate (the auto-tracking monitor)
// before the prompt closes.
class ATTaskSelectionWindowControllerDelegate
{
public:
    virtual ~ATTaskSelectionWindowControllerDelegate() = default;

    // The user picked one of the prompt's matches.
    virtual void taskSelectionWindowControllerDidSelect(ATTaskSelectionPrompt &prompt,
                                                        const std::shared_ptr<Match> &chosen)
            = 0;
    // The user cancelled, or went to a task's rules instead.
    virtual void taskSelectionWindowControllerDidCancel(ATTaskSelectionPrompt &prompt) = 0;
};
