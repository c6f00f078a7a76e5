#pragma once

#include "ui/TabViewItem.h"

#include <functional>
#include <vector>

// The panes of the preferences window, in the window's order: General, Tracking, Auto-tracking,
// Shortcuts, Notifications, Backup, Integrations. Each pane's area registers how to make it;
// tabViewItems() makes a fresh pane for every registered place, in that order, for a new window.
class PrefsPanes
{
public:
    enum class Pane {
        general,
        tracking,
        autoTracking,
        shortcuts,
        notifications,
        backup,
        integrations
    };
    using Factory = std::function<TabViewItem()>;

    // Makes `pane` with `factory` from now on; an empty factory leaves its place out.
    static void registerPane(Pane pane, Factory factory);
    // A new pane for each registered place, in the window's order. The window that receives
    // them takes the panes.
    static std::vector<TabViewItem> tabViewItems();
};
