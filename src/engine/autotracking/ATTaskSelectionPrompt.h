#pragma once

#include <memory>
#include <vector>

class ATTaskSelectionWindowControllerDelegate;
class Match;

// What the auto-tracking monitor needs of the task-selection prompt, the window that lets the
// user pick which of several matched tasks to track. The prompt's window derives from this; the
// monitor makes one through the factory it is given
// (AutoTrackingMonitor::setTaskSelectionPromptFactory) and knows nothing of widgets.
//
// The monitor sets the matches (ordered by their tasks' place in the tree), makes itself the
// delegate and calls showWindow(), which runs modally until the user answers. The answer goes to
// the delegate first; then the prompt closes itself. close() may be called more than once.
class ATTaskSelectionPrompt
{
public:
    virtual ~ATTaskSelectionPrompt() = default;

    const std::vector<std::shared_ptr<Match>> &matches() const { return m_matches; }
    // The window shows one row per match, in this order.
    virtual void setMatches(std::vector<std::shared_ptr<Match>> matches)
    {
        m_matches = std::move(matches);
    }
    ATTaskSelectionWindowControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(ATTaskSelectionWindowControllerDelegate *delegate) { m_delegate = delegate; }

    // Shows the prompt and runs it modally.
    virtual void showWindow() = 0;
    // Ends the modal run and closes the window.
    virtual void close() = 0;

private:
    std::vector<std::shared_ptr<Match>> m_matches;
    ATTaskSelectionWindowControllerDelegate *m_delegate = nullptr;
};
