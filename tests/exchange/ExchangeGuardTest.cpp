// One import, restore or backup at a time: the others are refused with a message, and waiting
// work runs once the running one has ended.
#include "engine/exchange/ExchangeGuard.h"
#include "support/ScopedHook.h"
#include "ui/Alert.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>

#include <gtest/gtest.h>

using tikora::test::ScopedHook;

namespace {

class ExchangeGuardTest : public ::testing::Test
{
protected:
    QStringList alerts;
    const ScopedHook<Alert::Runner> runner{&Alert::setRunner, [this](Alert &alert) {
                                               alerts << alert.messageText;
                                               return Alert::firstButtonReturn;
                                           }};
};

TEST_F(ExchangeGuardTest, RefusesEveryOtherActivityWhileOneRunsAndNamesIt)
{
    using A = ExchangeGuard::Activity;
    for (const A first : {A::csvImport, A::restore, A::backup}) {
        alerts.clear();
        ExchangeGuard running = ExchangeGuard::begin(first);
        ASSERT_TRUE(running);
        EXPECT_EQ(ExchangeGuard::running(), first);
        for (const A second : {A::csvImport, A::restore, A::backup}) {
            EXPECT_FALSE(ExchangeGuard::begin(second));
            EXPECT_FALSE(ExchangeGuard::tryBegin(second));
        }
        // Three refusals told, tryBegin's quietly skipped; each names the one that runs.
        EXPECT_EQ(alerts, QStringList(3, ExchangeGuard::runningText(first)));
        running.release();
        EXPECT_EQ(ExchangeGuard::running(), std::nullopt);
        EXPECT_TRUE(ExchangeGuard::tryBegin(A::backup));
    }
}

// Once the program is ending nothing begins, and a command that would first ask for a file stops
// before its panel, saying nothing: the end would wait for the user's answer.
TEST_F(ExchangeGuardTest, NothingBeginsOrAsksOnceTheProgramIsEnding)
{
    using A = ExchangeGuard::Activity;
    EXPECT_FALSE(ExchangeGuard::tellIfRunning());
    {
        const ScopedHook ending(&ExchangeGuard::setEnding, true);
        EXPECT_TRUE(ExchangeGuard::tellIfRunning());
        for (const A activity : {A::csvImport, A::restore, A::backup}) {
            EXPECT_FALSE(ExchangeGuard::begin(activity));
            EXPECT_FALSE(ExchangeGuard::tryBegin(activity));
        }
    }
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
    EXPECT_FALSE(ExchangeGuard::tellIfRunning());
}

TEST_F(ExchangeGuardTest, WaitingWorkRunsInOrderOnceTheActivityEndsAndWaitsAgainForANewOne)
{
    QStringList ran;
    std::optional<ExchangeGuard> restore;
    {
        ExchangeGuard import = ExchangeGuard::begin(ExchangeGuard::Activity::csvImport);
        ExchangeGuard::whenIdle([&] {
            ran << QStringLiteral("first");
            restore = ExchangeGuard::begin(ExchangeGuard::Activity::restore);
        });
        ExchangeGuard::whenIdle([&] { ran << QStringLiteral("second"); });
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran.isEmpty());
    }
    // Not from inside the ending work, but from the event loop.
    EXPECT_TRUE(ran.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList{QStringLiteral("first")});
    ASSERT_TRUE(restore && *restore);
    restore.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // With nothing running the work runs at once.
    ExchangeGuard::whenIdle([&] { ran << QStringLiteral("third"); });
    EXPECT_EQ(ran.size(), 3);
    EXPECT_TRUE(alerts.isEmpty());
}

} // namespace
