#pragma once

#include <QString>

namespace platform {

// The XDG autostart entry that starts a program when the user logs in:
// $XDG_CONFIG_HOME/autostart/<identifier>.desktop.
class AutostartEntry
{
public:
    // Where the entry of `identifier` lies.
    static QString path(const QString &identifier);
    static bool isInstalled(const QString &identifier);

    // Writes the entry (atomically) so that `executable`, an absolute path, starts at login under
    // the name `name`. False, with `error` set, for a path that cannot be written into an entry
    // or a file that cannot be written.
    static bool install(const QString &identifier, const QString &name, const QString &executable,
                        QString *error = nullptr);
    // Removes the entry; true also when there was none.
    static bool remove(const QString &identifier, QString *error = nullptr);

    // The Exec value that runs `executable` without arguments: quoted, with the desktop-entry
    // escapes, so that spaces, quotes, "$", "`", "\" and "%" in the path survive.
    static QString execValue(const QString &executable);

private:
    static bool isValidIdentifier(const QString &identifier);
};

} // namespace platform
