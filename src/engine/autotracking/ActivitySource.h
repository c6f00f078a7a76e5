#pragma once

#include "activityservice/shared/AppState.h"

#include <QHash>
#include <QString>

#include <optional>

class WendroActivityClientDelegate;

// Where auto-tracking gets the states of the user's applications from. The activity client is the
// real source, over the session bus; a test gives the monitor a source of its own that it feeds
// directly. A source keeps the states by bundle identifier with the frontmost application, and
// asks its delegate to evaluate the rules again after each update while the delegate is
// monitoring.
class ActivitySource
{
public:
    virtual ~ActivitySource() = default;

    // Whether the source wants to be connected (false again once its connection turned out
    // unusable; connect() then tries anew).
    virtual bool connected() const = 0;
    virtual void setDelegate(WendroActivityClientDelegate *delegate) = 0;
    virtual const QHash<QString, AppState> &apps() const = 0;
    virtual const std::optional<QString> &frontAppBundleId() const = 0;

    // Connects and starts monitoring.
    virtual void connect() = 0;
    // Lets go: no states are known afterwards.
    virtual void disconnect() = 0;
    virtual void startMonitoring() = 0;
    virtual void stopMonitoring() = 0;
};
