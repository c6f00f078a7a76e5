#pragma once

#include "engine/autotracking/IntentType.h"

#include <memory>

class ATIntentWindowControllerDelegate;
class Match;
class Task;

// What the auto-tracking monitor needs of the intent prompt, the window that asks the user
// whether to start tracking a matched task or to pause the running auto-tracked session. The
// prompt's window derives from this; the monitor makes one through the factory it is given
// (AutoTrackingMonitor::setIntentPromptFactory) and knows nothing of widgets.
//
// The monitor sets the match, the task and the type, lets the prompt update its texts, makes
// itself the delegate and calls showWindow(), which runs modally until the user answers. The
// answer goes to the delegate first; then the prompt closes itself. The monitor may close a
// prompt it holds at any time, and close() may be called more than once.
class ATIntentPrompt
{
public:
    virtual ~ATIntentPrompt() = default;

    const std::shared_ptr<Match> &match() const { return m_match; }
    void setMatch(std::shared_ptr<Match> match) { m_match = std::move(match); }
    Task *task() const { return m_task; }
    virtual void setTask(Task *task) { m_task = task; }
    IntentType type() const { return m_type; }
    virtual void setType(IntentType type) { m_type = type; }
    ATIntentWindowControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(ATIntentWindowControllerDelegate *delegate) { m_delegate = delegate; }

    // The title and the action's label for the type and the match (nothing before the window
    // exists).
    virtual void updateTexts() = 0;
    // Shows the prompt and runs it modally.
    virtual void showWindow() = 0;
    // Ends the modal run and closes the window.
    virtual void close() = 0;

private:
    std::shared_ptr<Match> m_match;
    Task *m_task = nullptr;
    IntentType m_type = IntentType::start;
    ATIntentWindowControllerDelegate *m_delegate = nullptr;
};
