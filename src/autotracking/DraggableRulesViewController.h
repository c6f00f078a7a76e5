#pragma once

#include "autotracking/BaseRulesViewController.h"

#include <vector>

// The rule editor with reordering by drag and drop: rules move among their siblings, into a
// combination, out of one, or from one combination to another. Combinations move by their rules
// only: a drag that starts with a combination is refused, and nothing is dropped onto a rule.
//
// Orders: a move among the same siblings renumbers the rules between the old and the new place
// (the dragged rules take the new place, the others close up). A move from one list to another
// closes the gap in the list the rules left and makes room for them in the one they join, so
// that orders always stay the positions shown.
class DraggableRulesViewController : public BaseRulesViewController
{
    Q_OBJECT
public:
    using BaseRulesViewController::BaseRulesViewController;

    // The elements of the drag under way, in drag order; empty between drags.
    std::vector<RuleBase *> draggedTreeRules;

    // Starts a drag of `items` (false, and nothing changes, when one is not an element).
    bool beginRuleDrag(const std::vector<RuleBase *> &items);
    // Whether the dragged elements may go onto `item` (none: the top level) at `childIndex`.
    bool validateRuleDrop(RuleBase *item, int childIndex) const;
    // Carries the drop out; true when it was.
    bool acceptRuleDrop(RuleBase *item, int childIndex);
    void endRuleDrag();

protected:
    void viewDidLoad() override;
};
