#pragma once

#include <optional>

// Whether the application shows in the taskbar and the window switcher.
enum class DockIconMode : int { showDockIcon = 0, hideDockIcon = 1 };

// 0 and 1 only.
inline std::optional<DockIconMode> dockIconModeFromRawValue(int rawValue)
{
    if (rawValue != 0 && rawValue != 1)
        return std::nullopt;
    return static_cast<DockIconMode>(rawValue);
}
