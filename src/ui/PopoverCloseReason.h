#pragma once

// Why a popover closes, as its delegate hears it before the popover goes. A close that names no
// reason (a Done button, Return in a field) is a plain close: forms save on it.
enum class PopoverCloseReason : int {
    // The user took the popover back: Escape. Forms throw their edits away.
    cancelled = 1,
    // The popover was dismissed by a click outside it. Forms save what they edit and throw
    // away what they were about to create.
    dismissedOutside = 2,
};
