#pragma once

// Adopted by the application delegate, which owns the Dock icon manager. The manager calls
// nothing on it.
class DockIconManagerDelegate
{
public:
    virtual ~DockIconManagerDelegate() = default;
};
