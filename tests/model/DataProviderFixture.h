/*
 * Lets provider tests observe the timer without a real one: SetUp installs callbacks that write
 * into the fixture's members, and TearDown replaces them with empty ones. Timer actions and
 * "Cleared" notices go into the same list, so a test can check their order relative to each other.
 */
#pragma once

#include "ModelFixture.h"

#include "model/TimerControl.h"
#include "platform/NotificationCenter.h"

#include <QStringList>

namespace tikora::test {

// The model fixture with the shared provider at hand and the timer's actions recorded: each
// action appends its name to `timerCalls`, and "Cleared" notices are counted. `timerTask` stands
// for the timer's current task.
class DataProviderFixture : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        TimerControl::install({[this](platform::Date at, bool byAutotracking) {
                                   timerCalls << QStringLiteral("pause");
                                   pausedAt = at;
                                   pausedByAutotracking = byAutotracking;
                               },
                               [this] { timerCalls << QStringLiteral("clear"); },
                               [this] { timerCalls << QStringLiteral("setIdle"); },
                               {}});
        // Reads the member at each call, so a test may change timerTask after SetUp.
        TimerControl::installCurrentTask([this] { return timerTask; });
        clearedObserver = platform::NotificationCenter::defaultCenter().addObserver(
                QStringLiteral("Cleared"), nullptr, [this](const platform::Notification &) {
                    timerCalls << QStringLiteral("Cleared");
                });
    }

    void TearDown() override
    {
        // The installed callbacks capture this fixture, so they must be replaced before it is
        // destroyed.
        TimerControl::install({});
        TimerControl::installCurrentTask({});
        ModelFixture::TearDown();
    }

    DataProvider &provider() { return *DataProvider::shared(); }

    std::vector<QString> namesOf(const std::vector<Node *> &nodes) const
    {
        std::vector<QString> result;
        for (const Node *node : nodes)
            result.push_back(node->name());
        return result;
    }

    QStringList timerCalls;
    Task *timerTask = nullptr;
    std::optional<platform::Date> pausedAt;
    // Starts as true, so a recorded pause with false is visible as a change.
    bool pausedByAutotracking = true;
    // Declared last and so destroyed first, while the list its callback appends to still exists.
    platform::ObservationToken clearedObserver;
};

} // namespace tikora::test
