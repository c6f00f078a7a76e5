#pragma once

#include "engine/desktop/ApplicationActivation.h"

#include <memory>

namespace platform {
class ActivationPolicy;
}

// The application's activation policy over the desktop's taskbar hints (platform's
// ActivationPolicy). Needs the GUI application object.
class DesktopApplicationActivation : public ApplicationActivation
{
public:
    // `initial` is the policy the application starts with.
    explicit DesktopApplicationActivation(Policy initial);
    ~DesktopApplicationActivation() override;

    void setActivationPolicy(Policy policy) override;
    void activateIgnoringOtherApps() override;

private:
    std::unique_ptr<platform::ActivationPolicy> m_policy;
};
