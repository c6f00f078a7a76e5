#pragma once

#include "platform/WeakRef.h"

class RuleCellView;
class RuleCombinationCellView;

// Told when a rule row's remove button is clicked.
class RuleCellViewDelegate : public platform::WeakReferenceable
{
public:
    virtual void ruleCellViewDidClickRemove(RuleCellView *row) = 0;
};

// Told when a combination row's remove or add button is clicked.
class RuleCombinationCellViewDelegate : public platform::WeakReferenceable
{
public:
    virtual void ruleCombinationCellViewDidClickRemove(RuleCombinationCellView *row) = 0;
    virtual void ruleCombinationCellViewDidClickAdd(RuleCombinationCellView *row) = 0;
};
