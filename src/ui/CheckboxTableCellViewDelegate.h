#pragma once

#include "platform/WeakRef.h"

class CheckboxTableCellView;

// Told when the checkbox of a CheckboxTableCellView is clicked.
class CheckboxTableCellViewDelegate : public platform::WeakReferenceable
{
public:
    virtual void checkboxCellDidClick(CheckboxTableCellView *cell) = 0;
};
