/*
 * Checks the autostart entry from its path and Exec quoting to a real launch through GLib. The
 * tests install an entry under one shared identifier, read the file back as text and compare whole
 * lines, or let another program read it. Apart from the full-disk test, which points
 * XDG_CONFIG_HOME at its own small disk, they work in the same configuration folder, so a test
 * that installs there also removes its entry.
 */
#include "platform/desktop/AutostartEntry.h"
#include "support/FullDisk.h"
#include "support/PrivateBus.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::AutostartEntry;
using namespace tikora::test;

namespace {

// Shared by the tests that install, so an entry left behind by one is visible to the others.
const QString identifier = QStringLiteral("com.tikora-launcher");

// Gives an empty string for a file that cannot be opened, so callers can poll for a file that does
// not exist yet.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(AutostartEntryTest, LiesInTheUsersAutostartFolder)
{
    EXPECT_EQ(AutostartEntry::path(identifier),
              qEnvironmentVariable("XDG_CONFIG_HOME")
                      + QStringLiteral("/autostart/com.tikora-launcher.desktop"));
}

// Two layers of escaping add up here. Inside the quotes, a double quote, backtick, dollar sign or
// backslash gets a backslash; then the entry's string format doubles each backslash. A quote in
// the path therefore ends up behind two backslashes, and one backslash becomes two, then four. A
// percent sign is doubled instead, since a single one starts a field code such as %f.
TEST(AutostartEntryTest, ExecQuotesAndEscapesThePath)
{
    const struct
    {
        QString path;
        QString exec;
    } cases[] = {
            {QStringLiteral("/opt/tikora/TikoraLauncher"),
             QStringLiteral("\"/opt/tikora/TikoraLauncher\"")},
            {QStringLiteral("/home/a b/L"), QStringLiteral("\"/home/a b/L\"")},
            {QStringLiteral("/x/\"q\"/L"), QStringLiteral("\"/x/\\\\\"q\\\\\"/L\"")},
            {QStringLiteral("/x/$HOME/L"), QStringLiteral("\"/x/\\\\$HOME/L\"")},
            {QStringLiteral("/x/`id`/L"), QStringLiteral("\"/x/\\\\`id\\\\`/L\"")},
            {QStringLiteral("/x/a\\b/L"), QStringLiteral("\"/x/a\\\\\\\\b/L\"")},
            {QStringLiteral("/x/100%/L"), QStringLiteral("\"/x/100%%/L\"")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AutostartEntry::execValue(c.path), c.exec) << qPrintable(c.path);
}

TEST(AutostartEntryTest, InstallWritesAnEntryAndRemoveTakesItAway)
{
    QString error;
    ASSERT_TRUE(AutostartEntry::install(identifier, QStringLiteral("Tikora"),
                                        QStringLiteral("/opt/tikora/TikoraLauncher"), &error))
            << qPrintable(error);
    EXPECT_TRUE(AutostartEntry::isInstalled(identifier));
    const QString content = readAll(AutostartEntry::path(identifier));
    EXPECT_TRUE(content.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("\nType=Application\n")));
    // The line breaks on both sides make this match a whole line; a TryExec line, or a longer
    // command, would not do.
    EXPECT_TRUE(content.contains(QStringLiteral("\nExec=\"/opt/tikora/TikoraLauncher\"\n")));

    // Written again for a moved program: the entry follows.
    ASSERT_TRUE(AutostartEntry::install(identifier, QStringLiteral("Tikora"),
                                        QStringLiteral("/usr/local/bin/TikoraLauncher"), &error));
    EXPECT_TRUE(readAll(AutostartEntry::path(identifier))
                        .contains(QStringLiteral("\nExec=\"/usr/local/bin/TikoraLauncher\"\n")));
    // Two installs under one identifier must leave one file: the second replaces the first, and a
    // helper file used for writing would raise the count.
    EXPECT_TRUE(QDir(QFileInfo(AutostartEntry::path(identifier)).absolutePath())
                        .entryList(QDir::Files)
                        .size()
                == 1)
            << "no temporary files left behind";

    EXPECT_TRUE(AutostartEntry::remove(identifier, &error));
    EXPECT_FALSE(AutostartEntry::isInstalled(identifier));
    EXPECT_TRUE(AutostartEntry::remove(identifier, &error)) << "removing nothing is no error";
}

TEST(AutostartEntryTest, AFullDiskIsNamedAndTheEntryBeforeStays)
{
    FullDisk disk;
    ASSERT_TRUE(disk.failure().isEmpty()) << qPrintable(disk.failure());
    // The entry's path follows XDG_CONFIG_HOME, so from here on it lies on the small disk.
    // Declared after the disk, this is destroyed before it.
    const ScopedEnvironment config("XDG_CONFIG_HOME", disk.path().toUtf8());
    disk.makeRoom();
    QString error;
    ASSERT_TRUE(AutostartEntry::install(identifier, QStringLiteral("Tikora"),
                                        QStringLiteral("/opt/tikora/TikoraLauncher"), &error))
            << qPrintable(error);
    // Read before the disk fills up, as the reference for the check that the failed install left
    // the old entry's text unchanged.
    const QString before = readAll(AutostartEntry::path(identifier));
    disk.fill();

    // A small entry fits in the file's buffer: the write only fails when it is flushed.
    EXPECT_FALSE(AutostartEntry::install(identifier, QStringLiteral("Tikora"),
                                         QStringLiteral("/usr/local/bin/TikoraLauncher"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("The disk is full."))) << qPrintable(error);
    EXPECT_EQ(readAll(AutostartEntry::path(identifier)), before);
}

// Each row has one thing wrong and must be refused with a message. The line break matters because
// the text after it would become a second Exec line in the entry.
TEST(AutostartEntryTest, RefusesWhatCannotBeWrittenSafely)
{
    const struct
    {
        QString identifier;
        QString executable;
    } cases[] = {
            {identifier, QStringLiteral("TikoraLauncher")},         // relative
            {identifier, QStringLiteral("/opt/x\nExec=/bin/evil")}, // line break
            {QStringLiteral("../escape"),
             QStringLiteral("/opt/TikoraLauncher")}, // leaves the folder
            {QString(), QStringLiteral("/opt/TikoraLauncher")},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(AutostartEntry::install(c.identifier, QStringLiteral("Tikora"), c.executable,
                                             &error))
                << qPrintable(c.executable);
        EXPECT_FALSE(error.isEmpty());
    }
    // The first two rows use the valid identifier, so a file written before the refusal would show
    // up under this name.
    EXPECT_FALSE(QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart"))
                         .entryList(QDir::Files)
                         .contains(QStringLiteral("com.tikora-launcher.desktop")));
}

// The entry as a desktop reads it: GLib, which GNOME's session manager uses to start autostart
// entries, launches the program at an awkward path. (GLib refuses a "%%" in the program's path,
// although that is how an entry must write "%"; the Exec table above covers it.)
TEST(AutostartEntryTest, GLibStartsTheProgramAtAnAwkwardPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Puts a single quote, double quotes, spaces, a dollar sign, backticks and a backslash in one
    // path, so the escapes of the table above meet in a single launch.
    const QString folder = dir.filePath(QStringLiteral("it's a \"dir\" with $HOME `x` \\ end"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/Tikora Launcher");
    const QString marker = dir.filePath(QStringLiteral("started"));
    {
        // The block closes the file before the launch: that flushes the script to disk, and Linux
        // refuses to execute a file that is still open for writing.
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho started > \"$TIKORA_MARKER\"\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString error;
    ASSERT_TRUE(AutostartEntry::install(identifier, QStringLiteral("Tikora"), program, &error))
            << qPrintable(error);

    PrivateBus bus; // GLib may talk to the session bus while launching
    ASSERT_TRUE(bus.isRunning());
    QProcessEnvironment environment = bus.environment();
    // The variable passes from Python to the program it launches, so the script learns where to
    // write without any argument in the entry.
    environment.insert(QStringLiteral("TIKORA_MARKER"), marker);
    QProcess python;
    python.setProcessEnvironment(environment);
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys\n"
                                 "from gi.repository import Gio\n"
                                 "info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])\n"
                                 "info.launch([], None)\n"),
                  AutostartEntry::path(identifier)});
    ASSERT_TRUE(python.waitForFinished(20000));
    // An entry that GLib rejects raises an exception in Python, which then exits with a code other
    // than 0 and its reason on standard error.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    // The launch does not wait for the script, so the marker is polled. Checking its text rather
    // than its existence matters, as the shell creates the file before echo writes to it.
    EXPECT_TRUE(waitFor([&] { return readAll(marker).startsWith(QStringLiteral("started")); }));
    AutostartEntry::remove(identifier);
}

} // namespace
