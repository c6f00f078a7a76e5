#include "platform/desktop/AutostartEntry.h"

#include "platform/FileErrors.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace platform {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("platform::AutostartEntry", text);
}

// A value of type string: a backslash and the control characters that a key file can carry are
// written as escapes.
QString escapeString(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

bool hasControlCharacter(const QString &value)
{
    return std::any_of(value.cbegin(), value.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

QString AutostartEntry::path(const QString &identifier)
{
    return paths::configHome() + QStringLiteral("/autostart/") + identifier
            + QStringLiteral(".desktop");
}

bool AutostartEntry::isValidIdentifier(const QString &identifier)
{
    if (identifier.isEmpty() || identifier.startsWith(u'.') || identifier.startsWith(u'-'))
        return false;
    return std::all_of(identifier.cbegin(), identifier.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                || c == u'.' || c == u'-' || c == u'_';
    });
}

bool AutostartEntry::isInstalled(const QString &identifier)
{
    return isValidIdentifier(identifier) && QFile::exists(path(identifier));
}

QString AutostartEntry::execValue(const QString &executable)
{
    // Quoting rule: inside double quotes, '"', '`', '$' and '\' take a backslash. Field codes:
    // a literal '%' is "%%". Then the string escapes of the key file double every backslash.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : executable) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    return escapeString(quoted);
}

bool AutostartEntry::install(const QString &identifier, const QString &name,
                             const QString &executable, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!isValidIdentifier(identifier))
        return fail(tr("\"%1\" cannot name an autostart entry.").arg(identifier));
    if (!QDir::isAbsolutePath(executable))
        return fail(tr("The program to start at login needs an absolute path: %1").arg(executable));
    // A line break would end the Exec line early and turn the rest of the path into other keys.
    if (hasControlCharacter(executable) || hasControlCharacter(name))
        return fail(tr("The program's path holds control characters: %1").arg(executable));

    const QString target = path(identifier);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return fail(tr("The folder %1 cannot be created.").arg(QFileInfo(target).absolutePath()));

    const QString content = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=%1\n"
                                           "Exec=%2\n"
                                           "Terminal=false\n"
                                           "NoDisplay=true\n"
                                           "X-GNOME-Autostart-enabled=true\n")
                                    .arg(escapeString(name), execValue(executable));
    if (const auto failure = writeFileWhole(target, content.toUtf8()))
        return fail(tr("The autostart entry %1 cannot be written: %2").arg(target, *failure));
    return true;
}

bool AutostartEntry::remove(const QString &identifier, QString *error)
{
    if (!isValidIdentifier(identifier)) {
        if (error)
            *error = tr("\"%1\" cannot name an autostart entry.").arg(identifier);
        return false;
    }
    QFile file(path(identifier));
    if (!file.exists() || file.remove())
        return true;
    if (error)
        *error = tr("The autostart entry %1 cannot be removed: %2")
                         .arg(file.fileName(), file.errorString());
    return false;
}

} // namespace platform
