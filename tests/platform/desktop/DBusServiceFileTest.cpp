/*
 * Runs DBusServiceFile against the real file system, comparing both the outcome of ensure() and
 * the exact bytes left on disk. The tests share one service name and therefore one file, located
 * through XDG_DATA_HOME.
 */
#include "platform/desktop/DBusServiceFile.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::DBusServiceFile;

namespace {

const QString name = QStringLiteral("org.example.Service");

// A file that cannot be opened reads as empty, so a missing service file shows up as a failed
// comparison.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DBusServiceFileTest, LiesInTheUsersOwnServiceFolder)
{
    EXPECT_EQ(DBusServiceFile::userServiceFilePath(name),
              qEnvironmentVariable("XDG_DATA_HOME")
                      + QStringLiteral("/dbus-1/services/org.example.Service.service"));
}

// Written when missing or naming something else, left alone when it names the program.
TEST(DBusServiceFileTest, IsWrittenWhenMissingOrStale)
{
    const QString path = DBusServiceFile::userServiceFilePath(name);
    // The result is ignored because the file may not exist yet; either way the first step finds
    // none.
    QFile::remove(path);
    using Outcome = DBusServiceFile::Outcome;
    // The order matters, since each step starts from the file the one before left: the second is
    // current only because the first wrote the same program.
    const struct
    {
        const char *name;
        QString program;
        Outcome outcome;
    } steps[] = {
            {"missing", QStringLiteral("/opt/a b/Service"), Outcome::written},
            {"the same program", QStringLiteral("/opt/a b/Service"), Outcome::current},
            {"another program", QStringLiteral("/home/u/build/Service"), Outcome::written},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(DBusServiceFile::ensure(name, step.program), step.outcome);
        // The quotes keep a path with a space in one piece: Exec='/opt/a b/Service'.
        EXPECT_EQ(readBytes(path),
                  "[D-BUS Service]\nName=org.example.Service\nExec='" + step.program.toUtf8()
                          + "'\n");
    }
}

// A path that would break out of its quotes or its line is never written.
TEST(DBusServiceFileTest, APathThatCannotBeQuotedSafelyIsRefused)
{
    const QString path = DBusServiceFile::userServiceFilePath(name);
    // A valid file has to be there first, so that the loop can show a refused call leaves it
    // untouched.
    ASSERT_EQ(DBusServiceFile::ensure(name, QStringLiteral("/opt/Service")),
              DBusServiceFile::Outcome::written);
    // The newline would start a second Exec line; the others hold a single quote, a double quote
    // and a backslash.
    for (const char *program : {"/opt/x\nExec=/bin/evil", "/opt/it's/Service", "/opt/\"q\"/Service",
                                "/opt/a\\b/Service"}) {
        SCOPED_TRACE(program);
        QString error;
        EXPECT_EQ(DBusServiceFile::ensure(name, QString::fromUtf8(program), &error),
                  DBusServiceFile::Outcome::failed);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readBytes(path),
                  "[D-BUS Service]\nName=org.example.Service\nExec='/opt/Service'\n");
    }
}

} // namespace
