#include "engine/desktop/DockIconManager.h"

#include "engine/PrefsManager.h"
#include "engine/desktop/ApplicationActivation.h"

DockIconManager::DockIconManager(DockIconManagerDelegate *delegate,
                                 ApplicationActivation &activation)
    : m_delegate(delegate), m_activation(activation)
{
    m_observation
            = platform::observe(PrefsManager::shared(), "hideDockIcon",
                                [this](const platform::ObservedChange &) { scheduleChange(); });
    if (!PrefsManager::shared().hideDockIcon())
        apply(DockIconMode::showDockIcon);
}

DockIconManager::~DockIconManager() = default;

void DockIconManager::scheduleChange()
{
    const bool hide = PrefsManager::shared().hideDockIcon();
    m_timer.start(changeDelay, false, [this, hide] {
        apply(hide ? DockIconMode::hideDockIcon : DockIconMode::showDockIcon);
    });
}

void DockIconManager::apply(DockIconMode mode)
{
    m_mode = mode;
    m_activation.setActivationPolicy(mode == DockIconMode::hideDockIcon
                                             ? ApplicationActivation::Policy::accessory
                                             : ApplicationActivation::Policy::regular);
    // After the policy change has gone through, so that the application stays in front.
    QMetaObject::invokeMethod(
            &m_queue, [this] { m_activation.activateIgnoringOtherApps(); }, Qt::QueuedConnection);
}
