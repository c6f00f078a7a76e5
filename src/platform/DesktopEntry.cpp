#include "platform/DesktopEntry.h"

#include "platform/DesktopEntryIndex.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

constexpr qint64 maximumEntrySize = 256 * 1024; // a desktop entry is a few kilobytes

// A value of type string with its escapes (\s, \n, \t, \r, \\) resolved.
QString unescapeString(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        default:
            out += next; // "\\" and anything unknown: the character itself
            break;
        }
    }
    return out;
}

// The first word of an Exec line: the program. The line's string escapes come first, then its
// quoting: inside double quotes a backslash makes the next '"', '`', '$' or '\\' literal, and
// "%%" is a literal '%' everywhere. Arguments and field codes (%f, %U...) follow the program
// and are not needed to know which program it is.
QString programOfExec(const QString &exec)
{
    const QString line = unescapeString(exec).trimmed();
    QString program;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"') {
            if (quoted)
                return program; // the closing quote ends the word
            quoted = true;
        } else if (quoted && c == u'\\' && i + 1 < line.size()) {
            program += line.at(++i);
        } else if (c == u'%' && i + 1 < line.size() && line.at(i + 1) == u'%') {
            program += u'%';
            ++i;
        } else if (!quoted && c.isSpace()) {
            break;
        } else {
            program += c;
        }
    }
    return quoted ? QString() : program; // an unclosed quote is no program
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString &path)
{
    QFile file(path);
    if (!path.endsWith(QStringLiteral(".desktop")) || file.size() > maximumEntrySize
        || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;

    bool inMainGroup = false;
    bool sawMainGroup = false;
    QString type, exec, tryExec;
    DesktopEntry entry;
    entry.m_path = QFileInfo(path).absoluteFilePath();
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == u"Type")
            type = value;
        else if (key == u"Name")
            entry.m_name = value;
        else if (key == u"Exec")
            exec = value;
        else if (key == u"TryExec")
            tryExec = value;
        else if (key == u"StartupWMClass")
            entry.m_startupWMClass = value;
        else if (key == u"Icon")
            entry.m_icon = value;
    }
    if (!sawMainGroup || type != QStringLiteral("Application"))
        return std::nullopt;
    entry.m_program = !exec.isEmpty() ? programOfExec(exec) : tryExec;
    return entry;
}

QStringList DesktopEntry::applicationDirectories()
{
    QStringList directories{paths::dataHome() + QStringLiteral("/applications")};
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : dataDirs.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            directories.append(QDir::cleanPath(dir) + QStringLiteral("/applications"));
    directories.removeDuplicates();
    return directories;
}

QString DesktopEntry::fileIdentifier(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString relative = QFileInfo(absolute).fileName();
    for (const QString &dir : applicationDirectories()) {
        if (absolute.startsWith(dir + u'/')) {
            relative = absolute.mid(dir.size() + 1);
            break;
        }
    }
    relative.replace(u'/', u'-');
    if (relative.endsWith(QStringLiteral(".desktop")))
        relative.chop(8);
    return relative;
}

std::optional<QString> DesktopEntry::applicationIdentifierForPath(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(QDir::cleanPath(path));
    if (!info.isFile())
        return std::nullopt;
    if (info.suffix() == QStringLiteral("desktop")) {
        if (!read(info.absoluteFilePath()))
            return std::nullopt;
        return fileIdentifier(info.absoluteFilePath());
    }
    if (!info.isExecutable())
        return std::nullopt;
    // An executable: the installed entry that starts it, from the index of every entry (reading
    // them all costs milliseconds, and auto-tracking asks often).
    return DesktopEntryIndex::shared().identifierForProgram(info.canonicalFilePath());
}

} // namespace platform
