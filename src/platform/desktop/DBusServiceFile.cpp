#include "platform/desktop/DBusServiceFile.h"

#include "platform/FileErrors.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>

namespace platform {

namespace {

// The bus splits Exec as a shell would, after reading the line as a key file that has escapes of
// its own: a path in single quotes is one word, blanks and all, as long as it holds no quote and
// no backslash, which the two readings would take differently.
bool fitsInQuotes(const QString &text)
{
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar(0) || c == u'\'' || c == u'"' || c == u'\\')
            return false;
    }
    return true;
}

} // namespace

QString DBusServiceFile::userServiceDirectory()
{
    return paths::dataHome() + QStringLiteral("/dbus-1/services");
}

QString DBusServiceFile::userServiceFilePath(const QString &name)
{
    return userServiceDirectory() + u'/' + name + QStringLiteral(".service");
}

QByteArray DBusServiceFile::contents(const QString &name, const QString &program)
{
    // A line break would end the Exec line and start a line of the path's own making.
    if (!fitsInQuotes(program))
        return {};
    return QStringLiteral("[D-BUS Service]\nName=%1\nExec='%2'\n").arg(name, program).toUtf8();
}

DBusServiceFile::Outcome DBusServiceFile::ensure(const QString &name, const QString &program,
                                                 QString *error)
{
    const QByteArray wanted = contents(name, program);
    if (wanted.isEmpty()) {
        if (error)
            *error = QStringLiteral("the path %1 cannot stand in a service file").arg(program);
        return Outcome::failed;
    }
    const QString path = userServiceFilePath(name);
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == wanted)
        return Outcome::current;
    existing.close();

    if (!QDir().mkpath(userServiceDirectory())) {
        if (error)
            *error = QStringLiteral("cannot make the folder %1").arg(userServiceDirectory());
        return Outcome::failed;
    }
    // Written whole or not at all: the bus may read the file at any moment.
    if (const auto failure = writeFileWhole(path, wanted)) {
        if (error)
            *error = *failure;
        return Outcome::failed;
    }
    return Outcome::written;
}

} // namespace platform
