#pragma once

#include "engine/desktop/DockIconMode.h"
#include "platform/Clock.h"
#include "platform/ObservationToken.h"

#include <QObject>

class ApplicationActivation;
class DockIconManagerDelegate;

// Turns the preference hideDockIcon into the application's activation policy. A change of the
// preference is applied 0.3 s later, and a further change within that time replaces it, so a
// quick series of toggles applies only the last value. Every applied change brings the
// application to the front afterwards. Main thread only.
class DockIconManager
{
public:
    static constexpr double changeDelay = 0.3;

    // With hideDockIcon off, shows the icon at once; with it on, leaves the policy the
    // application started with.
    DockIconManager(DockIconManagerDelegate *delegate, ApplicationActivation &activation);
    ~DockIconManager();
    DockIconManager(const DockIconManager &) = delete;
    DockIconManager &operator=(const DockIconManager &) = delete;

    DockIconManagerDelegate *delegate() const { return m_delegate; }
    DockIconMode mode() const { return m_mode; }
    // A change is waiting for its delay.
    bool hasPendingChange() const { return m_timer.isActive(); }

private:
    void scheduleChange();
    void apply(DockIconMode mode);

    DockIconManagerDelegate *m_delegate;
    ApplicationActivation &m_activation;
    DockIconMode m_mode = DockIconMode::hideDockIcon;
    platform::Timer m_timer;
    platform::ObservationToken m_observation;
    QObject m_queue; // receiver of the queued activation; pending ones go with it
};
