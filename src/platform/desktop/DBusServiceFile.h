#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// A session service file in the user's own service folder ($XDG_DATA_HOME/dbus-1/services), the
// one the session bus reads after the system's folders have been searched for nothing better:
// with it the bus starts a program of the user's on the first call to its name, with no install
// step. The bus reads a new or changed file when a call asks for the name.
class DBusServiceFile
{
public:
    enum class Outcome {
        current, // the file was there, naming that program
        written, // the file was missing or named something else, and now names the program
        failed,  // the file could not be written (see the error), or the program's path cannot
                 // stand in one
    };

    static QString userServiceDirectory();
    // The file of `name` in the user's service folder.
    static QString userServiceFilePath(const QString &name);

    // The file's text for `name` started as `program` (an absolute path), or nothing when the
    // path cannot be written into a service file safely (a line break, a quote or a backslash in
    // it).
    static QByteArray contents(const QString &name, const QString &program);

    // Writes the file of `name` so that it starts `program`, unless it does already.
    static Outcome ensure(const QString &name, const QString &program, QString *error = nullptr);
};

} // namespace platform
