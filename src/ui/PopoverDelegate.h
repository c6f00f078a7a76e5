#pragma once

#include <optional>

class Popover;

// Told of a popover's showing and closing. `closeReason` is a PopoverCloseReason as an integer,
// or none for a plain close; other integers are possible and mean a plain close too.
class PopoverDelegate
{
public:
    virtual ~PopoverDelegate() = default;
    virtual void popoverWillShow(Popover *) { }
    virtual void popoverDidShow(Popover *) { }
    // Asked before the popover closes; false keeps it open.
    virtual bool popoverShouldClose(Popover *, std::optional<int> /*closeReason*/) { return true; }
    virtual void popoverWillClose(Popover *, std::optional<int> /*closeReason*/) { }
    virtual void popoverDidClose(Popover *) { }
    virtual bool popoverShouldDetach(Popover *) { return false; }
};
