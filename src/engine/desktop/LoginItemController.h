#pragma once

#include "platform/ObservationToken.h"

#include <QString>

class PrefsManager;

// Starts Tikora at login when the preference "Prefs.launchAtLogin" says so: each change of the
// preference writes or removes the autostart entry of the login launcher (TikoraLauncher, which
// lies next to the application's executable). Nothing happens at creation: only changes count.
// When the entry cannot be written or removed, the error is presented and the preference goes
// back to what is really in place, so that the setting never claims what does not happen.
class LoginItemController
{
public:
    static constexpr char16_t launcherExecutableName[] = u"TikoraLauncher";
    static constexpr char errorDomain[] = "WDLoginItemErrorDomain";

    // `applicationDirectory` is where the launcher is looked for; by default the folder of the
    // running executable.
    explicit LoginItemController(const QString &applicationDirectory = QString());
    ~LoginItemController();
    LoginItemController(const LoginItemController &) = delete;
    LoginItemController &operator=(const LoginItemController &) = delete;

    // The launcher's identifier, which names its autostart entry ("com.tikora-launcher").
    static QString launcherIdentifier();
    // The launcher next to the application: an absolute path, whether or not it exists.
    QString launcherPath() const;

    // Writes (true) or removes (false) the autostart entry; false with `error` set when that
    // fails, a missing or non-executable launcher included.
    bool setEnabled(bool enabled, QString *error = nullptr) const;
    static bool isEnabled();

private:
    void apply(bool enabled);

    QString m_applicationDirectory;
    platform::ObservationToken m_token;
    bool m_reverting = false;
};
