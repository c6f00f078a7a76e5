/*
 * Builds the base folders from environment variables, read afresh on each call, so a changed
 * environment shows in the next one. The XDG lookups fall back to folders below homeDirectory(),
 * and the application's own folders append its identifier to them. Nothing here creates a folder.
 */
#include "platform/Paths.h"

#include <QDir>

#include <unistd.h>

namespace platform::paths {

namespace {

// The XDG rules ignore unset, empty and relative values.
QString xdgDirectory(const char *variable, const QString &fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(homeDirectory() + u'/' + fallbackBelowHome);
}

QString identifier()
{
    return QString::fromUtf16(applicationIdentifier);
}

} // namespace

QString homeDirectory()
{
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : QDir::cleanPath(home);
}

QString dataHome()
{
    return xdgDirectory("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString configHome()
{
    return xdgDirectory("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString cacheHome()
{
    return xdgDirectory("XDG_CACHE_HOME", QStringLiteral(".cache"));
}

QString runtimeDirectory()
{
    const QString value = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    // The numeric user ID keeps the fallbacks of two users apart in a shared temporary folder:
    // user 1000 gets a name ending in "-1000".
    return QDir::tempPath() + QStringLiteral("/tikora-runtime-") + QString::number(getuid());
}

QString applicationSupportDirectory()
{
    return dataHome() + u'/' + identifier();
}

QString applicationConfigDirectory()
{
    return configHome() + u'/' + identifier();
}

} // namespace platform::paths
