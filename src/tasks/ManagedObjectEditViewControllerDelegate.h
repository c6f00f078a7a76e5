#pragma once

#include "platform/ErrorPresentation.h"

class ManagedObjectEditViewController;

// Told what became of an edit form: saved, cancelled, or a save that failed (the form stays
// open with its edits; nothing was saved). Every method is optional.
class ManagedObjectEditViewControllerDelegate
{
public:
    virtual ~ManagedObjectEditViewControllerDelegate() = default;
    virtual void editViewControllerDidSave(ManagedObjectEditViewController *) { }
    virtual void editViewControllerDidCancel(ManagedObjectEditViewController *) { }
    virtual void editViewControllerDidFailToSave(ManagedObjectEditViewController *,
                                                 const platform::ErrorReport &)
    { }
};
