#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <vector>

namespace platform {

// The installed applications' desktop entries by the program they start, so that finding the
// application of an executable does not read every entry of every applications folder each time
// (auto-tracking asks once per rule and per event).
//
// Built on first use and built again when what it was built from changes: an applications
// folder or a folder below it with another modification time (an entry added, removed or
// replaced, which is how packages and desktop-file tools install them), a folder that appeared or
// went, another list of folders or another PATH. A folder changed within a second of the last
// build cannot be told apart from an unchanged one by its time stamp, so then the next lookup
// builds again. An entry rewritten in place leaves its folder's time alone and is seen at the
// next build. Main thread only.
class DesktopEntryIndex
{
public:
    static DesktopEntryIndex &shared();

    // The file ID of the first entry, in search order, whose program is `canonicalProgram` (an
    // absolute path with links resolved).
    std::optional<QString> identifierForProgram(const QString &canonicalProgram);

    // How often the index has been built (tests and benchmarks).
    int buildCount() const { return m_buildCount; }

private:
    struct FolderStamp
    {
        QByteArray path;
        bool exists = false;
        ino_t inode = 0;
        timespec modified{};
    };

    static FolderStamp stamp(const QByteArray &path);
    bool isCurrent() const;
    void build();

    QStringList m_directories;
    QByteArray m_searchPath;
    std::vector<FolderStamp> m_stamps;
    QHash<QString, QString> m_identifiers; // canonical program -> file ID
    bool m_built = false;
    bool m_racy = false;
    int m_buildCount = 0;
};

} // namespace platform
