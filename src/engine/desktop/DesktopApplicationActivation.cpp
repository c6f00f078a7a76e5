#include "engine/desktop/DesktopApplicationActivation.h"

#include "platform/desktop/ActivationPolicy.h"

namespace {

platform::ActivationPolicy::Policy desktopPolicy(ApplicationActivation::Policy policy)
{
    return policy == ApplicationActivation::Policy::accessory
            ? platform::ActivationPolicy::Policy::Accessory
            : platform::ActivationPolicy::Policy::Regular;
}

} // namespace

DesktopApplicationActivation::DesktopApplicationActivation(Policy initial)
    : m_policy(std::make_unique<platform::ActivationPolicy>(desktopPolicy(initial)))
{ }

DesktopApplicationActivation::~DesktopApplicationActivation() = default;

void DesktopApplicationActivation::setActivationPolicy(Policy policy)
{
    m_policy->setPolicy(desktopPolicy(policy));
}

void DesktopApplicationActivation::activateIgnoringOtherApps()
{
    m_policy->activate();
}
