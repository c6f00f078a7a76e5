#pragma once

// The application's place on the desktop as the Dock icon manager changes it: regular (its
// windows are listed in the taskbar and the window switcher) or accessory (it lives in the tray,
// its windows skipped by them), and bringing it to the front. The desktop binding is
// DesktopApplicationActivation; tests put a recorder in its place.
class ApplicationActivation
{
public:
    enum class Policy { regular, accessory };

    virtual ~ApplicationActivation() = default;
    virtual void setActivationPolicy(Policy policy) = 0;
    // Brings the application forward, whatever application is in front.
    virtual void activateIgnoringOtherApps() = 0;
};
