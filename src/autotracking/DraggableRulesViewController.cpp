#include "autotracking/DraggableRulesViewController.h"

#include "autotracking/RuleOutlineView.h"
#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleSet.h"

#include <algorithm>

namespace {

bool isCombination(const RuleBase *element)
{
    return element && element->isKindOf(RuleCombination::entity());
}

bool contains(const std::vector<RuleBase *> &list, const RuleBase *element)
{
    return std::find(list.begin(), list.end(), element) != list.end();
}

} // namespace

void DraggableRulesViewController::viewDidLoad()
{
    BaseRulesViewController::viewDidLoad();
    _outlineView->beginDrag
            = [this](const std::vector<RuleBase *> &items) { return beginRuleDrag(items); };
    _outlineView->validateDrop = [this](const RuleOutlineView::DropTarget &target) {
        return validateRuleDrop(target.item, target.childIndex);
    };
    _outlineView->acceptDrop = [this](const RuleOutlineView::DropTarget &target) {
        return acceptRuleDrop(target.item, target.childIndex);
    };
    _outlineView->endDrag = [this] { endRuleDrag(); };
}

bool DraggableRulesViewController::beginRuleDrag(const std::vector<RuleBase *> &items)
{
    if (items.empty())
        return false;
    for (RuleBase *item : items) {
        if (!item || item->isDeleted())
            return false;
    }
    draggedTreeRules = items;
    return true;
}

void DraggableRulesViewController::endRuleDrag()
{
    draggedTreeRules.clear();
}

bool DraggableRulesViewController::validateRuleDrop(RuleBase *item, int) const
{
    const std::vector<RuleBase *> &dragged = draggedTreeRules;
    if (dragged.empty())
        return false;
    // A drag starts with a rule.
    if (!dragged.front()->isKindOf(Rule::entity()))
        return false;
    // All from one list.
    RuleBase *parent = dragged.front()->parent();
    for (RuleBase *element : dragged) {
        if (element->isDeleted() || element->parent() != parent)
            return false;
    }
    if (!item)
        return true;
    if (isCombination(item)) {
        const bool combinationDragged = std::any_of(dragged.begin(), dragged.end(), isCombination);
        return !combinationDragged && !contains(dragged, item);
    }
    // Onto a rule.
    return false;
}

bool DraggableRulesViewController::acceptRuleDrop(RuleBase *item, int childIndex)
{
    if (!ruleSet() || !validateRuleDrop(item, childIndex))
        return false;
    const std::vector<RuleBase *> dragged = draggedTreeRules;
    RuleBase *source = dragged.front()->parent();
    auto *target = isCombination(item) ? static_cast<RuleCombination *>(item) : nullptr;
    const auto siblingsOf = [this](RuleBase *list) {
        return list ? sortedChildren(static_cast<RuleCombination *>(list)) : topLevelElements();
    };

    int index = childIndex < 0 ? 0 : childIndex;
    const int count = int(dragged.size());
    if (source == target) {
        // Among the same siblings.
        if (dragged.back()->order() < childIndex)
            --index;
        const std::vector<RuleBase *> list = siblingsOf(source);
        std::vector<std::int16_t> before;
        for (RuleBase *d : dragged)
            before.push_back(d->order());
        for (std::size_t k = 0; k < list.size(); ++k) {
            RuleBase *e = list[k];
            const int position = int(k);
            int order = e->order();
            for (std::int16_t from : before) {
                if (from < position && position <= index)
                    --order;
                else if (index <= position && position < from)
                    ++order;
            }
            e->setOrder(std::int16_t(order));
        }
    } else {
        // The list left behind closes up.
        std::vector<RuleBase *> left = siblingsOf(source);
        left.erase(std::remove_if(left.begin(), left.end(),
                                  [&](RuleBase *e) { return contains(dragged, e); }),
                   left.end());
        for (std::size_t k = 0; k < left.size(); ++k)
            left[k]->setOrder(std::int16_t(k));
        // The list joined makes room.
        std::vector<RuleBase *> joined = siblingsOf(target);
        joined.erase(std::remove_if(joined.begin(), joined.end(),
                                    [&](RuleBase *e) { return contains(dragged, e); }),
                     joined.end());
        index = std::clamp(index, 0, int(joined.size()));
        for (std::size_t k = 0; k < joined.size(); ++k)
            joined[k]->setOrder(std::int16_t(int(k) < index ? int(k) : int(k) + count));
        for (RuleBase *element : dragged) {
            if (target) {
                element->setSet(nullptr);
                element->setParent(target);
            } else {
                element->setParent(nullptr);
                element->setSet(ruleSet());
            }
        }
    }
    for (int j = 0; j < count; ++j)
        dragged[std::size_t(j)]->setOrder(std::int16_t(index + j));
    reloadOutline();
    updateEmptyState();
    return true;
}
