/*
 * Checks that the shared index behind the lookup from a program's path to its desktop entry
 * identifier is built once, reused while the applications folders stay as they are, and read again
 * after a change. It also checks how the program is taken from an Exec line. Each index test
 * writes entries and dummy programs below a fresh profile, to which the XDG variables point, then
 * looks programs up through DesktopEntry and compares build counts. Since folder time stamps
 * decide whether the index is reused, the tests set them by hand, after the writes that would move
 * them.
 */
#include "platform/DesktopEntryIndex.h"
#include "platform/DesktopEntry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

using platform::DesktopEntry;
using platform::DesktopEntryIndex;
using tikora::test::FreshProfile;
using tikora::test::ScopedEnvironment;

namespace {

// Applications folders of a fresh profile, with programs that entries start (never run).
class DesktopEntryIndexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(applications);
        QDir().mkpath(system + QStringLiteral("/applications"));
        QDir().mkpath(profile.root() + QStringLiteral("/bin"));
    }

    // Creates the program on first use and returns the same path afterwards, so addEntry() and
    // lookup() agree on it. Looking up a name without an entry therefore still asks about a file
    // that exists. The files go to bin, which leaves the time stamps of the applications folders
    // alone.
    QString program(const char *name)
    {
        const QString path = profile.root() + QStringLiteral("/bin/") + QString::fromUtf8(name);
        if (!QFile::exists(path)) {
            write(path, "#!/bin/sh\nexit 1\n");
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        }
        return path;
    }

    // The identifier a test expects comes from the entry's file name and folder, as all entries
    // share the name "App". The "%U" is a field code, not part of the program's path.
    void addEntry(const QString &path, const char *programName)
    {
        write(path,
              "[Desktop Entry]\nType=Application\nName=App\nExec="
                      + QFile::encodeName(program(programName)) + " %U\n");
    }

    // A failed assertion leaves only this helper, and the calling test goes on. Creating a file
    // moves its folder's modification time to now, so age() has to come after it.
    static void write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Stamps a folder a minute ago, as a folder nobody touched lately is: the index then trusts
    // its time stamp.
    static void age(const QString &folder)
    {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // The first value is the access time, the second the modification time.
        const timespec times[2] = {{now.tv_sec - 60, 0}, {now.tv_sec - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
    }

    std::optional<QString> lookup(const char *programName)
    {
        return DesktopEntry::applicationIdentifierForPath(program(programName));
    }

    // The index is shared by the whole process and its count carries over from earlier tests, so
    // only differences between two calls mean anything.
    static int builds() { return DesktopEntryIndex::shared().buildCount(); }

    // Has to stay the first member: those below are initialised in order and take their paths from
    // its root and from XDG_DATA_HOME as it stands once the profile exists.
    FreshProfile profile;
    const QString applications
            = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    const QString system = profile.root() + QStringLiteral("/system");
    // Replaces the machine's own data folders, whose entries could otherwise turn up in lookups.
    ScopedEnvironment dataDirs{"XDG_DATA_DIRS", QFile::encodeName(system)};
};

} // namespace

TEST_F(DesktopEntryIndexTest, BuiltOnceWhileTheFoldersStayUnchanged)
{
    addEntry(applications + QStringLiteral("/editor.desktop"), "editor");
    addEntry(system + QStringLiteral("/applications/viewer.desktop"), "viewer");
    age(applications);
    age(system + QStringLiteral("/applications"));

    // Taken before the first lookup, as that is what builds the index.
    const int before = builds();
    EXPECT_EQ(lookup("editor"), QStringLiteral("editor"));
    EXPECT_EQ(lookup("viewer"), QStringLiteral("viewer"));
    // A miss must not cause another build either: the three lookups together add exactly one.
    EXPECT_EQ(lookup("unknown"), std::nullopt);
    EXPECT_EQ(builds(), before + 1);
}

TEST_F(DesktopEntryIndexTest, SeesEntriesAddedRemovedAndMoved)
{
    const QString vendor = applications + QStringLiteral("/vendor");
    QDir().mkpath(vendor);
    addEntry(applications + QStringLiteral("/editor.desktop"), "editor");
    for (const QString &folder : {applications, vendor, system + QStringLiteral("/applications")})
        age(folder);
    // Builds the index before any change, so that the cases below test an index already in use and
    // not a first build.
    ASSERT_EQ(lookup("editor"), QStringLiteral("editor"));

    struct Case
    {
        const char *what;
        std::function<void()> change;
        const char *programName;
        std::optional<QString> identifier;
    };
    // The cases run in order on the same folders and depend on each other: "editor" is found at
    // first, unknown once its entry is removed, and found again through the system folder. An
    // entry in a folder below gets that folder's name and a dash in front, so
    // vendor/org.example.Chat.desktop becomes "vendor-org.example.Chat".
    const Case cases[] = {
            {"an entry added",
             [&] { addEntry(applications + QStringLiteral("/mail.desktop"), "mail"); }, "mail",
             QStringLiteral("mail")},
            {"an entry added in a folder below",
             [&] { addEntry(vendor + QStringLiteral("/org.example.Chat.desktop"), "chat"); },
             "chat", QStringLiteral("vendor-org.example.Chat")},
            {"an entry removed",
             [&] { QFile::remove(applications + QStringLiteral("/editor.desktop")); }, "editor",
             std::nullopt},
            {"an entry of a system folder",
             [&] { addEntry(system + QStringLiteral("/applications/editor.desktop"), "editor"); },
             "editor", QStringLiteral("editor")},
            {"a folder that appears later",
             [&] {
                 QDir().mkpath(system + QStringLiteral("/other/applications"));
                 addEntry(system + QStringLiteral("/other/applications/paint.desktop"), "paint");
                 // The folders indexed so far keep their stamps here; only the variable tells that
                 // there is one more to read.
                 qputenv("XDG_DATA_DIRS",
                         QFile::encodeName(system + u':' + system + QStringLiteral("/other")));
             },
             "paint", QStringLiteral("paint")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(lookup(c.programName), c.identifier);
        for (const QString &folder :
             {applications, vendor, system + QStringLiteral("/applications")})
            age(folder);
    }
}

// File systems stamp times with a coarse clock, so a change right after a build may leave a
// folder's time as the build saw it. Such a folder is not trusted until its time is old enough.
TEST_F(DesktopEntryIndexTest, AFolderChangedJustNowIsReadAgain)
{
    addEntry(applications + QStringLiteral("/editor.desktop"), "editor");
    age(system + QStringLiteral("/applications"));
    // Keeps the stamp that the following build sees, to be put back after the next entry is added.
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(applications).constData(), &before), 0);
    ASSERT_EQ(lookup("editor"), QStringLiteral("editor"));

    addEntry(applications + QStringLiteral("/mail.desktop"), "mail");
    const timespec times[2] = {before.st_atim, before.st_mtim}; // the same stamp as before
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(applications).constData(), times, 0), 0);
    // The stamp no longer shows the change, so "mail" is found only if the folder is read again
    // because its time is too recent.
    EXPECT_EQ(lookup("mail"), QStringLiteral("mail"));

    // Once the folder is old enough, its stamp is trusted and nothing is read again.
    age(applications);
    // Setting the time back changed the stamp as well, which may cost one more build; this lookup
    // gets it over with before the count is taken.
    lookup("mail");
    const int built = builds();
    EXPECT_EQ(lookup("mail"), QStringLiteral("mail"));
    EXPECT_EQ(builds(), built);
}

namespace {

// The program of an Exec line, after its string escapes and then its quoting, as desktops read it.
TEST(DesktopEntryExec, TheProgramIsTheFirstWordAfterEscapesAndQuotes)
{
    const FreshProfile profile;
    const QString path = profile.root() + QStringLiteral("/app.desktop");
    struct Case
    {
        const char *exec;
        const char *program;
    };
    for (const Case c : {Case{"/usr/bin/app %U", "/usr/bin/app"},
                         Case{"\"/opt/My App/app\" --flag", "/opt/My App/app"},
                         Case{R"("/opt/a \\"b\\" \\$c \\\\d")", R"(/opt/a "b" $c \d)"},
                         Case{"/opt/100%%/app %f", "/opt/100%/app"}, Case{"\"/opt/unclosed", ""}}) {
        SCOPED_TRACE(c.exec);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Desktop Entry]\nType=Application\nName=App\nExec=") + c.exec
                   + '\n');
        // Writes are buffered, so the file has to be closed before read() opens the path on its
        // own.
        file.close();
        const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
        // Even the entry with the unclosed quote is read; only its program is empty. Nothing here
        // creates the programs, so reading an entry does not depend on them.
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->program(), QString::fromUtf8(c.program));
    }
}

} // namespace
