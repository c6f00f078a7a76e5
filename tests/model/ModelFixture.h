/*
 * Gives model tests a real store on disk, with the time zone, locale and clock pinned so that
 * results don't depend on the machine. SetUp builds the manager and then the shared DataProvider
 * on its main context; the make helpers insert objects into that same context, and at() turns a
 * wall time in March 2024 into a Date. The current-session source and the provider are installed
 * globally, so they are cleared before a store is replaced and again after the test.
 */
#pragma once

#include "DateTestSupport.h"

#include "model/CoreDataManager.h"
#include "model/CurrentSessionSource.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/store/Context.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace tikora::test {

// Runs SQL on a store file behind the application's back, as another program (or a damaged
// disk) would.
inline void execOn(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    // ASSERT_EQ works only in functions that return void, and a failed open ends this helper but
    // not the test that called it.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    // message is still null when the SQL succeeded; sqlite3_free ignores null.
    sqlite3_free(message);
    sqlite3_close(db);
}

// A fresh "Wendro" store in a temporary folder, installed as the shared data provider, with a
// manual clock at 5 March 2024 14:00 in Berlin (English locale).
class ModelFixture : public ::testing::Test
{
protected:
    static constexpr const char *zone = "Europe/Berlin";

    void SetUp() override { openStore(); }

    void TearDown() override
    {
        CurrentSessionSource::install({});
        DataProvider::setShared(nullptr);
        manager.reset();
    }

    void openStore()
    {
        // The provider is built on the manager's context, so both globals are cleared before the
        // manager goes. Calling this again opens the same path, and object pointers from the
        // earlier context must not be used afterwards.
        CurrentSessionSource::install({});
        DataProvider::setShared(nullptr);
        manager.reset();
        manager = std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), folder.path(),
                                                    QStringLiteral("wendro.storedata"));
        DataProvider::setShared(
                std::make_unique<DataProvider>(manager->mainManagedObjectContext(), manager.get()));
    }

    platform::store::Context &context() { return manager->mainManagedObjectContext(); }

    // Stands in for the timer: `session` is its current session from now on.
    static void setCurrentSession(Session *session)
    {
        CurrentSessionSource::install([session] { return session; });
    }

    Folder *makeFolder(const char *name, Folder *parent = nullptr)
    {
        auto *folder = context().insert<Folder>();
        folder->setName(QString::fromUtf8(name));
        folder->setParent(parent);
        return folder;
    }

    Task *makeTask(const char *name, Folder *parent = nullptr)
    {
        auto *task = context().insert<Task>();
        task->setName(QString::fromUtf8(name));
        task->setParent(parent);
        return task;
    }

    Session *makeSession(Task *task, platform::Date begin, std::optional<platform::Date> end)
    {
        auto *session = context().insert<Session>();
        session->setTask(task);
        session->setBegin(begin);
        session->setEnd(end);
        return session;
    }

    platform::Date at(int day, int hour, int minute = 0, int second = 0) const
    {
        return wallTime(zone, 2024, 3, day, hour, minute, second);
    }

    UserSetting user{zone, "en_US.UTF-8"};
    platform::ManualClock clock{wallTime(zone, 2024, 3, 5, 14, 0)};
    QTemporaryDir folder;
    // Declared after folder, so a manager that is still alive is destroyed before the temporary
    // directory is removed.
    std::unique_ptr<CoreDataManager> manager;
};

} // namespace tikora::test
