#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// An application's desktop entry (a ".desktop" file as freedesktop.org defines it), read
// only: the identity of an installed application on Linux, which stands where an application
// bundle and its bundle identifier stand elsewhere. Nothing here ever runs an application.
class DesktopEntry
{
public:
    // The entry in `path`, when that file is a readable desktop entry of an application.
    static std::optional<DesktopEntry> read(const QString &path);

    // The identifier of the application at `path`: a desktop entry's file ID, or for an
    // executable the ID of the installed entry that starts it. Nothing for anything else
    // (a folder, a document, a file that is not a desktop entry, an unknown executable).
    static std::optional<QString> applicationIdentifierForPath(const QString &path);

    // The folders desktop entries are installed in, most important first:
    // $XDG_DATA_HOME/applications, then applications/ of each $XDG_DATA_DIRS folder.
    static QStringList applicationDirectories();

    // The file ID of the entry at `path`: its path below an applications folder with "/" turned
    // into "-", or its file name, without ".desktop".
    static QString fileIdentifier(const QString &path);

    const QString &path() const { return m_path; }
    const QString &name() const { return m_name; }
    // The program that Exec (or TryExec) names, without arguments or field codes.
    const QString &program() const { return m_program; }
    const QString &startupWMClass() const { return m_startupWMClass; }
    // The Icon key: an icon theme's name or an absolute path of a picture.
    const QString &icon() const { return m_icon; }

private:
    QString m_path;
    QString m_name;
    QString m_program;
    QString m_startupWMClass;
    QString m_icon;
};

} // namespace platform
