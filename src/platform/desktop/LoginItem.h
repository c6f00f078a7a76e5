#pragma once

#include <QDBusConnection>
#include <QString>

// The contract between the application and its login-item launcher: how each derives the other's
// identifier (which is also its name on the session bus) and the "killLauncher" signal by which
// the running application tells a waiting launcher to quit.
namespace platform::login_item {

// The signal's address. Its one argument is the application's identifier.
inline constexpr char16_t signalPath[] = u"/LoginItem";
inline constexpr char16_t signalInterface[] = u"com.tikora.LoginItem";
inline constexpr char16_t killLauncherSignal[] = u"killLauncher";

// The launcher's identifier from the application's: the last dot-separated part of the
// application's identifier is dropped and "-launcher" appended ("com.tikora.macos" gives
// "com.tikora-launcher").
QString launcherIdentifier(const QString &applicationIdentifier);

// The application's identifier from the launcher's: the part after the last "-" is dropped, the
// rest joined with "." and ".macos" appended ("com.tikora-launcher" gives "com.tikora.macos").
QString mainAppIdentifier(const QString &launcherIdentifier);

// The application's executable name from the launcher's identifier: of its last dot-separated
// part, the dash-separated words but the last, capitalised and joined with a space
// ("com.tikora-launcher" gives "Tikora").
QString mainAppName(const QString &launcherIdentifier);

// Called by the application at launch, once it owns its own name on the bus: when a launcher is
// running (its name has an owner), emits "killLauncher" so that it quits. True when sent.
bool killLauncherIfRunning(const QDBusConnection &bus, const QString &applicationIdentifier);

// Emits "killLauncher" unconditionally. A launcher accepts it only from the owner of the
// application's name.
bool emitKillLauncher(const QDBusConnection &bus, const QString &applicationIdentifier);

} // namespace platform::login_item
