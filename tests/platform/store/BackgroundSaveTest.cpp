// A save whose rows are written on a worker while the main thread handles events: what the main
// thread does meanwhile, and what a failed write leaves.
#include "FailingVfs.h"
#include "StoreTestSupport.h"

#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace storetest;

namespace {

class BackgroundSaveTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        FailingVfs::install();
        m_options.vfs = FailingVfs::name();
        open(wendroModel(), m_options);
    }
    void TearDown() override
    {
        FailingVfs::onWrite = {};
        FailingVfs::failWrites = false;
    }

    Store &reopen() { return open(wendroModel(), m_options); }

    // A task with many sessions, not saved yet.
    Task *makeBulk(Context &c)
    {
        Task *bulk = task(c, u"Bulk"_qs);
        for (int i = 0; i < sessionCount; ++i)
            session(c, bulk, 1000.0 + i * 100);
        return bulk;
    }

    // saveAnsweringEvents() with `meanwhile` run on this thread from a timer while the worker
    // is in the middle of its transaction (the worker is let go just before).
    std::optional<Error> saveWhile(Context &c, const std::function<void()> &meanwhile)
    {
        bool ran = false;
        HeldWorkerWrite write(std::chrono::seconds(60));
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!write.letGo())
                return;
            ran = true;
            meanwhile();
        });
        timer.start();
        std::optional<Error> error = c.saveAnsweringEvents();
        timer.stop();
        FailingVfs::onWrite = {};
        EXPECT_TRUE(ran) << "nothing ran while the rows were written";
        return error;
    }

    static constexpr int sessionCount = 500;
    Store::Options m_options;
};

// What touches the objects being written, or the file, waits for the write and follows it: the
// change stays pending for the next save, another save comes after it (and its observers hear of
// it after the first), a metadata value is written after it.
TEST_F(BackgroundSaveTest, WhatTouchesTheWriteWaitsForItAndComesAfterIt)
{
    struct Case
    {
        const char *name;
        std::function<void(Context &, Task *bulk)> meanwhile;
        bool leavesChanges; // for the next save
        QString taskName;   // of the bulk task, once saved
        int saves;          // the did-save notices, in order: the bulk save first
        bool marked;        // the metadata value is in the file
    };
    const Case cases[] = {
            {"a change of an object being written",
             [](Context &, Task *bulk) { bulk->setName(u"Renamed"_qs); }, true, u"Renamed"_qs, 1,
             false},
            {"another save",
             [this](Context &c, Task *) {
                 task(c, u"Other"_qs);
                 EXPECT_FALSE(c.save());
             },
             false, u"Bulk"_qs, 2, false},
            {"a metadata write",
             [this](Context &, Task *) {
                 EXPECT_FALSE(m_store->writeMetadata(u"mark"_qs, u"1"_qs));
             },
             false, u"Bulk"_qs, 1, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Context &c = reopen().mainContext();
        for (Node *node : all<Node>(c))
            c.deleteObject(node);
        ASSERT_FALSE(c.save());
        Task *bulk = makeBulk(c);
        std::vector<std::size_t> inserted;
        const Subscription saves
                = c.onDidSave([&](const SaveNotice &n) { inserted.push_back(n.inserted.size()); });

        EXPECT_FALSE(saveWhile(c, [&] { test.meanwhile(c, bulk); }));
        ASSERT_EQ(inserted.size(), std::size_t(test.saves));
        EXPECT_EQ(inserted[0], std::size_t(sessionCount + 1));
        EXPECT_EQ(c.hasChanges(), test.leavesChanges);
        EXPECT_FALSE(c.save());

        Context &again = reopen().mainContext();
        EXPECT_EQ(all<Session>(again).size(), std::size_t(sessionCount));
        QStringList names;
        for (Task *t : all<Task>(again))
            names << t->name();
        EXPECT_TRUE(names.contains(test.taskName)) << names.join(u", ").toStdString();
        EXPECT_EQ(names.contains(u"Other"_qs), test.saves == 2);
        EXPECT_EQ(m_store->metadata(u"mark"_qs) == u"1"_qs, test.marked);
        if (test.marked) {
            EXPECT_FALSE(m_store->writeMetadata(u"mark"_qs, QString()));
        }
    }
}

// A write that fails leaves every change pending, those made meanwhile too, and the file as it
// was; the next save writes them all.
TEST_F(BackgroundSaveTest, AFailedWriteKeepsEveryChangePending)
{
    Context &c = context();
    makeBulk(c);
    FailingVfs::failWrites = true;
    const std::optional<Error> error = saveWhile(c, [&] { task(c, u"Meanwhile"_qs); });
    FailingVfs::failWrites = false;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, Error::Code::DiskFull);
    EXPECT_TRUE(c.hasChanges());
    EXPECT_EQ(c.changedObjects().size(), std::size_t(sessionCount + 2));
    EXPECT_FALSE(c.save());
    Context &again = reopen().mainContext();
    EXPECT_EQ(all<Session>(again).size(), std::size_t(sessionCount));
    EXPECT_EQ(all<Task>(again).size(), 2u);
}

// The worker's write fails, and a save made meanwhile (a timer's), which waits for it first,
// then writes every pending change, the worker's too: the caller hears of that save's outcome,
// not of the worker's failure, which would have it take back changes the store now holds.
TEST_F(BackgroundSaveTest, TheOutcomeIsThatOfTheSaveThatWroteTheRows)
{
    for (const bool innerSaveWrites : {true, false}) {
        SCOPED_TRACE(innerSaveWrites ? "the save meanwhile writes" : "the save meanwhile fails");
        Context &c = reopen().mainContext();
        for (Node *node : all<Node>(c))
            c.deleteObject(node);
        ASSERT_FALSE(c.save());
        Task *bulk = makeBulk(c);
        FailingVfs::failWrites = true;
        std::optional<Error> inner;
        const std::optional<Error> error = saveWhile(c, [&] {
            // Waits for the worker, whose write fails.
            bulk->setName(u"Renamed"_qs);
            FailingVfs::failWrites = !innerSaveWrites;
            inner = c.save();
        });
        FailingVfs::failWrites = false;
        EXPECT_EQ(bool(inner), !innerSaveWrites);
        EXPECT_EQ(bool(error), !innerSaveWrites);
        EXPECT_EQ(c.hasChanges(), !innerSaveWrites);
        if (!innerSaveWrites)
            continue;
        Context &again = reopen().mainContext();
        EXPECT_EQ(all<Session>(again).size(), std::size_t(sessionCount));
        ASSERT_EQ(all<Task>(again).size(), 1u);
        EXPECT_EQ(all<Task>(again).front()->name(), u"Renamed"_qs);
    }
}

} // namespace
