#include "platform/DesktopEntryIndex.h"

#include "platform/DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace platform {

namespace {

// `program` as an absolute path with links resolved: as given when absolute, else looked up in
// PATH.
QString resolveProgram(const QString &program)
{
    if (program.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(program))
        return QFileInfo(program).canonicalFilePath();
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
}

bool operator==(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// File systems stamp changes with a coarse clock; anything stamped this close to a build may
// have changed after the walk read it.
constexpr time_t racyWindowSeconds = 1;

} // namespace

DesktopEntryIndex &DesktopEntryIndex::shared()
{
    static DesktopEntryIndex index;
    return index;
}

DesktopEntryIndex::FolderStamp DesktopEntryIndex::stamp(const QByteArray &path)
{
    FolderStamp result;
    result.path = path;
    struct stat info;
    if (::stat(result.path.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
        result.exists = true;
        result.inode = info.st_ino;
        result.modified = info.st_mtim;
    }
    return result;
}

bool DesktopEntryIndex::isCurrent() const
{
    if (!m_built || m_racy || m_directories != DesktopEntry::applicationDirectories()
        || m_searchPath != qgetenv("PATH"))
        return false;
    for (const FolderStamp &old : m_stamps) {
        const FolderStamp now = stamp(old.path);
        if (now.exists != old.exists || now.inode != old.inode || !(now.modified == old.modified))
            return false;
    }
    return true;
}

void DesktopEntryIndex::build()
{
    timespec started{};
    ::clock_gettime(CLOCK_REALTIME, &started); // file time stamps are wall-clock times
    m_directories = DesktopEntry::applicationDirectories();
    m_searchPath = qgetenv("PATH");
    m_stamps.clear();
    m_identifiers.clear();
    for (const QString &dir : std::as_const(m_directories)) {
        m_stamps.push_back(stamp(QFile::encodeName(dir)));
        if (!m_stamps.back().exists)
            continue;
        QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isDir()) {
                m_stamps.push_back(stamp(QFile::encodeName(path)));
                continue;
            }
            if (!path.endsWith(QStringLiteral(".desktop")))
                continue;
            const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
            if (!entry)
                continue;
            const QString program = resolveProgram(entry->program());
            // Entries earlier in the search order win, as they do for the desktop itself.
            if (!program.isEmpty() && !m_identifiers.contains(program))
                m_identifiers.insert(program, DesktopEntry::fileIdentifier(path));
        }
    }
    // A stamp far in the future is no sign of a recent change: any change replaces it with now.
    m_racy = false;
    for (const FolderStamp &folder : m_stamps)
        if (folder.exists && folder.modified.tv_sec >= started.tv_sec - racyWindowSeconds
            && folder.modified.tv_sec <= started.tv_sec + racyWindowSeconds)
            m_racy = true;
    m_built = true;
    ++m_buildCount;
}

std::optional<QString> DesktopEntryIndex::identifierForProgram(const QString &canonicalProgram)
{
    if (canonicalProgram.isEmpty())
        return std::nullopt;
    if (!isCurrent())
        build();
    const auto found = m_identifiers.constFind(canonicalProgram);
    if (found == m_identifiers.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace platform
