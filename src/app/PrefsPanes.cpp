/*
 * Keeps one factory per pane in a table indexed by the Pane enumerator and builds the window's
 * panes from it. The built-in factories are filled in on first use; registerPane replaces single
 * entries, and tabViewItems calls what the table holds at that moment.
 */
#include "app/PrefsPanes.h"

#include "app/GeneralPrefsViewController.h"
#include "app/IntegrationsViewController.h"
#include "app/NotificationPrefsViewController.h"
#include "app/ShortcutsPrefsViewController.h"
#include "app/TrackingPrefsViewController.h"
#include "autotracking/AutoTrackingPrefsViewController.h"
#include "exchange/BackupPrefsViewController.h"

#include <array>

namespace {

// Counted from the last enumerator: integrations is 6, so there are 7 places. A pane added after
// it must take its place here.
constexpr std::size_t paneCount = std::size_t(PrefsPanes::Pane::integrations) + 1;

// A function-local static is filled before its first caller gets it, so an early registerPane
// cannot be overwritten by the built-in factories later.
std::array<PrefsPanes::Factory, paneCount> &factories()
{
    static std::array<PrefsPanes::Factory, paneCount> all = [] {
        std::array<PrefsPanes::Factory, paneCount> builtIn;
        builtIn[std::size_t(PrefsPanes::Pane::general)]
                = [] { return (new GeneralPrefsViewController)->tabViewItem(); };
        builtIn[std::size_t(PrefsPanes::Pane::tracking)]
                = [] { return (new TrackingPrefsViewController)->tabViewItem(); };
        builtIn[std::size_t(PrefsPanes::Pane::autoTracking)]
                = [] { return (new AutoTrackingPrefsViewController)->tabViewItem(); };
        builtIn[std::size_t(PrefsPanes::Pane::shortcuts)]
                = [] { return (new ShortcutsPrefsViewController)->tabViewItem(); };
        builtIn[std::size_t(PrefsPanes::Pane::notifications)]
                = [] { return (new NotificationPrefsViewController)->tabViewItem(); };
        builtIn[std::size_t(PrefsPanes::Pane::backup)]
                = [] { return (new BackupPrefsViewController)->tabViewItem(); };
        builtIn[std::size_t(PrefsPanes::Pane::integrations)]
                = [] { return (new IntegrationsViewController)->tabViewItem(); };
        return builtIn;
    }();
    return all;
}

} // namespace

void PrefsPanes::registerPane(Pane pane, Factory factory)
{
    factories()[std::size_t(pane)] = std::move(factory);
}

std::vector<TabViewItem> PrefsPanes::tabViewItems()
{
    std::vector<TabViewItem> items;
    for (const Factory &factory : factories()) {
        // Calling an empty std::function would throw, so a pane registered without a factory is
        // skipped.
        if (factory)
            items.push_back(factory());
    }
    return items;
}
